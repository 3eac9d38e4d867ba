/*
 * Turns primitives drawn in display units with y down into sheet geometry in millimetres with y
 * up, and picks which geometry of a result is to be cut. Strip patterns, result outlines and
 * figures all pass through toSheet, where cleaning comes first, then scaling, then the mirror.
 * composeFigure checks the coordinates before that conversion and swaps in the exact cut outline
 * after it. A conversion UserError becomes "no geometry" in fromOutput and composeFigure, but a
 * bad scale is checked outside their try blocks and still reaches the caller.
 */
#include "drawing/sheet_drawing_adapter.hpp"

#include "base/error.hpp"
#include "catalog/elbow_profile_json.hpp"
#include "drawing/cut_layer_cleaning.hpp"
#include "drawing/prim_entities.hpp"
#include "geometry/primitives.hpp"
#include "kernel/elbow_profile.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace pf::drawing::adapter {
namespace {

void checkScale(double scale) {
  if (!std::isfinite(scale) || !(scale > 0)) throw UserError("Drawing scale must be a positive number");
}

// NaN and infinity count as not beyond the limit: primEntity later drops such points and refuses
// such circles, so one bad point does not reject the whole figure here.
bool beyond(double v, double limit) {
  return std::isfinite(v) && std::abs(v) > limit;
}

bool exceeds(const std::vector<DrawPrim>& geo, double limit) {
  for (const auto& g : geo) {
    for (P2 p : g.points) {
      if (beyond(p.x, limit) || beyond(p.y, limit)) return true;
    }
    if (g.circ) {
      const Circ& c = *g.circ;
      // The farthest reach of the circle on either side of the axis: a centre at -9 with radius 2
      // reaches 11. Testing the centre alone would let the rim pass the limit.
      if (beyond(std::abs(c.cx) + std::abs(c.r), limit) || beyond(std::abs(c.cy) + std::abs(c.r), limit))
        return true;
    }
  }
  return false;
}

std::vector<DrawPrim> primsOf(const std::vector<std::vector<P2>>& lists, LayerKey layer, bool closed) {
  std::vector<DrawPrim> out;
  for (const auto& p : lists) {
    DrawPrim g;
    g.layer = layer;
    g.closed = closed;
    g.points = p;
    out.push_back(std::move(g));
  }
  return out;
}

// The strip of an elbow page as the kernel cuts it from the result's profile record.
FlatStrip kernelStrip(const Json& profile) {
  StripOutline s = profileFlatGeometry(profileOfJson(profile));
  return FlatStrip{std::move(s.cuts), std::move(s.bends)};
}

} // namespace

const DrawingLayer& layerOf(LayerKey layer) {
  for (const auto& l : LAYERS) {
    if (l.layer == layer) return l;
  }
  return LAYERS[0]; // every key has its row in the table
}

const DrawingLayer* layerOf(std::string_view key) {
  for (const auto& l : LAYERS) {
    if (l.key == key) return &l;
  }
  return nullptr;
}

geo::SheetGeometry toSheet(const std::vector<DrawPrim>& geo, double scale,
                           const std::vector<FigureText>& texts) {
  checkScale(scale);
  const geo::Transform flip{.mirrorY = true};
  geo::SheetGeometryInit init;
  // A degenerate primitive gives no entity and drops out. The others come back in millimetres but
  // still y down, so each is mirrored exactly once, here.
  for (const auto& g : clean(geo)) {
    if (auto e = primEntity(g, std::string(layerOf(g.layer).dxf), scale))
      init.entities.push_back(geo::transformEntity(*e, flip));
  }
  // Annotations do not pass through transformEntity, so the mirror is done by hand: y and the
  // angle change sign, the height does not. At scale 25.4 a text at y 10 with angle 30 lands at y
  // -254 with angle -30.
  for (const auto& t : texts) {
    geo::Annotation a;
    a.x = t.at.x * scale;
    a.y = -t.at.y * scale;
    a.angle = -t.angle;
    a.height = t.height * scale;
    a.text = t.text;
    a.anchor = t.anchor;
    init.annotations.push_back(std::move(a));
  }
  return geo::SheetGeometry(std::move(init));
}

geo::SheetGeometry fromProfileFlat(const FlatStrip& flat, double scale, bool includeBends) {
  std::vector<DrawPrim> geo = primsOf(flat.cuts, LayerKey::Cut, true);
  if (includeBends) {
    for (auto& g : primsOf(flat.bends, LayerKey::Bend, false))
      geo.push_back(std::move(g));
  }
  return toSheet(geo, scale);
}

