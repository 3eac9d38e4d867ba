#pragma once
// The lifting-lug box figures: the belt with its corner and end lines (and in 3D the box on the pipe), the
// sock wrap plate with its tabs, notches and wall/top bend lines, and the end plate with its fold line.
#include "catalog/figure_hook.hpp"
#include "catalog/lug_box_figure.hpp"
#include "drawing/drawing_frame.hpp"

#include <functional>
#include <string>

namespace pf::drawing {

using LenText = std::function<std::string(double)>;

Drawing earBelt(const EarBox& m, const LenText& lt, const DrawingFrame& frame = {});
// The box on the pipe: the belt's section rows along the pipe and the end plates' faces.
Drawing earBeltSolid(const EarBox& m, const FigureView& view);
Drawing earSock(const EarSockFigure& f, const LenText& lt, const DrawingFrame& frame = {});
Drawing earCap(const EarBox& m, const LenText& lt, const DrawingFrame& frame = {});

} // namespace pf::drawing
