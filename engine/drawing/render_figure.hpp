#pragma once
// Figures of a computed result: drawn for the screen (flat with the exact cut overlay, or in 3D), drawn
// for export (layered primitives composed with the exact cut outline into millimetre geometry), and
// attached to the result as its figure hooks. The renderer of each figure kind comes from the figure
// registry.
#include "catalog/calc_input.hpp"
#include "catalog/result.hpp"
#include "drawing/figure_registry.hpp"
#include "geometry/sheet_geometry.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace pf::drawing {

// The main (or second) figure of a result, drawn in display unit `unit`; empty when it has none.
FigureFn figureOf(const Result& r, bool second, int unit);
bool hasFigure(const Result& r, bool second);

// One render of a result's figure. tau > 0.001 draws the 3D view (when the result has a solid form);
// otherwise the flat figure, over the exact cut outline of the result. `forExport` draws the flat
// figure alone, without grid.
Drawing renderFigure(const Result& r, bool second, const FigureRequest& q, int unit);

// The export form of a figure: millimetre geometry (the drawing's layers with the exact cut outline
// merged in) and the numbered callouts for the work order.
struct FigureGeometry {
  geo::SheetGeometry geometry;
  std::vector<Callout> dims;
};

// None when the result failed, has no such figure, or any step of drawing and converting fails.
std::optional<FigureGeometry> figGeo(const Result& r, int unit, bool second = false);
// The same after computing component `key`.
std::optional<FigureGeometry> figGeo(std::string_view key, const CalcInput& in, bool second = false);

// calcOutput with the family's figure hooks attached (fig, fig2).
Result computeWithFigures(std::string_view key, const CalcInput& in);

} // namespace pf::drawing
