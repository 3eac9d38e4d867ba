/*
 * Turns the field groups a component type declares into one or two input steps, and checks those
 * groups against the actual field list. Both paths go through groups(), which asks the registry
 * for the type and lets its own rule choose the groups.
 */
#include "catalog/component_flow.hpp"

#include "catalog/component_registry.hpp"
#include "catalog/pages.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pf::CVComponentFlow {
namespace {
using Ids = std::vector<std::string>;
} // namespace

std::vector<std::string> keys() {
  std::vector<std::string> out;
  for (const auto& p : PAGES)
    out.push_back(p.key);
  return out;
}

std::optional<std::vector<Group>> groups(std::string_view key, std::string_view mode, const Ids& fieldIds) {
  const ComponentType* type = componentType(key);
  if (!type || !type->groups) return std::nullopt;
  auto g = type->groups(mode, fieldIds);
  // An empty list counts as no declaration, so mismatch() reports it as a missing input task.
  if (g && g->empty()) return std::nullopt;
  return g;
}

std::optional<std::vector<Step>> steps(std::string_view key, std::string_view mode, const Ids& fieldIds) {
  auto gs = groups(key, mode, fieldIds);
  if (!gs || gs->empty()) return std::nullopt;
  size_t total = 0;
  for (const auto& g : *gs)
    total += g.fields.size();
  auto concat = [&](size_t from, size_t to) {
    Ids ids;
    for (size_t i = from; i < to; ++i)
      ids.insert(ids.end(), (*gs)[i].fields.begin(), (*gs)[i].fields.end());
    return ids;
  };
  // A lone group keeps its own name; several groups with six fields or fewer in total share one
  // step under a general name.
  if (gs->size() == 1 || total <= 6) {
    const std::string name = gs->size() == 1 ? (*gs)[0].name : "Dimensions & Shop Allowances";
    return std::vector<Step>{{name, concat(0, gs->size())}};
  }
  // Tries each boundary between groups and keeps the one nearest half the fields; groups are never
  // split. Sizes 3, 2, 4 give gaps 1.5 and 0.5 from 4.5, so the steps hold 5 and 4 fields.
  size_t best = 1, count = 0;
  double bestGap = -1;
  for (size_t b = 1; b < gs->size(); ++b) {
    count += (*gs)[b - 1].fields.size();
    const double gap = std::fabs(static_cast<double>(total) / 2 - static_cast<double>(count));
    // Strictly less, so a tie keeps the earlier boundary.
    if (bestGap < 0 || gap < bestGap) {
      bestGap = gap;
      best = b;
    }
  }
  return std::vector<Step>{{"Primary Dimensions & Geometry", concat(0, best)},
                           {"Allowances, Seams & Cut Settings", concat(best, gs->size())}};
}

std::optional<std::string> mismatch(std::string_view key, std::string_view mode, const Ids& fieldIds) {
  const PageInfo* page = pageOf(key);
  const std::string name = page ? page->name : std::string(key);
  auto gs = groups(key, mode, fieldIds);
  if (!gs) return name + " has no input task defined";
  Ids declared;
  for (const auto& g : *gs)
    declared.insert(declared.end(), g.fields.begin(), g.fields.end());
  // Sorted copies ignore order but still expose a missing, extra or repeated id.
  Ids a = declared, b = fieldIds;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  if (a != b) return name + " input steps do not match its field definitions";
  return std::nullopt;
}

} // namespace pf::CVComponentFlow
