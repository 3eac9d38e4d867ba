#pragma once
// NestingLayout: one nesting job — the stock sheet, the parts placed on it (each its own flat geometry plus
// a rigid transform), the staging tray, the component sets, the machine settings, common-edge cutting, the
// part spacing and a manual cut order. Lengths are millimetres at 1:1, y up, angles degrees counterclockwise.
#include "base/json.hpp"
#include "geometry/layout.hpp"
#include "geometry/types.hpp"
#include "machine/machine_config.hpp"
#include "nesting/auto_nest_options.hpp"
#include "nesting/outline.hpp"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pf::nest {

inline constexpr std::size_t CUT_ORDER_LIMIT = 2000;

struct Stock {
  double width = 0;
  double height = 0;
};

// Which component set, and which piece of it, a part is.
struct ComponentSource {
  int schemaVersion = 1;
  std::string workgroupId;
  std::string componentSnapshotId;
  std::string componentInstanceId;
  std::string cutPieceId;
  int copyIndex = 1;
  int pieceCopyIndex = 1;
  int pieceOrdinal = 1;
  int requiredPieceCount = 1;
};

// One component set whose pieces the layout holds.
struct ComponentInstance {
  int schemaVersion = 1;
  std::string componentInstanceId;
  std::string componentSnapshotId;
  std::string workgroupId;
  int requiredPieceCount = 1;
  int copyIndex = 1;
};

struct PartRecord {
  std::string id;
  std::string unit = "mm";
  std::vector<geo::Entity> entities; // in the part's own coordinates
  geo::Transform transform;
  std::optional<std::string> label;
  std::optional<std::string> material;
  std::optional<double> thickness;
  std::optional<ComponentSource> source;
};

// Any of the transform members; the others keep their values.
struct TransformPatch {
  std::optional<double> dx, dy, angle;
  std::optional<bool> mirrorX, mirrorY;
};

// One sheet part's outline, cached while its geometry stays the same.
struct PackItem {
  const PartRecord* part = nullptr;
  std::shared_ptr<const Outline> outline;
};

struct PlacementCheck {
  bool ok = true;
  std::string reason;
};

struct PlaceOptions {
  std::optional<double> gap;   // default: the layout's gap
  std::optional<double> angle; // test at this angle instead of the current one
};

struct CommonEdge {
  std::string a, b;
  std::array<geo::Point, 2> edge;
  geo::Segment segment;
};

class NestingLayout : public geo::Layout {
public:
  explicit NestingLayout(Stock stock = {});

  const Stock& stock() const { return stock_; }
  void setStock(Stock s) { stock_ = s; }
  const std::vector<PartRecord>& parts() const { return parts_; }
  const std::vector<PartRecord>& tray() const { return tray_; }
  const std::vector<ComponentInstance>& componentInstances() const { return instances_; }
  // Appends a set record; "Duplicate component instance in nesting project" for an id already held.
  void addComponentInstance(const ComponentInstance& c);
  // Drops the set record of this instance id (the parts are not touched).
  void removeComponentInstance(const std::string& componentInstanceId);
  const std::optional<MachineConfig>& machine() const { return machine_; }
  void setMachine(std::optional<MachineConfig> m) { machine_ = std::move(m); }
  bool commonEdge() const { return commonEdge_; }
  void setCommonEdge(bool on) { commonEdge_ = on; }
  double gap() const { return gap_; }
  // "Part spacing must be a non-negative number in mm" unless finite and ≥ 0.
  void setGap(double g);
  const std::optional<std::vector<std::string>>& cutOrder() const { return cutOrder_; }
  // None clears the order; an empty id fails with "Cut order must be a list of part IDs"; the first
  // CUT_ORDER_LIMIT ids are kept.
  void setCutOrder(std::optional<std::vector<std::string>> order);

