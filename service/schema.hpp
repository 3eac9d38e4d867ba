#pragma once
// The service's tables and the numbered steps that bring any older database up to date.
#include "database.hpp"

namespace pf::service {

// Applies every step the database has not seen yet, each in its own transaction, and returns the version
// reached. Several processes may start at once: on PostgreSQL an advisory lock lets one migrate at a time.
int migrate(Connection& c);

// The version this build writes; a database with a newer one is refused.
int schemaVersion();

} // namespace pf::service
