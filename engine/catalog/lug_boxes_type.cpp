// The lifting-lug box family: v4 (lifting lug / trunnion box) in its three modes, one per piece shown: the
// belt (box body), the sock (wrap plate) and the cap (end plate): fields, input steps, checks in order,
// and the result rows, pieces and figure records.
#include "base/error.hpp"
#include "base/number_format.hpp"
#include "catalog/component_registry.hpp"
#include "catalog/field_builders.hpp"
#include "catalog/lug_box_figure.hpp"
#include "kernel/geometry_helpers.hpp"
#include "kernel/lug_boxes.hpp"

#include <cmath>
#include <string>

namespace pf {
namespace {

const Field V4_C = circumferenceField("v4_C", "Pipe Circumference", "Net", 200);
const Field V4_WT = lengthField("v4_Wt", "Box Top Width", "", 20);
const Field V4_L = lengthField("v4_L", "Box Axial Length", "", 25);
const Field V4_H = lengthField("v4_H", "Box Height", "", 30);
const Field V4_S = lengthField("v4_s", "Base Flare per Side", "", 5);
// Called a factor, but used as a length: v4Run adds it to k3 and compares the sum with half the
// box top width. The other three factors are lengths in the same way and are printed with fmtIn.
const Field V4_K1 = lengthField("v4_k1", "Cap sock flange factor", "", 0.7);
const Field V4_K2 = lengthField("v4_k2", "Sock belt factor", "", 2.5);
const Field V4_K3 = lengthField("v4_k3", "Cap sock compensation", "", 0.3);
const Field V4_K4 = lengthField("v4_k4", "Add at both ends of belt and sock", "", 2.0);
const Field V4_B =
    lengthField("v4_B", "Corner notch length", "Sock four corners: end allowance × this length", 4.1);
const Field V4_MD = lengthField("v4_md", "Mark notch depth", "Wall and box top intersection · V-shape", 0.9);
const Field V4_MA = angleField("v4_ma", "Mark notch angle", "Degrees", 10);

bool cnc(const CalcInput& in) {
  return in.fab == FabMode::Auto;
}

KeyRow len(const CalcInput& in, std::string name, std::string desc, double v, bool hl = false) {
  return {std::move(name), std::move(desc), fmtIn(in, v), hl, std::nullopt};
}

std::string times(const CalcInput& in, double a, double b) {
  return fmtIn(in, a) + " × " + fmtIn(in, b);
}

// Keeps the primitives of the Cut layer in their order. The results carry both forms: nestingGeo
// takes the full geometry, while cutGeo and cutPieces take only what passes here.
std::vector<DrawPrim> cutsOf(const std::vector<DrawPrim>& geo) {
  std::vector<DrawPrim> out;
  for (const auto& g : geo)
    if (g.layer == LayerKey::Cut) out.push_back(g);
  return out;
}

// All modes share one calculation: the inputs are checked, the box and its sock plate are
// computed, and the cut pieces, list and table are filled alike. Only then does `mode` choose the
// geometry, key rows, tip and figure. The checks go from plain ranges to questions of fit, and the
// first that fails returns its error, so each later step can rely on the ones before it.
Result v4Run(const std::string& mode, const CalcInput& in) {
  const double C = val(in, V4_C), topW = val(in, V4_WT), length = val(in, V4_L), H = val(in, V4_H);
  const double flare = val(in, V4_S), k1 = val(in, V4_K1), k2 = val(in, V4_K2), k3 = val(in, V4_K3);
  const double k4 = val(in, V4_K4), B = val(in, V4_B), md = val(in, V4_MD), ma = val(in, V4_MA);
  // The condition is written as "not all of these hold" so that a NaN, which fails every
  // comparison, is refused as well. Turning it into tests such as ma <= 0 would let a NaN through.
  // The two checks below follow the same pattern.
  if (!(B >= 0 && md >= 0 && ma > 0 && ma < 90))
    return E(
        "Invalid notch",
        "Corner notch length and notch depth cannot be negative; notch angle must be between 0 and 90°.");
  if (!(C > 0 && topW > 0 && length > 0 && H > 0))
    return E("Dimensions don't match",
             "Pipe circumference, box top width, length along the pipe, and height must all be positive.");
  if (!(flare >= 0 && k1 >= 0 && k2 >= 0 && k3 >= 0 && k4 >= 0))
    return E("Dimensions don't match", "Widening and the four factors cannot be negative.");
  // The cap's top edge is the box top width less twice this sum, so the sum must stay below half
  // the width. With the default numbers 0.7 + 0.3 = 1 is compared with 20 ÷ 2 = 10. Equality is
  // refused too, because it would leave a top edge of zero.
  if (k1 + k3 >= topW / 2)
    return E("Flange + compensation too large",
             "Box top width is only " + fmtIn(in, topW) + "; half width " + fmtIn(in, topW / 2) +
                 " must fit 'flange + compensation' = " + fmtIn(in, k1 + k3) +
                 "; otherwise the cap piece top edge comes out negative.");
  // The values are passed by position and all are doubles, so two swapped entries would still
  // compile and give a wrong box.
  const EarBox m = calcEarBox({C, topW, length, H, flare, k1, k2, k3, k4});
  // This test comes before the one on capHit, whose message tells the user that the side walls do
  // reach the pipe surface.
  if (!m.wallHit)
    return E(
        "Side walls miss the pipe surface",
        "Bottom widening per side " + fmtIn(in, flare) + " relative to height " + fmtIn(in, H) +
            " is too large: at this slope the walls run down and pass outside the pipe without touching its "
            "surface. Reduce the widening or increase the height.");
  if (!m.capHit)
    return E(
        "Cap bottom arc doesn't fit",
        "The side walls reach the pipe surface, but the cap's bottom arc radius after flanging is too small "
        "to reach both side endpoints. Reduce the flange/compensation/widening, or increase the pipe "
        "circumference or box height.");
  // The hem folds up along each wall from its foot to below the top corner; a wall shorter than that
  // would fold the cap outline back over itself.
  if (!(m.cap.foldEnd.y > m.cap.foldFoot.y))
    return E(
        "Walls too short for the cap hem",
        "The side walls reach the pipe surface only " + fmtIn(in, m.yTop - m.W1.y) +
            " below the box top, which leaves no room to fold the cap's hem " + fmtIn(in, k1) +
            " up at both ends of the wall. Increase the box height or reduce the cap sock flange factor.");
  BandPlate sock;
  const double markDepth = cnc(in) ? md : 0; // V marks only on the plasma table
  // A UserError from the plate becomes an ordinary error result that keeps its own text; other
  // exceptions pass through. The plate is built in every mode, so a sock that cannot be cut also
  // stops the belt and cap pages, whose results list the sock among their cut pieces.
  try {
    sock = earSockPlate(m, B, markDepth, ma);
  } catch (const UserError& e) {
    return E("Sock cannot be cut", e.what());
  }

  const EarBelt& belt = m.belt;
  const EarSock& sk = m.sock;
  const EarCap& cap = m.cap;
  // The geometry of all three pieces is needed whichever mode is shown, because cutPieces holds
  // the whole set.
  const auto beltGeo = earBoxNestingGeometry(m, "belt", sock);
  const auto sockGeo = earBoxNestingGeometry(m, "sock", sock);
  const auto capGeo = earBoxNestingGeometry(m, "cap", sock);

  Result res;
  // The last number of each entry is its quantity. The caps' 2 is written out here, while the
  // texts below print cap.n, so the two must be kept in agreement.
  res.cutPieces = {{"belt", "Box body belt", cutsOf(beltGeo), 1},
                   {"sock", "Sock wrap plate", cutsOf(sockGeo), 1},
                   {"cap", "End plate", cutsOf(capGeo), 2}};
  const std::string capCount = "1 piece per end · total " + std::to_string(cap.n) + " pcs";
  res.list = {{"Belt (around box body)", "Flat width × flat length", times(in, belt.w, belt.l), std::nullopt},
              {"Sock (wrap plate)", "Flat length × flat width", times(in, sk.l, sk.w), std::nullopt},
              {"Cap (end plate)", capCount, times(in, cap.w, cap.h), std::nullopt}};
  Table t;
  t.title = "Three-piece dimensions";
  t.head = {"Piece", "Description", "Size"};
  // The table is filled from the list, so both show the same sizes and a change to a list row
  // reaches the table by itself.
  for (const auto& l : res.list)
    t.rows.push_back({l.label, l.detail, l.value});
  res.tables.push_back(std::move(t));

  if (mode == "sock") {
    res.nestingGeo = sockGeo;
    res.cutGeo = cutsOf(sockGeo);
    res.key = {len(in, "Flat length", "Box top + two walls (wall to pipe surface) + allowance at both ends",
                   sk.l, true),
               len(in, "Flat width", "Length along pipe + tab strip factor added top and bottom", sk.w, true),
               len(in, "Socket: add each end", "", k4, true),
               len(in, "Sock belt factor", "Add top and bottom", k2, true),
               len(in, "Net center width", "Length along pipe", length),
               len(in, "Wall length", "Box top corner to pipe surface", m.tPipe),
               len(in, "Pipe surface radius", "Pipe circumference ÷ 2π", m.r)};
    res.tip = "<b>Sock:</b> cut to actual size: box top + two walls (" + fmtIn(in, topW + 2 * m.tPipe) +
              ") plus " + fmtIn(in, k4) + " at both ends, the length along the pipe plus " + fmtIn(in, k2) +
              " top and bottom.<br><b>Corners:</b> the four corners are bevel-mating notches: straight " +
              fmtIn(in, B) + ", then the bevel " + fmtIn(in, k4 * BEVEL_SLOPE) + ".";
    // Uses the same test as markDepth above, so the tip speaks of V marks exactly when the plate
    // was built with the entered depth.
    if (cnc(in))
      res.tip += "<br><b>CNC:</b> V marks (depth " + fmtIn(in, md) + ", angle " + fmt(ma, 0) +
                 "°) are cut at the wall/top intersections on both long edges.";
    else
      res.tip +=
          "<br><b>Manual:</b> no marks are cut; draw the bend lines at the wall/top intersections by hand.";
    res.figName = "Sock flat pattern";
    // The figure gets markDepth and not the entered md, so that it agrees with the depth the plate
    // was built with: 0 for manual work.
    res.figData = EarSockFigure{m, sock, B, markDepth, ma};
    return res;
  }
  if (mode == "cap") {
    res.nestingGeo = capGeo;
    res.cutGeo = cutsOf(capGeo);
    // The quantity and the arc angle are written as full rows because len would format them as
    // lengths in the unit of the input.
    res.key = {{"Qty", "1 per end", std::to_string(cap.n), true, NU},
               len(in, "Piece width", "", cap.w, true),
               len(in, "Piece height", "", cap.h, true),
               len(in, "Top edge width", "Box top width − 2 × (hem + allowance)", cap.topW, true),
               len(in, "Bottom arc radius", "Pipe surface − hem − allowance", cap.arcR, true),
               {"Bottom arc angle", "", fmt(cap.arcDeg, 1), false, DEG},
               len(in, "Hem (flange)", "Fold up all four edges along the hem line to fit over the box end",
                   k1, true),
               len(in, "Pipe tuck depth", "Only the bottom edge tucks under the pipe jacket: hem + allowance",
                   cap.tuck, true),
               len(in, "Face bottom edge arc radius", "Pipe surface − allowance", cap.faceR)};
    res.tip = "<b>Cap:</b> fold the four edges up along the hem line by " + fmtIn(in, k1) +
              "; the hem line is the box profile, and only the bottom edge tucks a further " +
              fmtIn(in, cap.tuck) +
              " (hem + allowance) under the pipe jacket.<br>Both caps are identical: cut 2.";
    res.figName = "Cap flat pattern";
    res.figData = EarCapFigure{m};
    return res;
  }
  // Reached for "belt" and for any mode id other than "sock" and "cap". This is the only path that
  // sets solid.
  res.solid = true;
  res.nestingGeo = beltGeo;
  res.cutGeo = cutsOf(beltGeo);
  // With the default numbers the box bottom width is 20 + 2 × 5 = 30 and the wall slope is 5 ÷ 30,
  // about 0.1667. The division by H cannot meet a zero, since heights that are not positive were
  // refused at the start.
  res.key = {len(in, "Flat width", "Box top + two walls (wall to pipe surface)", belt.w, true),
             len(in, "Flat length", "Length along pipe + add each end", belt.l, true),
             len(in, "Box top width", "", topW, true),
             len(in, "Box bottom width", "Box top width + extra width on each side", topW + 2 * flare, true),
             len(in, "Wall length", "Box top corner to pipe surface", m.tPipe),
             len(in, "Box body lower edge",
                 "Sits on the pipe surface (pipe surface = pipe circumference ÷ 2π)", m.r),
             {"Wall slope", "Extra width ÷ height", fmt(flare / H, 4), false, NU},
             len(in, "Pipe surface radius", "Pipe circumference ÷ 2π", m.r)};
  res.tip =
      "<b>Allowances:</b> the cap's socket allowance is added only on its bottom edge; belt and sock are cut "
      "to actual size (belt flat width = box top + two walls to the pipe, " +
      fmtIn(in, belt.w) + ").<br><b>Belt:</b> " + fmtIn(in, k4) +
      " is added at each end to cover the cap hems.<br><b>Sock:</b> wraps inside the belt with " +
      fmtIn(in, k2) + " added top and bottom and " + fmtIn(in, k4) +
      " at both ends.<br><b>Caps:</b> one per end, hems folded up.";
  res.figName = "Belt flat pattern";
  res.figData = EarBeltFigure{m};
  return res;
}

// Gathers what the registry needs for this family: page data, run function, figure kinds,
// reference cases and the fields of each mode. The mode ids "belt", "sock" and "cap" are plain
// strings repeated in the page data, the reference cases, the loop below and v4Run, so a renamed
// mode has to change in all of them.
ComponentType v4Type() {
  ComponentType t;
  t.page = {"v4",
            "valve",
            "Lifting Lug / Trunnion Box",
            "Pipe Saddle Enclosure · Wrapper / Crimp / End Caps",
            "valve",
            true,
            false,
            {{"belt", "Belt (box body)", "Wraps around the box body"},
             {"sock", "Sock (wrap plate)", "Add 2.5 top and bottom · add 2 at both ends"},
             {"cap", "Cap (end plate)", "1 piece per end · 2 pieces total"}}};
  t.position = 19;
  t.run = v4Run;
  // These names come from the structs that v4Run stores in figData; a new figure struct there
  // needs its KIND added here.
  t.figureKinds = {std::string(EarBeltFigure::KIND), std::string(EarSockFigure::KIND),
                   std::string(EarCapFigure::KIND)};
  // The sock's subtitle names the factors as entered, not the defaults.
  t.modeSubtitle = [](const ModeInfo& m, const CalcInput& in) {
    // Belt and cap keep their fixed subtitle. For the sock, entries of 25 and 20 give "Add 25 top
    // and bottom · add 20 at both ends" in place of the 2.5 and 2 written in the page data.
    if (m.id != "sock") return m.subtitle;
    return "Add " + raw(in, V4_K2) + " top and bottom · add " + raw(in, V4_K4) + " at both ends";
  };
  // The values are texts as a user would type them, in the unit of the case. The first case fills
  // every field but the notch angle; the other two change only a few and leave the rest on their
  // example values. The belt case passes the hem check with 7 + 3 = 10 against 180 ÷ 2 = 90.
  t.referenceCases = {{"belt of a trunnion box in mm",
                       "belt",
                       Unit::Mm,
                       {{V4_C.id, "1200"},
                        {V4_WT.id, "180"},
                        {V4_L.id, "300"},
                        {V4_H.id, "250"},
                        {V4_S.id, "40"},
                        {V4_K1.id, "7"},
                        {V4_K2.id, "25"},
                        {V4_K3.id, "3"},
                        {V4_K4.id, "20"},
                        {V4_B.id, "40"},
                        {V4_MD.id, "5"}}},
                      {"sock without flare, in cm", "sock", Unit::Cm, {{V4_S.id, "0"}, {V4_MD.id, "0.3"}}},
                      {"low wide cap", "cap", Unit::In, {{V4_H.id, "8"}, {V4_S.id, "2"}, {V4_WT.id, "30"}}}};
  // Every mode gets the same twelve fields and groups, because v4Run reads and checks all of them
  // whichever piece is shown. Each field stands once in the list and in exactly one group, so a
  // new field has to be added in both places.
  std::vector<ModeFields> modes;
  for (const char* mode : {"belt", "sock", "cap"})
    modes.push_back({mode,
                     {V4_C, V4_WT, V4_L, V4_H, V4_S, V4_K1, V4_K2, V4_K3, V4_K4, V4_B, V4_MD, V4_MA},
                     {group("Pipe Circumference, Top Width & Height", {&V4_C, &V4_WT, &V4_H}),
                      group("Axial Length & Base Flare", {&V4_L, &V4_S}),
                      group("End Cap Hem & Crimp Compensation", {&V4_K1, &V4_K3}),
                      group("Wrapper Crimp & End Lap", {&V4_K2, &V4_K4}),
                      group("Corner Relief & V-Notch Marks", {&V4_B, &V4_MD, &V4_MA})}});
  return withModeFields(std::move(t), std::move(modes));
}

// Creating this object while the program starts is what hands the type over for registration. It
// must stay below the field constants: objects at this level are initialised in the order they are
// defined, and v4Type copies those fields.
const RegisterComponentType V4_TYPE{v4Type()};

} // namespace
} // namespace pf
