#pragma once
// PostgreSQL through libpq, for several service processes on one database.
#include "database.hpp"

namespace pf::service {

std::unique_ptr<Connection> openPostgres(const std::string& url);

} // namespace pf::service
