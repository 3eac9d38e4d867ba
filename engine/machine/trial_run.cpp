/*
 * Replays the ordered machine paths as a timeline of rapid and cutting legs, then turns it into
 * torch positions for playback and text for a report. buildRun checks the options, walks the paths
 * with a torch position and a clock, sums the totals and grades the result. legAt looks up a time
 * in that timeline and uses pointOn to place the torch along a cut, while runReportLines only
 * reads a finished run. The run does not store a custom segment length, so the one given to
 * buildRun has to be passed to legAt again.
 */
#include "machine/trial_run.hpp"

#include <cmath>
#include <cstdio>

#include "base/error.hpp"
#include "geometry/primitives.hpp"
#include "machine/program.hpp"

namespace pf {

namespace {

// The sweep is an angle in radians with the direction kept apart, so a quarter circle of radius 10
// measures about 15.7 mm.
double defaultLength(const geo::Segment& s) {
  if (!s.isArc()) return std::hypot(s.end.x - s.start.x, s.end.y - s.start.y);
  const geo::ArcInfo a = geo::arcInfo(s);
  return a.radius * a.sweep;
}

double distance(geo::Point a, geo::Point b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

std::string fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

std::string pointText(geo::Point p) {
  return "(" + fixed(p.x, 1) + ", " + fixed(p.y, 1) + ")";
}

} // namespace

TrialRun buildRun(const TrialOptions& o) {
  if (o.paths.empty()) throw UserError("No cuttable paths");
  // NaN passes a plain "<= 0" test, hence the finite check as well; both feeds are divisors below.
  if (!std::isfinite(o.feed) || o.feed <= 0) throw UserError(CUTTING_SPEED_RULE);
  if (!std::isfinite(o.rapidFeed) || o.rapidFeed <= 0)
    throw UserError("Rapid speed must be greater than zero");
  if (!std::isfinite(o.pierceSeconds) || o.pierceSeconds < 0)
    throw UserError("Pierce time per cut cannot be negative");
  const CornerInfo& corner = cornerInfo(o.startCorner);
  const ReferenceBox& f = o.stock;
  // A box of zero width or height is accepted; only inverted or non-finite bounds are refused.
  if (!std::isfinite(f.minX) || !std::isfinite(f.minY) || !std::isfinite(f.maxX) || !std::isfinite(f.maxY) ||
      f.maxX < f.minX || f.maxY < f.minY)
    throw UserError("Simulation requires a valid bounding box for the part group");
  const SegmentLength len = o.segmentLength ? o.segmentLength : SegmentLength(defaultLength);

  TrialRun run;
  // The run keeps a pointer, not a copy, so the corner entry has to outlive it.
  run.corner = &corner;
  run.feed = o.feed;
  run.rapidFeed = o.rapidFeed;
  run.pierceSeconds = o.pierceSeconds;
  run.origin = {corner.right ? f.maxX : f.minX, corner.top ? f.maxY : f.minY};
  run.count = o.paths.size();
  geo::Point torch = run.origin;
  double now = 0;
  // Appends one rapid leg and advances clock, totals and torch together. Feeds are per minute and
  // times in seconds: 200 mm at 12000 mm/min takes 200 / 12000 * 60 = 1 s.
  const auto rapid = [&](geo::Point to, std::optional<std::size_t> next) {
    TrialLeg leg;
    leg.nextPathIndex = next;
    leg.returning = !next;
    leg.from = torch;
    leg.to = to;
    leg.length = distance(torch, to);
    leg.duration = leg.length / o.rapidFeed * 60;
    leg.startTime = now;
    // Each leg starts exactly where the previous one ended; legAt relies on this gapless order.
    leg.endTime = now += leg.duration;
    run.travelLength += leg.length;
    run.travelTime += leg.duration;
    run.legs.push_back(std::move(leg));
    torch = to;
  };
  for (std::size_t i = 0; i < o.paths.size(); ++i) {
    const geo::Path& p = o.paths[i];
    const std::string number = std::to_string(i + 1);
    // Everything below reads the first and last segment of the path.
    if (p.segments.empty()) throw UserError("Band " + number + " is empty");
    for (std::size_t k = 1; k < p.segments.size(); ++k)
      if (distance(p.segments[k - 1].end, p.segments[k].start) > 1e-6) {
        // One entry per path is enough. A break does not stop the run, and its gap adds neither
        // length nor time; it only decides the verdict.
        run.breaks.push_back(i + 1);
        break;
      }
    const geo::Point start = p.segments.front().start;
    // A path that starts where the torch already stands gets no rapid leg, so a leg's position in
    // the list does not give its path number.
    if (distance(torch, start) > 1e-9) rapid(start, i);
    TrialLeg cut;
    cut.cut = true;
    cut.pathIndex = i;
    cut.partId = p.partId.empty() ? "Band " + number + " cut" : p.partId;
    cut.segments = p.segments;
    for (const auto& s : p.segments)
      cut.length += len(s);
    // Pierce time stays out of cutDuration but counts in duration: 600 mm at 1200 mm/min with a
    // 0.5 s pierce gives 30 s and 30.5 s.
    cut.cutDuration = cut.length / o.feed * 60;
    cut.pierce = o.pierceSeconds;
    cut.duration = cut.cutDuration + cut.pierce;
    cut.startTime = now;
    cut.endTime = now += cut.duration;
    run.cutLength += cut.length;
    run.cutTime += cut.cutDuration;
    run.pierceTime += cut.pierce;
    torch = p.segments.back().end;
    run.legs.push_back(std::move(cut));
  }
  if (o.returnToOrigin && distance(torch, run.origin) > 1e-9) rapid(run.origin, std::nullopt);
  run.total = now;

  // A quarter of the box diagonal, but at least 100 mm: a 3000 x 1500 box gives about 838.5, a 300
  // x 200 box (about 90.1) gives 100.
  run.longThreshold = std::max(100.0, std::hypot(f.maxX - f.minX, f.maxY - f.minY) / 4);
  for (const auto& leg : run.legs)
    if (!leg.cut && leg.length > run.longThreshold) run.longTravels.push_back(leg);
  run.travelRatio = run.cutLength > 0 ? run.travelLength / run.cutLength : 0;
  // The order of the tests is the ranking: a break outweighs any amount of travel. A ratio of
  // exactly 0.5 is not yet a warning, and one or two long moves limit the run to "ok".
  if (!run.breaks.empty()) {
    run.level = "warn";
    run.verdict = "Path has breaks";
  } else if (run.travelRatio > 0.5 || run.longTravels.size() >= 3) {
    run.level = "warn";
    run.verdict = "Too much rapid travel";
  } else if (run.travelRatio > 0.2 || !run.longTravels.empty()) {
    run.level = "ok";
    run.verdict = "Mostly smooth";
  } else {
    run.level = "good";
    run.verdict = "Smooth";
  }
  run.start = o.paths.front().segments.front().start;
  // Machine coordinates count inward from the chosen corner, so points inside the box are never
  // negative: with a right-hand corner at 1000, x = 900 becomes 100.
  run.startMachine = {corner.right ? f.maxX - run.start.x : run.start.x - f.minX,
                      corner.top ? f.maxY - run.start.y : run.start.y - f.minY};
  return run;
}

// Walks the segments, taking each length off the distance until the rest falls inside one. For
// lengths 10 and 20, distance 15 leaves 5 and lands a quarter along the second. Negative distances
// give the start, too long ones the end.
geo::Point pointOn(const std::vector<geo::Segment>& segments, double d, const SegmentLength& segmentLength) {
  if (segments.empty()) return {0, 0};
  const SegmentLength len = segmentLength ? segmentLength : SegmentLength(defaultLength);
  double left = std::max(0.0, d);
  for (const auto& s : segments) {
    const double l = len(s);
    // The slack absorbs rounding left by the subtractions, and the cap on t keeps it from
    // overshooting the segment.
    if (left <= l + 1e-9) {
      // A segment without length counts as passed, which avoids dividing zero by zero.
      const double t = l > 0 ? std::min(1.0, left / l) : 1.0;
      if (!s.isArc()) return {s.start.x + (s.end.x - s.start.x) * t, s.start.y + (s.end.y - s.start.y) * t};
      const geo::ArcInfo a = geo::arcInfo(s);
      const double th = a.start + a.direction * a.sweep * t;
      return {s.center->x + a.radius * std::cos(th), s.center->y + a.radius * std::sin(th)};
    }
    left -= l;
  }
  return segments.back().end;
}

// The returned leg pointer refers into run.legs, so the run must stay alive and unchanged while
// the position is in use.
TrialPosition legAt(const TrialRun& run, double time, const SegmentLength& segmentLength) {
  if (run.legs.empty()) throw UserError("Simulation has no paths to play");
  const double t = std::clamp(time, 0.0, run.total);
  // The strict comparison below skips legs without duration and gives a shared instant to the
  // later leg. At the very end no leg matches, which leaves this last one.
  const TrialLeg* leg = &run.legs.back();
  for (const auto& l : run.legs)
    if (l.endTime > t) {
      leg = &l;
      break;
    }
  TrialPosition pos;
  pos.leg = leg;
  const double elapsed = t - leg->startTime;
  pos.progress = leg->duration > 0 ? std::clamp(elapsed / leg->duration, 0.0, 1.0) : 1.0;
  if (!leg->cut) {
    pos.at = {leg->from.x + (leg->to.x - leg->from.x) * pos.progress,
              leg->from.y + (leg->to.y - leg->from.y) * pos.progress};
    return pos;
  }
  // Piercing comes first: with a 0.5 s pierce, 0.3 s into the leg gives -0.2 and the torch still
  // waits at the start.
  const double cutElapsed = elapsed - leg->pierce;
  if (cutElapsed <= 0) {
    // A leg that takes no time at all is shown as finished, at its end.
    pos.cutProgress = leg->cutDuration > 0 || leg->duration > 0 ? 0.0 : 1.0;
    pos.at = pos.cutProgress == 0 ? leg->segments.front().start : leg->segments.back().end;
    return pos;
  }
  pos.cutProgress = leg->cutDuration > 0 ? std::clamp(cutElapsed / leg->cutDuration, 0.0, 1.0) : 1.0;
  // The leg's length came from buildRun's length function; measuring with another one here would
  // shift the point along the path.
  pos.at = pointOn(leg->segments, leg->length * pos.cutProgress, segmentLength);
  return pos;
}

// Rounding comes before splitting into units, so 59.5 reads "1 min 00 s" and never "60 s". NaN and
// infinity read as "0 s".
std::string formatSeconds(double seconds) {
  const double r = std::floor(seconds + 0.5);
  const long long s = r > 0 && std::isfinite(r) ? static_cast<long long>(r) : 0;
  const long long h = s / 3600, m = s % 3600 / 60, sec = s % 60;
  if (h > 0) return std::to_string(h) + " h " + std::to_string(m) + " min " + std::to_string(sec) + " s";
  if (m > 0) return std::to_string(m) + " min " + (sec < 10 ? "0" : "") + std::to_string(sec) + " s";
  return std::to_string(sec) + " s";
}

std::string formatRunPoint(geo::Point p) {
  return pointText(p);
}

// The unit is chosen before rounding, so 999.96 reads "1000.0 mm".
std::string formatRunLength(double mm) {
  return mm >= 1000 ? fixed(mm / 1000, 2) + " m" : fixed(mm, 1) + " mm";
}

// buildRun does not consult this itself; it follows TrialOptions::returnToOrigin.
bool returnsToOrigin(const std::string& postprocessor) {
  return postprocessor == "plasma-cam-std";
}

// Gives five lines for any run; the branches change only the wording. run.corner must be set, as
// buildRun leaves it.
std::vector<std::string> runReportLines(const TrialRun& run, const std::string& postprocessor) {
  std::vector<std::string> lines;
  lines.push_back(formatSeconds(run.total) + " · " + std::to_string(run.count) + " cuts · Cutting " +
                  formatRunLength(run.cutLength) + " · Rapid travel " + formatRunLength(run.travelLength));

  // The first leg is a cut only when path 1 starts at the origin.
  const bool firstRapid = !run.legs.empty() && !run.legs.front().cut;
  lines.push_back("Start: machine (0,0) is the " + std::string(run.corner->label) +
                  " corner of the part group. Cut 1 starts at sheet " + pointText(run.start) +
                  " mm (machine " + pointText(run.startMachine) + ")" +
                  (firstRapid ? ", first rapid move " + formatRunLength(run.legs.front().length) + "."
                              : ", the first cut is near the origin."));

  const double moved = run.cutLength + run.travelLength;
  // A share of all movement, unlike travelRatio, which divides by cut length alone: 200 mm of
  // travel and 1000 mm of cutting give 17% here but a ratio of 0.2.
  const std::string share = std::to_string(
      static_cast<long long>(std::floor((moved > 0 ? run.travelLength / moved * 100 : 0) + 0.5)));
  double longest = 0;
  for (const auto& l : run.legs)
    if (!l.cut) longest = std::max(longest, l.length);
  const std::string detail = longest > 0 ? "Longest move " + formatRunLength(longest) : "No rapid travel";
  const std::string longText = run.longTravels.empty() ? detail
                                                       : "Has " + std::to_string(run.longTravels.size()) +
                                                             " long rapid moves (" + detail + ")";
  // This level implies no long moves, so the plain detail is enough.
  if (run.level == "good") {
    lines.push_back("Rapid travel is " + share + "% of total travel (" + detail +
                    "); each cut is continuous and the order runs smoothly.");
  } else if (run.level == "ok") {
    lines.push_back("Rapid travel is " + share + "% of total travel, " + longText +
                    "; mostly smooth, consider adjusting the order and rechecking.");
  } else {
    lines.push_back((run.breaks.empty()
                         ? "Rapid travel is " + share + "% of total travel, " + longText + "; "
                         : "Has " + std::to_string(run.breaks.size()) + " cuts with discontinuous paths; ") +
                    "The run is not smooth. Optimize the nesting or adjust the cut order first.");
  }
  // Each part is rounded by itself, so the three may not add up to the total shown above: 1.4, 1.4
  // and 0.4 s read 1, 1 and 0, the total 3.
  lines.push_back("Cut " + formatSeconds(run.cutTime) + " + rapid " + formatSeconds(run.travelTime) +
                  " + pierce " + formatSeconds(run.pierceTime));
  if (postprocessor == "laser-cypcut") {
    lines.push_back(
        "CypCut mode outputs DXF and nesting is done by the machine's nesting software; this previews "
        "the current nesting paths.");
  } else if (postprocessor == "plasma-hypertherm" || postprocessor == "plasma-qtplasmac") {
    lines.push_back(
        "Cutting speed for this post-processor is set at the machine; the dry run estimates time using "
        "the general speed entered above. Always do an air run before cutting.");
  } else {
    lines.push_back(
        "The dry run uses the same cutting paths as the machine program; it does not include ramp "
        "up/down, corner slowdown or machine acceleration. Always do an air run before cutting.");
  }
  return lines;
}

} // namespace pf
