#pragma once
// Notices and the published application version: written by the operator's subcommands, read by the
// service's public endpoints.
#include "base/json.hpp"
#include "database.hpp"

#include <optional>
#include <string>

namespace pf::service {

struct NoticeInput {
  std::string title;
  std::string body;
  std::string audience = "all";
  std::string level = "normal";
  bool pinned = false;
};

// Checks the notice as the app will (title 1 to 48 and body 1 to 240 characters after trimming, a known
// audience and level) and stores it; returns its id. Throws UserError with a sentence otherwise.
std::int64_t addNotice(Connection& c, NoticeInput n);
// Returns false when no notice has that id.
bool retireNotice(Connection& c, std::int64_t id);
// Every notice, newest first, with its `retired` flag (for the operator).
Json listAllNotices(Connection& c);
// What the app reads: the notices in force, pinned first and then newest first, at most 30.
Json activeNotices(Connection& c);

// `version` and `min` are dotted numbers ("3.22.4"; `min` may be empty); `url` an http(s) address or empty.
void setVersion(Connection& c, const std::string& version, const std::string& min, const std::string& url);
std::optional<Json> publishedVersion(Connection& c);

} // namespace pf::service