ProfileResult profileResult(const Json& prof, std::optional<double> seam, const ProfileFlat& profileFlat) {
  ProfileResult out{prof, 0};
  // The lap must be in the record before profileFlat runs, or the width would leave it out.
  // profileFlat has no fallback here, unlike in fromOutput: an empty function throws when called.
  out.profile["endLap"] = seam.value_or(0);
  // The bounds start inverted, so a pattern without a finite x still has right < left at the end
  // and gets width 0. Points from -2 to 10 give 12.
  double left = std::numeric_limits<double>::infinity();
  double right = -left;
  for (const auto& cut : profileFlat(out.profile).cuts) {
    for (P2 p : cut) {
      if (!std::isfinite(p.x)) continue;
      left = std::min(left, p.x);
      right = std::max(right, p.x);
    }
  }
  out.cutWidth = right >= left ? right - left : 0;
  return out;
}

std::optional<geo::SheetGeometry> fromOutput(const Result& out, double scale, const ProfileFlat& profileFlat,
                                             OutputFlags flags) {
  checkScale(scale);
  if (out.err || out.note) return std::nullopt;
  try {
    // A strip profile takes precedence over both primitive lists. Its bend lines go along only for
    // machine geometry.
    if (out.profile)
      return fromProfileFlat(profileFlat ? profileFlat(*out.profile) : kernelStrip(*out.profile), scale,
                             flags.automatic);
    // Machine use prefers nestingGeo and falls back to cutGeo only when nestCutOnly allows it.
    // Manual use reads cutGeo alone, even when nestingGeo is filled.
    const std::vector<DrawPrim>* list = nullptr;
    if (flags.automatic) {
      if (!out.nestingGeo.empty()) {
        list = &out.nestingGeo;
      } else if (flags.nestCutOnly && !out.cutGeo.empty()) {
        list = &out.cutGeo;
      }
    } else if (!out.cutGeo.empty()) {
      list = &out.cutGeo;
    }
    if (!list) return std::nullopt;
    return toSheet(*list, scale);
  } catch (const UserError&) {
    return std::nullopt;
  }
}

std::optional<geo::SheetGeometry> autoSourceGeometry(const Result& out, double scale, bool nestCutOnly,
                                                     const ProfileFlat& profileFlat) {
  return fromOutput(out, scale, profileFlat, OutputFlags{.automatic = true, .nestCutOnly = nestCutOnly});
}

// With no cuts in the drawing, the exact outline goes in front. With equal counts, each drawn cut
// is replaced in turn, which keeps the drawing's order. Otherwise, say 2 drawn cuts against 3
// exact ones, the whole exact outline goes in at the first drawn cut and the other drawn cuts are
// left out. Annotations of `direct` are not carried over.
geo::SheetGeometry mergeCutGeometry(const geo::SheetGeometry& drawing, const geo::SheetGeometry& direct) {
  const std::string_view CUT = layerOf(LayerKey::Cut).dxf;
  const auto& exact = direct.entities();
  std::size_t cuts = 0;
  for (const auto& e : drawing.entities())
    cuts += e.layer == CUT ? 1 : 0;

  geo::SheetGeometryInit init;
  if (cuts == 0) init.entities = exact;
  std::size_t nextExact = 0;
  bool inserted = cuts == 0;
  for (const auto& e : drawing.entities()) {
    if (e.layer != CUT) {
      init.entities.push_back(e);
    } else if (cuts == exact.size()) {
      init.entities.push_back(exact[nextExact++]);
    } else if (!inserted) {
      init.entities.insert(init.entities.end(), exact.begin(), exact.end());
      inserted = true;
    }
  }
  init.annotations = drawing.annotations();
  return geo::SheetGeometry(std::move(init));
}

double figureCoordinateLimit(double scale) {
  checkScale(scale);
  // At 25.4 mm per unit, 10,000,000 mm comes to about 393,701 units.
  return geo::COORD_LIMIT / scale;
}

std::optional<geo::SheetGeometry> composeFigure(const std::vector<DrawPrim>& geo,
                                                const std::vector<FigureText>& texts, double scale,
                                                const geo::SheetGeometry* direct,
                                                std::optional<double> maxCoordinate) {
  // value_or evaluates its argument even when maxCoordinate is given, so the scale is checked
  // either way.
  const double limit = maxCoordinate.value_or(figureCoordinateLimit(scale));
  if (exceeds(geo, limit)) return std::nullopt;
  try {
    geo::SheetGeometry drawing = toSheet(geo, scale, texts);
    if (direct) return mergeCutGeometry(drawing, *direct);
    return drawing;
  } catch (const UserError&) {
    return std::nullopt;
  }
}

} // namespace pf::drawing::adapter
