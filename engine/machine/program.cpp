/*
 * Writes ordered paths as the text of a machine program, or throws before any text is returned.
 * The profile and settings are checked first, then each path becomes a rapid move, torch on, its
 * cuts and torch off. Coordinates pass through CornerMap and are rounded to text, and most
 * geometric checks compare that text, because it is what the controller reads. The relative
 * dialect is handed to camStdProgram after the shared checks.
 */
#include "machine/program.hpp"

#include <cmath>
#include <unordered_set>

#include "base/error.hpp"
#include "base/js_number.hpp"
#include "geometry/primitives.hpp"
#include "machine/custom_profile.hpp"
#include "machine/postprocessor_profiles.hpp"
#include "machine/program_number.hpp"

namespace pf {

namespace {

const char* const DUPLICATE_EDGES =
    "Duplicate cut edges after rounding to machine coordinates; adjust part spacing or common-line settings";

// Returns a copy, since the caller appends the laser power to its on word. A custom key takes its
// machine type from the part before the hyphen, and the user's header lines follow G21, G90 and
// G17.
PostprocessorProfile profileFor(const ProgramSettings& s) {
  const std::string key = s.postprocessor.empty() ? "plasma-generic" : s.postprocessor;
  PostprocessorProfile p;
  if (key == "plasma-custom" || key == "laser-custom") {
    const CustomProfile c = customProfile(s.customProfile ? *s.customProfile : Json());
    p = {key, c.name, key.substr(0, key.find('-')), "gcode", c.on, c.off, {"G21", "G90", "G17"}, c.end};
    p.header.insert(p.header.end(), c.header.begin(), c.header.end());
  } else if (const PostprocessorProfile* fixed = fixedProfile(key)) {
    p = *fixed;
  } else {
    throw UserError("Unknown machine postprocessor profile");
  }
  if (s.machineType && *s.machineType != p.machineType)
    throw UserError("Machine type does not match the postprocessor profile");
  return p;
}

// How a program writes lengths: millimetres with 3 decimals or inches with 4.
struct LengthText {
  // Millimetres per output unit: 25.4 mm divided by 25.4 is written as one inch.
  double perUnit = 1;
  int decimals = 3;
  std::string operator()(double mm) const {
    if (!std::isfinite(mm)) throw UserError("Invalid cut coordinates");
    return fixedNumber(mm / perUnit, decimals);
  }
};

// Reads a written word back, so that checks work with the rounded value instead of the exact one.
double valueOf(const std::string& text) {
  return decimalValue(text);
}

std::string pointText(const std::string& x, const std::string& y) {
  return x + " " + y;
}

} // namespace

std::string program(const std::vector<geo::Path>& paths, const ProgramSettings& s) {
  PostprocessorProfile prof = profileFor(s);
  if (!std::isfinite(s.speed) || s.speed <= 0) throw UserError(CUTTING_SPEED_RULE);
  if (!plainShortest(s.speed)) throw UserError("Cutting speed is outside the range the machine can output");
  // The paths arrive already compensated, so a kerf left in the settings is refused rather than
  // ignored.
  if (s.kerf != 0) throw UserError("Kerf compensation is not yet implemented for the current output");
  if (prof.dialect == "cam-std") return camStdProgram(paths, s);

  // Without a corner and a box the map subtracts 0 from both axes and leaves sheet coordinates
  // unchanged; bottom-left does not need the missing maximum.
  const CornerMap map(s.startCorner.value_or("bottom-left"), s.stock.value_or(ReferenceBox{}));

  const std::string arcMode = s.arcCenterMode.value_or("relative");
  if (arcMode != "relative" && arcMode != "absolute")
    throw UserError("Arc center mode must be relative or absolute");
  if (prof.key == "plasma-fangling-f2100" && arcMode != "relative")
    throw UserError("I/J for Fangling F2100B must be relative to the arc center");
  // This looks at the setting itself, because arcMode has already been given a default by now.
  if (prof.key == "plasma-hypertherm" && !s.arcCenterMode)
    throw UserError("Explicitly select the arc center mode to match Phoenix EIA I/J settings");
  const bool absoluteCentres = arcMode == "absolute";

  if (prof.machineType == "laser") {
    // Missing values become NaN, so the finite test below covers absent and invalid numbers alike.
    const double max = s.powerMaximum.value_or(NAN), power = s.power.value_or(NAN);
    if (!std::isfinite(max) || max <= 0 || !std::isfinite(power) || power <= 0 || power > max)
      throw UserError("Laser output requires the controller maximum power and a valid S power value");
    const auto text = plainShortest(power);
    if (!text) throw UserError("Laser power is outside the range the machine can output");
    // A power of 500 turns M3 into "M3 S500".
    prof.on += " S" + *text;
  }

  if (s.cutLayers && !(s.cutLayers->size() == 1 && s.cutLayers->front() == "CUT"))
    throw UserError("Machine program can only cut the CUT layer");

  const bool inch = s.programUnit == "in";
  const LengthText len{inch ? 25.4 : 1.0, inch ? 4 : 3};

  std::vector<std::string> lines;
  // Words that depend on the unit are exchanged for inch programs: the tolerance of 0.1 mm is
  // about 0.0039 in, written as 0.004.
  for (const auto& h : prof.header) {
    if (inch && h == "G21") {
      lines.push_back("G20");
    } else if (inch && h == "G64 P0.1") {
      lines.push_back("G64 P0.004");
    } else {
      lines.push_back(h);
    }
  }
  // The torch is switched off before the first rapid move, whatever state the controller was left
  // in.
  lines.push_back(prof.off);
  const bool qtPlasmac = prof.key == "plasma-qtplasmac";
  if (qtPlasmac) {
    lines.push_back(absoluteCentres ? "G90.1" : "G91.1");
    lines.push_back("F#<_hal[plasmac.cut-feed-rate]>");
  }
  // Stays empty for the two controllers that do not take the entered speed, so their cuts carry no
  // F word.
  std::string feed;
  if (!qtPlasmac && prof.key != "plasma-hypertherm") {
    // A speed that prints plainly in mm/min can still need an exponent in inches per minute.
    const auto text = plainShortest(inch ? s.speed / 25.4 : s.speed);
    if (!text) throw UserError("Cutting speed is outside the range the machine can output");
    feed = " F" + *text;
  }

  // One set serves all paths, so an edge cut once by each of two neighbouring parts is found too.
  std::unordered_set<std::string> edges;
  int written = 0;
  for (const auto& path : paths) {
    if (path.layer != "CUT" || path.segments.empty()) continue;
    ++written;
    lines.push_back("(PATH " + std::to_string(written) + ")");
    const geo::Point first = map(path.segments.front().start);
    std::string lastX = len(first.x), lastY = len(first.y);
    lines.push_back("G0 X" + lastX + " Y" + lastY);
    lines.push_back(prof.on);
    for (const auto& seg : path.segments) {
      const geo::Point a = map(seg.start), b = map(seg.end);
      const std::string sx = len(a.x), sy = len(a.y), ex = len(b.x), ey = len(b.y);
      // Joints are compared as written: in millimetres, 9.9996 and 10.0004 both round to 10.000
      // and count as connected.
      if (sx != lastX || sy != lastY)
        throw UserError("Cut path is discontinuous; crossing a gap with the arc on is not allowed");
      // This also refuses a full circle given as a single arc, since its two ends coincide; a
      // circle needs at least two arcs.
      if (sx == ex && sy == ey)
        throw UserError(
            "Cut segment is smaller than the machine coordinate precision of 0.001mm; cannot output "
            "safely");
      std::string from = pointText(sx, sy), to = pointText(ex, ey);
      // Ordering the two ends as text gives a line the same key in either cutting direction.
      const bool swapped = to < from;
      if (swapped) std::swap(from, to);
      std::string key = from + "|" + to;
      if (!seg.isArc()) {
        lines.push_back("G1 X" + ex + " Y" + ey + feed);
        key += "|L";
      } else {
        const geo::Point c = map(*seg.center);
        // Mirroring one axis flips the turn: with bottom-right, a clockwise arc is written as G3.
        const bool clockwise = seg.clockwise != map.reversesArcs();
        std::string ci, cj;
        double cx, cy; // the centre a controller rebuilds from the written words, in output units
        if (absoluteCentres) {
          ci = len(c.x);
          cj = len(c.y);
          if (ci == sx && cj == sy)
            throw UserError("Arc radius is smaller than the machine coordinate precision of 0.001mm; cannot "
                            "output safely");
          cx = valueOf(ci);
          cy = valueOf(cj);
        } else {
          ci = len(c.x - a.x);
          cj = len(c.y - a.y);
          if (valueOf(ci) == 0 && valueOf(cj) == 0)
            throw UserError("Arc radius is smaller than the machine coordinate precision of 0.001mm; cannot "
                            "output safely");
          // A controller adds the rounded offset to the rounded start, so the centre is rebuilt
          // from those two words.
          cx = valueOf(sx) + valueOf(ci);
          cy = valueOf(sy) + valueOf(cj);
        }
        const double r0 = std::hypot(a.x - c.x, a.y - c.y), r1 = std::hypot(b.x - c.x, b.y - c.y);
        const double w0 = std::hypot(valueOf(sx) - cx, valueOf(sy) - cy);
        const double w1 = std::hypot(valueOf(ex) - cx, valueOf(ey) - cy);
        // The first test finds arcs that were inconsistent before rounding; the second finds those
        // whose radii drift apart through rounding the written words.
        if (std::fabs(r0 - r1) > 1e-6 || std::fabs(w0 - w1) > 0.002)
          throw UserError("Arc start and end radii do not match; cannot output safely");
        lines.push_back(std::string(clockwise ? "G2" : "G3") + " X" + ex + " Y" + ey + " I" + ci + " J" + cj +
                        feed);
        // Reversing an arc swaps its ends and its turn, so A to B clockwise and B to A
        // counterclockwise share a key. Two clockwise halves of one circle, A to B and B to A,
        // keep different keys.
        key += "|" + pointText(fixedNumber(cx, len.decimals), fixedNumber(cy, len.decimals)) +
               ((clockwise != swapped) ? "|cw" : "|ccw");
      }
      if (!edges.insert(key).second) throw UserError(DUPLICATE_EDGES);
      lastX = ex;
      lastY = ey;
    }
    // The torch goes off after each path, before the next path's rapid move crosses the sheet.
    lines.push_back(prof.off);
  }
  // Counting written paths catches input that holds paths but none with CUT segments, which would
  // otherwise give a program that cuts nothing.
  if (written == 0) throw UserError("No cuttable layers selected");
  lines.push_back(prof.end);

  // Every line, the last included, ends with a carriage return and a line feed.
  std::string text;
  for (const auto& l : lines)
    text += l + "\r\n";
  return text;
}

} // namespace pf
