#pragma once
// The request function of the account, sync and notices: base URL + path, JSON both ways, the time limit of
// every request, and the service's refusal turned into one sentence (`err`).
#include "base/json.hpp"
#include "cloud/http_client.hpp"

#include <optional>
#include <string>

namespace pf::cloud {

struct ApiReply {
  bool ok = false;
  long status = 0;
  Json j = Json::object(); // the JSON body; an empty record when the body is not a JSON record
  bool jsonBody = false;   // whether the body was a JSON record at all
};

// Sends method + path to base; no answer (timeout, network failure) gives nothing. A failed status without
// `err` gets one: the first `detail` message, or "Request failed (" + status + ")".
std::optional<ApiReply> api(const std::string& base, const std::string& method, const std::string& path,
                            const std::optional<Json>& body = std::nullopt, const std::string& bearer = {});

// The reply's `err` as text, or the empty text.
std::string errText(const ApiReply& reply);

} // namespace pf::cloud
