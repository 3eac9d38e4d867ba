#pragma once
// The one place where drawing primitives (display units, y down) become millimetre SheetGeometry (y up):
// the layer table, cleaning of the cut layer, primitives to entities, the unit scale, the y flip, and the
// merge of the kernel's exact cut outline into a drawing. Pure: every input arrives as an argument.
#include "base/json.hpp"
#include "catalog/result.hpp"
#include "geometry/sheet_geometry.hpp"
#include "geometry/types.hpp"
#include "kernel/draw_prim.hpp"

#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace pf::drawing::adapter {

struct DrawingLayer {
  LayerKey layer;
  std::string_view key;         // the key's name (layerKeyName)
  std::string_view dxf;         // layer name in exports (ASCII: R12 layer names accept nothing else)
  std::string_view description; // shown in the export panel
  std::string_view colour;      // legend colour; empty: the theme's muted ink colour
};

inline constexpr std::array<DrawingLayer, 5> LAYERS{{
    {LayerKey::Cut, "cut", "CUT", "Cut outline", "#0B2E66"},
    {LayerKey::Bend, "bend", "BEND", "Bend / forming lines", "#C62828"},
    {LayerKey::Roll, "roll", "ROLL", "Rolling element lines / station lines", "#12805C"},
    {LayerKey::Center, "ctr", "CENTER", "Centerline", "#8CA0B3"},
    {LayerKey::Mark, "mark", "MARK", "Dimension marks / leaders", ""},
}};

// The export layer of a primitive's layer key.
const DrawingLayer& layerOf(LayerKey layer);
// The export layer named by a key ("ctr"), or nullptr for a name no layer has.
const DrawingLayer* layerOf(std::string_view key);

// Primitives as a millimetre sheet: cleaned, converted, scaled by `scale` (millimetres per display unit) and
// mirrored in y. `texts` are the drawing's annotations in display units, y down. Throws pf::UserError
// "Drawing scale must be a positive number", and the geometry's errors (a coordinate beyond the limit).
geo::SheetGeometry toSheet(const std::vector<DrawPrim>& geo, double scale,
                           const std::vector<FigureText>& texts = {});

// The kernel's flat strip pattern: closed cut outlines and open bend lines, display units, y down.
struct FlatStrip {
  std::vector<std::vector<P2>> cuts;
  std::vector<std::vector<P2>> bends;
};
using ProfileFlat = std::function<FlatStrip(const Json& profile)>;

geo::SheetGeometry fromProfileFlat(const FlatStrip& flat, double scale, bool includeBends);

struct ProfileResult {
  Json profile;    // the station profile with its `endLap`
  double cutWidth; // right - left of its flat pattern, laps included (display units)
};
// The strip profile `prof` with `endLap` = seam (0 when none) and the width of its flat pattern.
ProfileResult profileResult(const Json& prof, std::optional<double> seam, const ProfileFlat& profileFlat);

struct OutputFlags {
  bool automatic = false;   // CNC use: machine geometry
  bool nestCutOnly = false; // the type lets its plain cut outline serve as machine geometry
};

// The pieces to cut of a component result, or none: no result geometry, an error result, or geometry that
// cannot be converted (a conversion failure means "no geometry", never a failed redraw). A strip profile
// is cut by `profileFlat`, or by the kernel's strip pattern when none is given.
std::optional<geo::SheetGeometry> fromOutput(const Result& out, double scale, const ProfileFlat& profileFlat,
                                             OutputFlags flags);
// The machine geometry of a result in CNC mode.
std::optional<geo::SheetGeometry> autoSourceGeometry(const Result& out, double scale, bool nestCutOnly,
                                                     const ProfileFlat& profileFlat = {});

// The kernel's cut outline is the truth for cutting; the drawing supplies the other layers and the texts.
geo::SheetGeometry mergeCutGeometry(const geo::SheetGeometry& drawing, const geo::SheetGeometry& direct);

// The largest drawing coordinate a figure may hold: the geometry limit (10,000,000 mm) in display units.
double figureCoordinateLimit(double scale);

// The figure's export geometry: toSheet of the drawing, merged with the exact cut outline when given. None
// when a primitive coordinate is beyond `maxCoordinate` (default: figureCoordinateLimit(scale)) or when the
// conversion fails.
std::optional<geo::SheetGeometry> composeFigure(const std::vector<DrawPrim>& geo,
                                                const std::vector<FigureText>& texts, double scale,
                                                const geo::SheetGeometry* direct,
                                                std::optional<double> maxCoordinate = std::nullopt);

} // namespace pf::drawing::adapter
