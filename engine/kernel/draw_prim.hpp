#pragma once
// Drawing primitives: the unit of all kernel drawing output, in display units with y growing downward.
// The drawing adapter turns them into millimetre sheet geometry with y up.
#include "kernel/p2.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

// The layer of a primitive. The flat patterns carry cut outlines and bend lines; the drawings also roll
// (station) lines, centre lines and dimension marks.
enum class LayerKey { Cut, Bend, Roll, Center, Mark };

// The key's name in the result's JSON form and on the page: "cut", "bend", "roll", "ctr", "mark".
constexpr std::string_view layerKeyName(LayerKey k) {
  switch (k) {
  case LayerKey::Cut:
    return "cut";
  case LayerKey::Bend:
    return "bend";
  case LayerKey::Roll:
    return "roll";
  case LayerKey::Center:
    return "ctr";
  case LayerKey::Mark:
    return "mark";
  }
  return "cut";
}

struct Circ {
  double cx = 0, cy = 0, r = 0;
  friend bool operator==(const Circ&, const Circ&) = default;
};

// A run of points points[i0..i1] that lies on a true circular arc (angles in radians).
struct ArcSpan {
  P2 c;
  double r = 0, a0 = 0, a1 = 0;
  int i0 = 0, i1 = 0;
  friend bool operator==(const ArcSpan&, const ArcSpan&) = default;
};

struct DrawPrim {
  LayerKey layer = LayerKey::Cut;
  bool closed = false; // a closed polyline never repeats its first point
  std::vector<P2> points;
  std::optional<Circ> circ;  // a true circle; `points` then holds a polygon for drawing
  std::vector<ArcSpan> arcs; // runs of `points` that are true arcs
  friend bool operator==(const DrawPrim&, const DrawPrim&) = default;
};

// One distinct flat piece of a component, for nesting and per-piece export.
struct CutPiece {
  std::string id;    // unique within the result: "branch", "shell-2"
  std::string label; // display name
  std::vector<DrawPrim> geo;
  int perComponent = 1; // how many of this piece one component needs
};

} // namespace pf
