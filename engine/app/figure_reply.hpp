#pragma once
// A figure as the page receives it, and the part of a refresh the page already holds. A page that says which
// drawing it shows (its id and the `rev` it came with) gets the redrawn figure under that same id, and only
// `{id, rev, kept: true}` when the drawing came out the same; hot spots may stay in the engine until the page
// asks for them (figure.hot), which keeps the reply of every keystroke small.
#include "base/json.hpp"
#include "catalog/figure_hook.hpp"
#include "drawing/shown_drawings.hpp"

#include <optional>
#include <string>

namespace pf::app {

struct HeldFigure {
  std::string id;
  std::string rev;
};

// What a request's optional members say the page holds: "have": {"main": {"id", "rev"}, "second": {…},
// "machine": {"rev"}}, and "lazyHot": true for figures without their hot spots.
struct HeldContent {
  std::optional<HeldFigure> main;
  std::optional<HeldFigure> second;
  std::string machineRev;
  bool lazyHot = false;
};

HeldContent heldContent(const Json& args);

// The figure drawn under the held id when the engine still keeps that drawing, else under a fresh one:
// {id, rev, svg, hot, callouts, name, scaled}, without hot when `lazyHot`, or {id, rev, kept: true, callouts}
// when it is the held drawing unchanged. null without a hook.
Json figureReply(drawing::ShownDrawings& shown, const FigureHook& hook, FigureRequest req,
                 const std::string& name, const std::optional<HeldFigure>& held, bool lazyHot);

// The machine outline's SVG: {rev, svg}, or {rev, kept: true} when the page holds that revision.
Json machineReply(const std::string& svg, const std::string& heldRev);

} // namespace pf::app
