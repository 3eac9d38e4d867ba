#pragma once
// The trial run: a kinematic replay of the machine paths (no acceleration, ramping or corner slowdown) that
// times the rapid moves, pierces and cuts, and judges how smoothly the order runs. Pure: it changes no
// layout and writes nothing.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "geometry/types.hpp"
#include "machine/origin_corner.hpp"

namespace pf {

struct TrialLeg {
  bool cut = false; // a cut leg; otherwise a rapid move
  // rapid
  std::optional<std::size_t> nextPathIndex; // none for the final return
  bool returning = false;
  geo::Point from, to;
  // cut
  std::size_t pathIndex = 0;
  std::string partId;
  std::vector<geo::Segment> segments;
  double cutDuration = 0;
  double pierce = 0;
  // both
  double length = 0;   // mm
  double duration = 0; // s
  double startTime = 0, endTime = 0;
};

using SegmentLength = std::function<double(const geo::Segment&)>;

struct TrialOptions {
  std::vector<geo::Path> paths;
  ReferenceBox stock;
  std::string startCorner = "bottom-left";
  double feed = 1200;       // mm/min
  double rapidFeed = 12000; // mm/min
  double pierceSeconds = 0;
  bool returnToOrigin = false;
  SegmentLength segmentLength; // default: straight distance, or radius x sweep for an arc
};

struct TrialRun {
  std::vector<TrialLeg> legs;
  double total = 0;
  double cutLength = 0, travelLength = 0;
  double cutTime = 0, travelTime = 0, pierceTime = 0;
  std::size_t count = 0;
  std::vector<std::size_t> breaks;   // 1-based numbers of paths whose segments do not join
  std::vector<TrialLeg> longTravels; // rapid legs longer than longThreshold
  double longThreshold = 0;
  double travelRatio = 0;
  std::string level;   // "good", "ok" or "warn"
  std::string verdict; // "Smooth", "Mostly smooth", "Too much rapid travel" or "Path has breaks"
  const CornerInfo* corner = nullptr;
  geo::Point origin;
  geo::Point start;        // first cut's start, sheet coordinates
  geo::Point startMachine; // the same in machine coordinates
  double feed = 0, rapidFeed = 0, pierceSeconds = 0;
};

TrialRun buildRun(const TrialOptions& options);

struct TrialPosition {
  const TrialLeg* leg = nullptr;
  double progress = 0;    // 0-1 within the leg
  double cutProgress = 0; // 0-1 of the cutting motion
  geo::Point at;
};
TrialPosition legAt(const TrialRun& run, double time, const SegmentLength& segmentLength = {});

geo::Point pointOn(const std::vector<geo::Segment>& segments, double distance,
                   const SegmentLength& segmentLength = {});

// Whole seconds (halves up, negative as 0): "1 h 2 min 5 s", "1 min 05 s", "16 s".
std::string formatSeconds(double seconds);

// A point as the report shows it: "(12.3, 45.6)".
std::string formatRunPoint(geo::Point p);

// A length as the report shows it: "1.50 m" from 1,000 mm on, else "300.0 mm".
std::string formatRunLength(double mm);

// The report's text lines after the title: summary, start, smoothness, time split and the note for the
// postprocessor (whose speed the estimate assumes).
std::vector<std::string> runReportLines(const TrialRun& run, const std::string& postprocessor);

// The trial's settings for a postprocessor: the corner (the configured one, else the postprocessor's own)
// and whether the program returns to the origin at its end.
bool returnsToOrigin(const std::string& postprocessor);

} // namespace pf
