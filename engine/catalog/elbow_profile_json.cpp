/*
 * Converts a strip profile to JSON and back. profileJson leaves out optional parts that are empty,
 * and profileOfJson gives absent ones their defaults, so both functions must change together when
 * a key is added or renamed. The positions, station indexes and upper heights are required.
 */
#include "catalog/elbow_profile_json.hpp"

#include "base/error.hpp"
#include "catalog/json_object.hpp"

namespace pf {

Json profileJson(const ProfileRecord& p) {
  Json j = jsonObjectFor(12);
  j["pos"] = p.pos;
  j["idx"] = p.idx;
  j["hi"] = p.hi;
  // An absent "lo" reads back as no lower heights at all, which differs from an empty list.
  if (p.lo) j["lo"] = *p.lo;
  j["endLap"] = p.endLap;
  if (p.botDrop > 0) j["botDrop"] = p.botDrop;
  j["name"] = p.name;
  if (!p.nameLo.empty()) j["nameLo"] = p.nameLo;
  if (!p.firstName.empty()) j["firstName"] = p.firstName;
  j["labels"] = p.labels;
  if (!p.tags.empty()) j["tags"] = p.tags;
  if (!p.extra.empty()) {
    // One array per element line, each holding name and value pairs in their order.
    Json extra = Json::array();
    for (const auto& rows : p.extra) {
      Json r = Json::array();
      for (const auto& [name, value] : rows)
        r.push_back(Json{{"name", name}, {"value", value}});
      extra.push_back(std::move(r));
    }
    j["extra"] = std::move(extra);
  }
  return j;
}

ProfileRecord profileOfJson(const Json& j) {
  // The whole reading sits in the try, so an absent required key and a value of the wrong type
  // both end in the same UserError.
  try {
    ProfileRecord p;
    p.pos = j.at("pos").get<std::vector<double>>();
    p.idx = j.at("idx").get<std::vector<int>>();
    p.hi = j.at("hi").get<std::vector<double>>();
    if (j.contains("lo")) p.lo = j.at("lo").get<std::vector<double>>();
    p.endLap = j.value("endLap", 0.0);
    p.botDrop = j.value("botDrop", 0.0);
    p.name = j.value("name", "");
    p.nameLo = j.value("nameLo", "");
    p.firstName = j.value("firstName", "");
    p.labels = j.value("labels", std::vector<std::string>{});
    p.tags = j.value("tags", std::vector<std::string>{});
    if (j.contains("extra"))
      for (const auto& rows : j.at("extra")) {
        std::vector<std::pair<std::string, double>> r;
        for (const auto& row : rows)
          r.emplace_back(row.at("name").get<std::string>(), row.at("value").get<double>());
        p.extra.push_back(std::move(r));
      }
    return p;
  } catch (const Json::exception&) {
    throw UserError("The strip profile is incomplete: every element line needs a position and a station "
                    "with finite heights.");
  }
}

} // namespace pf
