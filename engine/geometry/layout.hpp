#pragma once
// What the path operations read geometry from: a SheetGeometry offers one, and so does a nesting project.
#include "geometry/types.hpp"

#include <optional>
#include <string>
#include <vector>

namespace pf::geo {

// Where a part was cut from: the instance of a catalog component (its component set).
struct PartSource {
  std::optional<std::string> componentInstanceId;
};

struct PlacedPart {
  std::string id;
  std::vector<Entity> entities; // in sheet coordinates, mm
  std::optional<Bounds> bounds; // computed from the entities when absent
  std::optional<PartSource> source;
};

class Layout {
public:
  virtual ~Layout() = default;
  virtual std::vector<PlacedPart> placed() const = 0;
  // The source of the stored part with this id, consulted for the component set when the placed part
  // does not carry one. A layout without stored parts has none.
  virtual std::optional<PartSource> partSource(const std::string& /*id*/) const { return std::nullopt; }
};

// A layout that is simply a list of placed parts.
class PartsLayout : public Layout {
public:
  PartsLayout() = default;
  explicit PartsLayout(std::vector<PlacedPart> parts) : parts_(std::move(parts)) {}
  std::vector<PlacedPart> placed() const override { return parts_; }
  const std::vector<PlacedPart>& parts() const { return parts_; }

private:
  std::vector<PlacedPart> parts_;
};

// The component set a part belongs to, looked up the one way every ranking and grouping uses: the placed
// part's source, then the layout's stored part, then the part's own id (a loose part is a set of its own).
std::string componentSetOf(const Layout& layout, const PlacedPart& part);

// The part's box: its own `bounds`, else computed from its entities.
Bounds partBox(const PlacedPart& part);

} // namespace pf::geo
