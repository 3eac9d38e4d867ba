/*
 * Sends one JSON request through httpSend() and sorts the outcome: no answer gives nullopt, any
 * answer an ApiReply whose `j` is an object even when the body was not. errText() reads the `err`
 * that api() adds to failed replies lacking one.
 */
#include "cloud/api.hpp"

namespace pf::cloud {

std::optional<ApiReply> api(const std::string& base, const std::string& method, const std::string& path,
                            const std::optional<Json>& body, const std::string& bearer) {
  HttpRequest req;
  req.method = method;
  req.url = base + path;
  if (body) req.body = body->dump();
  if (!bearer.empty()) req.headers.emplace_back("Authorization", "Bearer " + bearer);
  auto answer = httpSend(req);
  if (!answer) return std::nullopt;
  ApiReply r;
  r.status = answer->status;
  r.ok = answer->status >= 200 && answer->status < 300;
  Json parsed = Json::parse(answer->body, nullptr, false);
  if (!parsed.is_discarded() && parsed.is_object()) {
    r.j = std::move(parsed);
    r.jsonBody = true;
  }
  // A `detail` list gives its first `msg`, and a `detail` of another shape the general sentence.
  // Without `detail`, a 500 gives "Request failed (500)".
  if (!r.ok && !r.j.contains("err")) {
    auto detail = r.j.find("detail");
    if (detail != r.j.end()) {
      std::string msg = "Invalid request parameters";
      if (detail->is_array() && !detail->empty() && (*detail)[0].is_object() &&
          (*detail)[0].contains("msg") && (*detail)[0]["msg"].is_string())
        msg = (*detail)[0]["msg"].get<std::string>();
      r.j["err"] = msg;
    } else {
      r.j["err"] = "Request failed (" + std::to_string(r.status) + ")";
    }
  }
  return r;
}

std::string errText(const ApiReply& reply) {
  auto it = reply.j.find("err");
  if (it == reply.j.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

} // namespace pf::cloud
