#pragma once
// Reading request bodies: every endpoint's body is checked completely here, before anything is stored, so
// a bad request is refused with one clear sentence and never half applied.
#include "api_error.hpp"
#include "base/json.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf::service {

// The body as a JSON object; ApiError 400 when it is not JSON, nested deeper than the service accepts, or
// not an object. An empty body reads as an empty object.
Json readJsonObject(std::string_view body);

std::string requireText(const Json& o, const char* key, std::size_t maxLength);
// The empty text when the member is missing or null.
std::string optionalText(const Json& o, const char* key, std::size_t maxLength);
std::optional<std::int64_t> optionalWhole(const Json& o, const char* key);
bool optionalFlag(const Json& o, const char* key, bool otherwise);

// The account id of a sign-in body (`email`, else `phone`): trimmed, lowercased, an e-mail address.
std::string readAccountEmail(const Json& o);
bool isEmailAddress(std::string_view text);

struct SyncChange {
  std::string id;
  std::string kind;
  std::int64_t baseRev = 0;
  bool deleted = false;
  std::string payload; // the payload's JSON text; empty for a deletion
};

struct PushRequest {
  std::string deviceId;
  std::vector<SyncChange> changes;
};

constexpr std::size_t MAX_PUSH_CHANGES = 100;

PushRequest readPush(const Json& body);

struct PullQuery {
  std::int64_t cursor = 0;
  int limit = 200;
};

// The cursor and limit query values as received (absent: nullopt).
PullQuery readPull(const std::optional<std::string>& cursor, const std::optional<std::string>& limit);

// `ids` of a read report: whole numbers above 0, at most 200 of them.
std::vector<std::int64_t> readNoticeIds(const Json& body);

} // namespace pf::service