  // Reads the DXF (optionally mapping its layers) and appends it as a new sheet part with the identity
  // transform. Without an id the next free "part-N" is used.
  const PartRecord& addDxf(std::string_view text, std::optional<std::string> id = std::nullopt,
                           const std::optional<Json>& layerMap = std::nullopt);
  // Appends a complete part record (id unique and not blank, entities with a box, a valid transform).
  const PartRecord& addPart(PartRecord part);
  // Puts `with` in the place of the sheet part `id` in the sheet order (each checked as addPart checks it; an
  // id may be `id` again, for a part whose geometry changed).
  void replacePart(const std::string& id, std::vector<PartRecord> with);
  // The sheet part with this id, or nullptr (tray parts are not found).
  const PartRecord* part(const std::string& id) const;
  // The sheet or tray part with this id, or nullptr.
  const PartRecord* anyPart(const std::string& id) const;

  const PartRecord& apply(const std::string& id, const TransformPatch& patch);
  const PartRecord& move(const std::string& id, double dx, double dy);
  const PartRecord& rotate(const std::string& id, double angle);
  // axis "x" toggles mirrorX, "y" mirrorY; else "Mirror axis must be x or y".
  const PartRecord& mirror(const std::string& id, const std::string& axis);
  // Removes the part from the sheet and the tray; nothing happens when there is none.
  void remove(const std::string& id);
  // Moves a sheet part to the end of the tray, or a tray part to the end of the sheet; false when there is
  // no such part where it would come from.
  bool moveToTray(const std::string& id);
  bool moveToSheet(const std::string& id);

  std::vector<geo::PlacedPart> placed() const override;
  std::optional<geo::PartSource> partSource(const std::string& id) const override;

  // Project file text ("plyforge-nesting" version 2); only a text that reads back is returned.
  std::string serialize() const;
  static NestingLayout deserialize(std::string_view text);

  // The outlines of the sheet parts in sheet order.
  std::vector<PackItem> packItems() const;
  // The outline of one sheet or tray part.
  std::shared_ptr<const Outline> outlineOf(const PartRecord& p) const;

  NestResult autoNest(const NestOptions& options = {});
  // Cuts every whole elbow set on the sheet into segments of pages that fit the sheet width (a page wider
  // than the sheet becomes a segment of its own in the tray) and, when the sheet holds nothing else, lays
  // the segments out in shelf rows.
  SplitReport splitSetsToStock(const SplitOptions& options);
  Utilization utilization() const;

  PlacementCheck canPlace(const std::string& id, double dx, double dy,
                          const PlaceOptions& options = {}) const;
  // The same test of a whole pose (mirror flags included), as a turn or mirror in place would leave the part.
  PlacementCheck canPlacePose(const std::string& id, const geo::Transform& pose,
                              std::optional<double> gap = std::nullopt) const;
  const PartRecord& applyInPlace(const std::string& id, const TransformPatch& patch);
  const PartRecord& rotateInPlace(const std::string& id, double angle);
  const PartRecord& mirrorInPlace(const std::string& id, const std::string& axis);
  std::vector<CommonEdge> commonEdges(double tol = 1e-6) const;

private:
  PartRecord* findSheet(const std::string& id);
  void checkNewId(const std::string& id) const;

  Stock stock_;
  std::vector<PartRecord> parts_;
  std::vector<PartRecord> tray_;
  std::vector<ComponentInstance> instances_;
  std::optional<MachineConfig> machine_;
  bool commonEdge_ = false;
  double gap_ = 0;
  std::optional<std::vector<std::string>> cutOrder_;
  mutable std::map<std::string, std::shared_ptr<const Outline>> outlines_;
};

// The transform a turn to `angle` in place gives the part: its placed box keeps its centre.
geo::Transform inPlacePose(const PartRecord& part, double angle);

// "part-" followed by the smallest N ≥ 1 that no sheet part, tray part or reserved id has; the new id is
// added to `reserved` when given.
std::string nextPartId(const NestingLayout& layout, std::set<std::string>* reserved = nullptr);

// The transform stored only when finite and within the coordinate limit for every entity point; throws the
// messages of `apply`.
geo::Transform checkedTransform(const std::vector<geo::Entity>& entities, const geo::Transform& t);

} // namespace pf::nest
