#pragma once
// Workgroups and component sets: a component frozen as a snapshot of its inputs and declared cut pieces,
// expanded into the piece requests one add puts on the sheet, and the status of every set a layout holds
// (complete, waiting in the tray, or missing pieces).
#include "base/json.hpp"
#include "nesting/nesting_layout.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pf::app {

inline constexpr int SET_PIECE_LIMIT = 500;   // pieces in one set, and in one add
inline constexpr int SETS_PER_ADD_LIMIT = 50; // sets (or DXF copies) in one add
inline constexpr int PLANNED_SETS_LIMIT = 9999;

struct DeclaredPiece {
  std::string id;
  std::string label;
  std::string dxf;
  int perComponent = 1;
};

struct ComponentSnapshot {
  std::string id;
  std::string componentKey;
  std::optional<std::string> shapeMode;
  std::string label;
  std::string material;
  std::optional<double> thickness;
  std::string inputUnit = "mm";
  Json parameters = Json::object();
  std::string calculationVersion;
  std::vector<DeclaredPiece> pieces;
};

// The snapshot's stored form (schemaVersion 2, kind "declared-pieces"), members in their fixed order.
Json toJson(const ComponentSnapshot& s);

// The pieces checked and normalised (a blank label becomes the id, perComponent defaults to 1).
std::vector<DeclaredPiece> validatePieces(const Json& pieces);
int piecesPerSet(const std::vector<DeclaredPiece>& pieces);
// "One set has N pieces, exceeding the 500-piece nesting limit; reduce the number of pieces" above the limit.
void checkSetSize(int pieces);
// "Quantity per add must be 1 to 50" unless an integer in range: the same rule for sets and DXF copies.
int checkQuantityPerAdd(const Json& quantity);

ComponentSnapshot createSnapshot(const Json& record);
// A stored snapshot read back ("Unsupported component snapshot format" for another schema or kind).
ComponentSnapshot readSnapshot(const Json& snapshot);
// The snapshot of a workgroup item, whose id it must carry.
ComponentSnapshot snapshotOf(const Json& item);

struct PieceRequest {
  std::string dxf;
  std::string label;
  std::string material;
  std::optional<double> thickness;
  nest::ComponentSource source;
};

using IdSource = std::function<std::string()>;

std::vector<PieceRequest> instanceRequests(const ComponentSnapshot& snapshot, const Json& quantity,
                                           const std::string& groupId, const IdSource& newId);

int maxSetsPerAdd(const Json& item);
// Planned sets of an item: none when absent; "Planned production sets must be 1 to 9999" when invalid.
std::optional<int> requiredSetsOf(const Json& item);

struct SetStatus {
  std::string componentInstanceId;
  std::string componentSnapshotId;
  std::string workgroupId;
  std::string status; // "complete", "waiting" or "incomplete"
  int placed = 0;
  int waiting = 0;
};

std::vector<SetStatus> setStatuses(const nest::NestingLayout& layout);

struct ProductionSummary {
  int complete = 0, waiting = 0, incomplete = 0;
};
ProductionSummary productionSummary(const nest::NestingLayout& layout);

struct WorkgroupProgress {
  std::optional<int> planned;
  int added = 0, complete = 0, waiting = 0, incomplete = 0;
  std::optional<int> remaining;
};
WorkgroupProgress workgroupProgress(const nest::NestingLayout& layout, const std::string& groupId,
                                    const Json& item);

// The whole stored workgroups document checked; "Invalid workgroup structure" for anything amiss.
void validateWorkgroups(const Json& groups);

} // namespace pf::app
