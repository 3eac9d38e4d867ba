/*
 * Turns notices into JSON for the page, leaving out an empty action and a duration of zero or
 * less.
 */
#include "app/notice.hpp"

namespace pf::app {

Json toJson(const Notice& n) {
  Json j{{"text", n.text}, {"kind", n.error ? "error" : "info"}};
  if (!n.action.empty()) j["action"] = n.action;
  if (n.ms > 0) j["ms"] = n.ms;
  return j;
}

Json toJson(const std::vector<Notice>& notices) {
  Json a = Json::array();
  for (const auto& n : notices)
    a.push_back(toJson(n));
  return a;
}

} // namespace pf::app
