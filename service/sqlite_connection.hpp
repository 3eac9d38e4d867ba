#pragma once
// The embedded engine: one SQLite file in WAL mode, shared by the pool's connections.
#include "database.hpp"

namespace pf::service {

std::unique_ptr<Connection> openSqlite(const std::string& path);

} // namespace pf::service
