#include "peer.hpp"

#include <libnest2d/libnest2d.hpp>

#include <algorithm>
#include <chrono>

namespace pf::bench {

namespace {

libnest2d::PathImpl peerContour(const PeerPart& p) {
  // The peer wants clockwise, closed outer contours.
  ClipperLib::Path contour = p.contour;
  ClipperLib::ReversePath(contour);
  contour.push_back(contour.front());
  return contour;
}

} // namespace

bool peerConvex(const PeerPart& part) {
  return libnest2d::Item(peerContour(part)).isContourConvex();
}

PeerResult peerNest(const std::vector<PeerPart>& parts, long long width, long long height, long long spacing,
                    const std::vector<double>& rotationsDeg, bool convexHulls) {
  using namespace libnest2d;
  std::vector<Item> items, real;
  for (const auto& p : parts) {
    // Holes counterclockwise and closed.
    const ClipperLib::Path contour = peerContour(p);
    ClipperLib::Paths holes;
    for (auto h : p.holes) {
      ClipperLib::ReversePath(h);
      h.push_back(h.front());
      holes.push_back(h);
    }
    real.emplace_back(contour, holes);
    if (convexHulls)
      items.emplace_back(shapelike::convexHull(contour));
    else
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
  for (std::size_t k = 0; k < items.size(); ++k) {
    const Item& it = items[k];
    if (it.binId() != 0) continue;
    // A hull's place is its part's: both share the part's own coordinates.
    real[k].rotation(it.rotation());
    real[k].translation(it.translation());
    const auto shape = real[k].transformedShape();
    ClipperLib::Paths p{shape.Contour};
    // Its placed copies carry each hole twice, which an even-odd reading would fill again.
    for (const auto& h : shape.Holes)
      if (std::find(p.begin(), p.end(), h) == p.end()) p.push_back(h);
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
