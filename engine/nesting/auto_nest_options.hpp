#pragma once
// What an automatic nesting run takes and what it reports.
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace pf::nest {

inline constexpr double DEFAULT_BUDGET_MS = 3500;
inline const std::vector<double> DEFAULT_ROTATIONS{0, 90, 180, 270};

struct NestOptions {
  std::optional<double> gap;                    // mm; default the layout's spacing
  std::optional<std::vector<double>> rotations; // degrees; default DEFAULT_ROTATIONS
  std::optional<double> margin;                 // mm from each sheet edge, on top of the spacing; default 0
  double maxMs = DEFAULT_BUDGET_MS;             // time budget of the whole run; 0 or less: no budget
  unsigned threads = 0;                         // search workers; 0: one per core
  std::uint64_t seed = 1;                       // the search's random sequence
  // Search steps per worker at most (0: as many as the budget allows); with a budget of 0 and a step limit
  // the result depends only on the seed and the thread count.
  std::uint64_t maxSteps = 0;
  std::stop_token stop; // a requested stop ends the run with "Automatic nesting was cancelled"
  // Hears the best pass found so far (parts placed, placed net area over the sheet area), from the search's
  // threads.
  std::function<void(int placed, double ratio)> progress;
};

struct Utilization {
  double area = 0;  // mm² of outline inside the sheet (holes excluded)
  double sheet = 0; // width × height, 0 without a sheet
  double ratio = 0; // area / sheet
  int parts = 0;    // sheet parts
  int onSheet = 0;  // parts with more than 1e-6 mm² inside the sheet
};

struct Oversize {
  std::string label;
  int page = 0;
  double width = 0;
};

struct SplitOptions {
  std::optional<double> gap;                    // mm between segments of a row; none, or not > 0: 0
  std::optional<std::vector<double>> rotations; // shelf rows need 270° in the list (or no list)
};

struct SplitReport {
  int splits = 0; // sets replaced by segments
  int ranges = 0; // segments of those sets
  std::vector<Oversize> oversize;
  bool touching = false;    // segments of a row touch (no gap)
  bool shelfPlaced = false; // every sheet part laid out in shelf rows
};

struct NestResult {
  int placed = 0;
  std::vector<std::string> unplaced; // moved to the tray, in the order they failed
  std::vector<std::string> approx;   // placed by their bounding box (no closed cut contour)
  double usedHeight = 0;             // mm: highest top edge of the placed outlines
  Utilization utilization;
  int setsSplit = 0;
  int setRanges = 0;
  std::vector<Oversize> oversize;
  bool touching = false;
  double elapsedMs = 0;
  std::uint64_t steps = 0; // search steps tried
};

} // namespace pf::nest
