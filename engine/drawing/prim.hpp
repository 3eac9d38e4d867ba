#pragma once
// Stand-in for the shared drawing primitive until the catalog's result header is in; same names and shapes.
#include <optional>
#include <string>
#include <vector>

namespace pf {

struct P2 {
  double x = 0, y = 0;
};
struct Circ {
  double cx = 0, cy = 0, r = 0;
};
struct ArcSpan {
  P2 c;
  double r = 0, a0 = 0, a1 = 0;
  int i0 = 0, i1 = 0;
};
struct DrawPrim {
  std::string l;
  bool c = false;
  std::vector<P2> p;
  std::optional<Circ> circ;
  std::vector<ArcSpan> arcs;
};

} // namespace pf
