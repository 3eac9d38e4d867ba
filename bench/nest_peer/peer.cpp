#include "peer.hpp"

#include <libnest2d/libnest2d.hpp>

#include <algorithm>
#include <chrono>

namespace pf::bench {

PeerResult peerNest(const std::vector<PeerPart>& parts, long long width, long long height, long long spacing,
                    const std::vector<double>& rotationsDeg) {
  using namespace libnest2d;
  std::vector<Item> items;
  for (const auto& p : parts) {
    // The peer wants clockwise, closed outer contours and counterclockwise, closed holes.
    ClipperLib::Path contour = p.contour;
    ClipperLib::ReversePath(contour);
    contour.push_back(contour.front());
    ClipperLib::Paths holes;
    for (auto h : p.holes) {
      ClipperLib::ReversePath(h);
      h.push_back(h.front());
      holes.push_back(h);
    }
    items.emplace_back(contour, holes);
  }
  NestConfig<NfpPlacer, FirstFitSelection> cfg;
  cfg.placer_config.rotations.clear();
  for (const double a : rotationsDeg)
    cfg.placer_config.rotations.push_back(a * Pi / 180);
  // Its own defaults otherwise (the pile centred on the sheet), as its slicer runs it.
  const Box bin({0, 0}, {width, height});
  const auto t0 = std::chrono::steady_clock::now();
  nest(items, bin, spacing, cfg);
  PeerResult r;
  double low = 0;
  bool any = false;
  r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  for (auto& it : items) {
    if (it.binId() != 0) continue;
    const auto shape = it.transformedShape();
    ClipperLib::Paths p{shape.Contour};
    for (const auto& h : shape.Holes)
      p.push_back(h);
    r.placed.push_back(p);
    const auto box = it.boundingBox();
    r.top = any ? std::max(r.top, static_cast<double>(getY(box.maxCorner())))
                : static_cast<double>(getY(box.maxCorner()));
    low = any ? std::min(low, static_cast<double>(getY(box.minCorner())))
              : static_cast<double>(getY(box.minCorner()));
    any = true;
  }
  r.top -= low;
  return r;
}

} // namespace pf::bench
