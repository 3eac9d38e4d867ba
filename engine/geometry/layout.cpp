#include "geometry/layout.hpp"

#include "geometry/primitives.hpp"

#include <exception>

namespace pf::geo {

namespace {

const std::string* setIdOf(const std::optional<PartSource>& s) {
  if (s && s->componentInstanceId && !s->componentInstanceId->empty()) return &*s->componentInstanceId;
  return nullptr;
}

} // namespace

std::string componentSetOf(const Layout& layout, const PlacedPart& part) {
  if (const auto* id = setIdOf(part.source)) return *id;
  try {
    const auto stored = layout.partSource(part.id);
    if (const auto* id = setIdOf(stored)) return *id;
  } catch (const std::exception&) {
    // A failing lookup leaves the part as a set of its own.
  }
  return part.id;
}

Bounds partBox(const PlacedPart& part) {
  return part.bounds ? *part.bounds : bounds(part.entities);
}

} // namespace pf::geo
