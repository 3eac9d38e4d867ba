/*
 * Keeps the parts of a nesting project in two lists, those on the sheet and those waiting in the
 * tray, together with stock, spacing, cut order and component instances. Part ids are unique
 * across both lists, which lets a part change lists under its id and lets outlines be cached by
 * id. Edits check their input before they touch the lists, so a refused edit leaves the parts as
 * they were. For packing, packItems pairs the sheet parts with their cached outlines; for geometry
 * in sheet position, placed applies the transforms.
 */
#include "nesting/nesting_layout.hpp"

#include "base/error.hpp"
#include "geometry/dxf_reader.hpp"
#include "geometry/primitives.hpp"

#include <algorithm>
#include <cmath>
#include <set>

namespace pf::nest {
namespace {

// True for the empty string as well. The unsigned char parameter matters because isspace is
// undefined for negative values.
bool blank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

std::string notFound(const std::string& id) {
  return "Part not found: " + id;
}

} // namespace

// Returns the transform unchanged if it is usable. The entities are transformed and measured one
// by one just for the errors this may raise; the results are dropped.
geo::Transform checkedTransform(const std::vector<geo::Entity>& entities, const geo::Transform& t) {
  if (!std::isfinite(t.dx) || !std::isfinite(t.dy) || !std::isfinite(t.angle))
    throw UserError("Transform parameters must be finite numbers");
  for (const auto& e : entities)
    geo::bounds(std::vector<geo::Entity>{geo::transformEntity(e, t)});
  return t;
}

NestingLayout::NestingLayout(Stock stock) : stock_(stock) {}

void NestingLayout::addComponentInstance(const ComponentInstance& c) {
  for (const auto& i : instances_) {
    if (i.componentInstanceId == c.componentInstanceId)
      throw UserError("Duplicate component instance in nesting project");
  }
  instances_.push_back(c);
}

void NestingLayout::removeComponentInstance(const std::string& componentInstanceId) {
  std::erase_if(instances_,
                [&](const ComponentInstance& c) { return c.componentInstanceId == componentInstanceId; });
}

void NestingLayout::setGap(double g) {
  if (!std::isfinite(g) || g < 0) throw UserError("Part spacing must be a non-negative number in mm");
  gap_ = g;
}

// No value clears the order. An empty id is refused even beyond CUT_ORDER_LIMIT, because the check
// runs before the list is cut to length. Ids are not compared with the parts of the layout.
void NestingLayout::setCutOrder(std::optional<std::vector<std::string>> order) {
  if (!order) {
    cutOrder_.reset();
    return;
  }
  for (const auto& id : *order) {
    if (id.empty()) throw UserError("Cut order must be a list of part IDs");
  }
  if (order->size() > CUT_ORDER_LIMIT) order->resize(CUT_ORDER_LIMIT);
  cutOrder_ = std::move(order);
}

void NestingLayout::checkNewId(const std::string& id) const {
  if (blank(id) || anyPart(id)) throw UserError("Part ID is empty or duplicated");
}

const PartRecord& NestingLayout::addDxf(std::string_view text, std::optional<std::string> id,
                                        const std::optional<Json>& layerMap) {
  const std::string newId = id ? *id : nextPartId(*this);
  checkNewId(newId);
  geo::DxfDocument doc = geo::parseDxfR12(text);
  if (layerMap) doc = geo::mapDxfLayers(doc, *layerMap);
  geo::bounds(doc.entities);
  PartRecord p;
  p.id = newId;
  p.entities = std::move(doc.entities);
  // outlineOf looks up by id alone, so an outline left under this id would give the new part an
  // old shape.
  outlines_.erase(newId);
  parts_.push_back(std::move(p));
  return parts_.back();
}

const PartRecord& NestingLayout::addPart(PartRecord part) {
  checkNewId(part.id);
  geo::bounds(part.entities);
  part.unit = "mm";
  part.transform = checkedTransform(part.entities, part.transform);
  outlines_.erase(part.id);
  parts_.push_back(std::move(part));
  return parts_.back();
}

// Puts the new parts where the old one stood: two parts replacing the one at index 2 land at 2 and
// 3, and an empty list just removes it. A new part may reuse the replaced id, but no other id of
// the sheet or tray, nor one twice. The whole list is checked before the first change. Tray parts
// cannot be replaced this way.
void NestingLayout::replacePart(const std::string& id, std::vector<PartRecord> with) {
  const auto it = std::find_if(parts_.begin(), parts_.end(), [&](const PartRecord& p) { return p.id == id; });
  if (it == parts_.end()) throw UserError(notFound(id));
  std::set<std::string> ids;
  for (auto& p : with) {
    if (blank(p.id) || (p.id != id && anyPart(p.id)) || !ids.insert(p.id).second)
      throw UserError("Part ID is empty or duplicated");
    geo::bounds(p.entities);
    p.unit = "mm";
    p.transform = checkedTransform(p.entities, p.transform);
  }
  for (const auto& p : with)
    outlines_.erase(p.id);
  outlines_.erase(id);
  // Taken as an index because the erase invalidates the iterator.
  const auto at = it - parts_.begin();
  parts_.erase(it);
  parts_.insert(parts_.begin() + at, std::make_move_iterator(with.begin()),
                std::make_move_iterator(with.end()));
}

const PartRecord* NestingLayout::part(const std::string& id) const {
  for (const auto& p : parts_) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

const PartRecord* NestingLayout::anyPart(const std::string& id) const {
  if (const PartRecord* p = part(id)) return p;
  for (const auto& p : tray_) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

PartRecord* NestingLayout::findSheet(const std::string& id) {
  for (auto& p : parts_) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

// Fields present in the patch replace the old values, the others stay. The change is made on a
// copy and stored once checkedTransform accepts it. The cached outline remains valid, since it is
// computed from the untransformed entities.
const PartRecord& NestingLayout::apply(const std::string& id, const TransformPatch& patch) {
  PartRecord* p = findSheet(id);
  if (!p) throw UserError(notFound(id));
  geo::Transform t = p->transform;
  if (patch.dx) t.dx = *patch.dx;
  if (patch.dy) t.dy = *patch.dy;
  if (patch.angle) t.angle = *patch.angle;
  if (patch.mirrorX) t.mirrorX = *patch.mirrorX;
  if (patch.mirrorY) t.mirrorY = *patch.mirrorY;
  p->transform = checkedTransform(p->entities, t);
  return *p;
}

// Sets the offset rather than adding to it: dx 5 followed by dx 3 leaves the part at 3. The angle
// in rotate works the same way.
const PartRecord& NestingLayout::move(const std::string& id, double dx, double dy) {
  TransformPatch patch;
  patch.dx = dx;
  patch.dy = dy;
  return apply(id, patch);
}

const PartRecord& NestingLayout::rotate(const std::string& id, double angle) {
  TransformPatch patch;
  patch.angle = angle;
  return apply(id, patch);
}

// Flips the flag of the axis, so a second call with the same axis undoes the first.
const PartRecord& NestingLayout::mirror(const std::string& id, const std::string& axis) {
  if (axis != "x" && axis != "y") throw UserError("Mirror axis must be x or y");
  const PartRecord* p = part(id);
  if (!p) throw UserError(notFound(id));
  TransformPatch patch;
  if (axis == "x")
    patch.mirrorX = !p->transform.mirrorX;
  else
    patch.mirrorY = !p->transform.mirrorY;
  return apply(id, patch);
}

// An unknown id is no error.
void NestingLayout::remove(const std::string& id) {
  const auto byId = [&](const PartRecord& p) { return p.id == id; };
  std::erase_if(parts_, byId);
  std::erase_if(tray_, byId);
  outlines_.erase(id);
}

// The part goes to the end of the tray with its transform, and its outline stays cached because id
// and entities do not change. False means that the id is not on the sheet.
bool NestingLayout::moveToTray(const std::string& id) {
  const auto it = std::find_if(parts_.begin(), parts_.end(), [&](const PartRecord& p) { return p.id == id; });
  if (it == parts_.end()) return false;
  tray_.push_back(std::move(*it));
  parts_.erase(it);
  return true;
}

bool NestingLayout::moveToSheet(const std::string& id) {
  const auto it = std::find_if(tray_.begin(), tray_.end(), [&](const PartRecord& p) { return p.id == id; });
  if (it == tray_.end()) return false;
  parts_.push_back(std::move(*it));
  tray_.erase(it);
  return true;
}

std::vector<geo::PlacedPart> NestingLayout::placed() const {
  std::vector<geo::PlacedPart> out;
  out.reserve(parts_.size());
  for (const auto& p : parts_) {
    geo::PlacedPart pp;
    pp.id = p.id;
    pp.entities.reserve(p.entities.size());
    for (const auto& e : p.entities)
      pp.entities.push_back(geo::transformEntity(e, p.transform));
    // Measured after the transform, so these are bounds on the sheet, not those of the part as
    // drawn.
    pp.bounds = geo::bounds(pp.entities);
    if (p.source) pp.source = geo::PartSource{p.source->componentInstanceId};
    out.push_back(std::move(pp));
  }
  return out;
}

std::optional<geo::PartSource> NestingLayout::partSource(const std::string& id) const {
  const PartRecord* p = anyPart(id);
  if (!p || !p->source) return std::nullopt;
  return geo::PartSource{p->source->componentInstanceId};
}

// Computes the outline on first use and keeps it, so even this const method changes the cache.
// Code that changes a part's entities must erase its entry. Shared ownership keeps an outline
// alive for its holders after the entry is gone.
std::shared_ptr<const Outline> NestingLayout::outlineOf(const PartRecord& p) const {
  const auto it = outlines_.find(p.id);
  if (it != outlines_.end()) return it->second;
  auto o = std::make_shared<const Outline>(partOutline(p.entities));
  outlines_[p.id] = o;
  return o;
}

// The items point into parts_, so they must not be used after parts are added, removed or moved
// between the lists.
std::vector<PackItem> NestingLayout::packItems() const {
  std::vector<PackItem> items;
  items.reserve(parts_.size());
  for (const auto& p : parts_)
    items.push_back(PackItem{&p, outlineOf(p)});
  return items;
}

// Takes the lowest free number, counting tray parts as taken. With `reserved`, several ids can be
// drawn before their parts are added: if part-1 and part-3 exist, the first call gives part-2 and
// the next part-4.
std::string nextPartId(const NestingLayout& layout, std::set<std::string>* reserved) {
  for (std::size_t n = 1;; ++n) {
    std::string id = "part-" + std::to_string(n);
    if (layout.anyPart(id) || (reserved && reserved->count(id))) continue;
    if (reserved) reserved->insert(id);
    return id;
  }
}

} // namespace pf::nest
