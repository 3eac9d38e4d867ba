/*
 * Keeps the triangle page's entry order in step with its stored values: an edit passes the
 * caller's old order through triHolds, appends unlisted fields and then the edited one, and trims
 * from the front. Nothing is remembered here, so the caller must pass the returned order back at
 * the next edit.
 */
#include "catalog/triangle_input.hpp"

#include "base/parse_dim.hpp"

#include <algorithm>
#include <cmath>

namespace pf {

bool isTriangleField(std::string_view id) {
  return std::find(TRI_FIELDS.begin(), TRI_FIELDS.end(), id) != TRI_FIELDS.end();
}

bool triHolds(const Values& vals, std::string_view id) {
  const auto it = vals.find(std::string(id));
  return it != vals.end() && !it->second.is_null() && std::isfinite(parseDim(it->second));
}

TriLink triLinkField(const Values& vals, const std::vector<std::string>& order, const std::string& id) {
  TriLink out;
  const auto listed = [&](std::string_view f) {
    return std::find(out.order.begin(), out.order.end(), f) != out.order.end();
  };
  for (const auto& f : order)
    if (f != id && isTriangleField(f) && triHolds(vals, f) && !listed(f)) out.order.push_back(f);
  for (std::string_view f : TRI_FIELDS)
    if (f != id && triHolds(vals, f) && !listed(f)) out.order.emplace_back(f);
  if (triHolds(vals, id)) out.order.push_back(id);
  // Entering v7_E after v7_A, v7_B and v7_C makes four, so v7_A goes; a larger restored set sheds
  // several in one pass.
  while (out.order.size() > 3) {
    out.dropped.push_back(out.order.front());
    out.order.erase(out.order.begin());
  }
  return out;
}

std::vector<std::string> triRestore(const Values& vals) {
  std::vector<std::string> out;
  for (std::string_view f : TRI_FIELDS)
    if (triHolds(vals, f)) out.emplace_back(f);
  return out;
}

} // namespace pf
