/*
 * Keeps one capture and one overlay per thread and swaps them by scope. A guard moves the outer
 * value aside, code running inside reaches the new one through the pointer accessors, and the
 * destructor puts the outer one back, so scopes nest and unwind correctly on an exception.
 */
#include "drawing/capture.hpp"

#include <utility>

namespace pf::drawing {

namespace {
thread_local std::optional<CaptureState> tCapture;
thread_local std::optional<CutOverlay> tOverlay;

// Puts the outer capture back whatever way the figure function leaves.
class CaptureGuard {
public:
  explicit CaptureGuard(bool noGrid) : saved_(std::move(tCapture)) {
    // Moving from an optional leaves it engaged, so emplace is what gives the inner capture empty
    // lists.
    tCapture.emplace();
    tCapture->noGrid = noGrid;
  }
  ~CaptureGuard() { tCapture = std::move(saved_); }
  CaptureGuard(const CaptureGuard&) = delete;
  CaptureGuard& operator=(const CaptureGuard&) = delete;

private:
  std::optional<CaptureState> saved_;
};
} // namespace

CaptureState* currentCapture() {
  return tCapture ? &*tCapture : nullptr;
}

CapturedFigure collectFig(const std::function<std::string()>& fn, bool grid) {
  CaptureGuard guard(!grid);
  CapturedFigure f;
  f.svg = fn();
  // The lists are taken while the guard still lives; its destructor overwrites tCapture.
  f.geo = std::move(tCapture->geo);
  f.dims = std::move(tCapture->dims);
  f.annotations = std::move(tCapture->annotations);
  return f;
}

const CutOverlay* currentOverlay() {
  return tOverlay ? &*tOverlay : nullptr;
}

ScopedOverlay::ScopedOverlay(std::optional<CutOverlay> overlay) : saved_(std::move(tOverlay)) {
  tOverlay = std::move(overlay);
}
ScopedOverlay::~ScopedOverlay() {
  tOverlay = std::move(saved_);
}

} // namespace pf::drawing
