#pragma once
// The tools shops use while nesting by hand: copy a part upward into a pocket or above it, batch copies in a
// grid, split a part along a line, snap parts onto a common straight edge, close nearly closed contours and
// the cleanup before machine output. Each changes the layout directly and validates first; a failure part
// way leaves changes the caller's transaction undoes.
#include "nesting/nesting_layout.hpp"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pf::nest {

// Sheet and tray together hold at most this many parts after a copy or a batch.
inline constexpr std::size_t COPY_PART_LIMIT = 500;

struct DuplicateResult {
  std::string partId;
  bool placed = false;
  std::string reason; // why the copy waits in the tray
};
DuplicateResult duplicateUp(NestingLayout& layout, const std::string& id, std::optional<double> gap = {});

struct RepeatOptions {
  double count = 1;
  double columns = 1;
  double stepX = 0;
  double stepY = 0;
};
// The new part ids; component set pieces get a set of their own per copy (ids from `newInstanceId`).
std::vector<std::string> repeatPart(NestingLayout& layout, const std::string& id,
                                    const RepeatOptions& options,
                                    const std::function<std::string()>& newInstanceId);

struct SplitLine {
  double x = 0, y = 0, angle = 0; // a point of the line (sheet mm) and its direction (degrees)
};
// The two entity lists of the entities divided by the line, with the cut closed across the material.
std::pair<std::vector<geo::Entity>, std::vector<geo::Entity>>
splitGeometry(const std::vector<geo::Entity>& entities, const SplitLine& line);
// Replaces the sheet part by its two halves (ids "-A" and "-B"); both keep the label, material and thickness.
std::pair<std::string, std::string> splitPart(NestingLayout& layout, const std::string& id,
                                              const SplitLine& line);

// Moves each further part so that one of its straight cut edges lies centred on an edge of the parts before
// it; returns how many parts took part.
int joinCommonEdges(NestingLayout& layout, const std::vector<std::string>& ids);

struct OpenGap {
  std::string partId;
  double gap = 0;
};
struct CloseResult {
  int closed = 0;
  std::vector<OpenGap> remaining;
};
CloseResult closeOpenContours(NestingLayout& layout, double tolerance = 1);

struct CamReport {
  int closed = 0;
  std::vector<OpenGap> remainingOpen;
  bool commonEdge = false;
  int sharedEdges = 0;
  std::vector<std::string> overlapping;
  std::optional<std::string> overlapCheckError;
};
CamReport optimizeForCam(NestingLayout& layout, double tolerance = 1, bool enableCommonEdge = true);

// The CUT paths of one part's entities assembled on their own (closed ones with their area).
std::vector<geo::Path> partCutPaths(const std::vector<geo::Entity>& entities);

} // namespace pf::nest
