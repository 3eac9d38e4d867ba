#include "catalog/component_flow.hpp"

#include "catalog/pages.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>

namespace pf::CVComponentFlow {
namespace {

using Ids = std::vector<std::string>;

bool has(const Ids& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The division prefix ("e1_12_") of the first field id of the form <key>_<digits>_…, or "".
std::string divisionPrefix(std::string_view key, const Ids& ids) {
  const std::string head = std::string(key) + "_";
  for (const auto& id : ids) {
    if (id.rfind(head, 0) != 0) continue;
    size_t i = head.size(), d = 0;
    while (i < id.size() && std::isdigit(static_cast<unsigned char>(id[i])))
      ++i, ++d;
    if (d > 0 && i < id.size() && id[i] == '_') return id.substr(0, i + 1);
  }
  return "";
}

std::vector<Group> fixedGroups(std::string_view key, std::string_view mode) {
  const std::string k(key), m(mode);
  if (k == "t1" && m == "ecc")
    return {{"Header, Branch & Offset", {"t1e_Cm", "t1e_Cb", "t1e_e"}},
            {"Divisions & Seam Allowances", {"t1e_n", "t1_L", "t1_lap"}}};
  if (k == "t1")
    return {{"Header & Branch Circumference", {"t1_Cm", "t1_Cb"}},
            {"Divisions & Seam Allowances", {"t1_n", "t1_L", "t1_lap"}}};
  if (k == "t2")
    return {{"Header & Branch Circumference", {"t2_Cm", "t2_Cb"}},
            {"Measured Pipe Dimensions", {"t2_sp", "t2_cr", "t2_d"}},
            {"Branch Length & Lap", {"t2_L", "t2_lap"}}};
  if (k == "t3")
    return {{"Pattern View & Pipe Circumference", {"t3_view", "t3_C"}},
            {"Miter Drop, Length & Margin", {"t3_H", "t3_L", "t3_margin"}}};
  if (k == "r1") {
    Ids mid{"r1_n", "r1_parts"};
    if (m == "two") mid.push_back("r1_etwo");
    if (m == "obl") mid.push_back("r1_eobl");
    return {{"End Circumferences & Vertical Height", {"r1_Cb", "r1_Cs", "r1_h"}},
            {"Divisions, Segments & Offset", mid},
            {"Collar & Seam Lap Allowances", {"r1_ab", "r1_as", "r1_lap"}}};
  }
  if (k == "r2")
    return {{"Large & Small End Circumferences", {"r2_Cb", "r2_Cs"}},
            {"Vertical Height, Offset & Segments", {"r2_h", "r2_e", "r2_parts"}},
            {"Collar & Seam Lap Allowances", {"r2_ab", "r2_as", "r2_lap"}}};
  if (k == "r3")
    return {{"End Circumferences & Slant Length", {"r3_Cb", "r3_Cs", "r3_L"}},
            {"Brake Folds & Section Split", {"r3_p", "r3_c", "r3_sheets"}},
            {"Collar & Seam Lap Allowances", {"r3_ab", "r3_as", "r3_lap"}}};
  if (k == "r5")
    return {{"Large & Small End Circumferences", {"r5_Cb", "r5_Cs"}},
            {"Slant Height & Courses", {"r5_L", "r5_n", "r5_k"}},
            {"Course Lengths & Active Course", {"r5_cs", "r5_pick"}},
            {"Collar & Seam Lap Allowances", {"r5_ab", "r5_as", "r5_lap"}}};
  if (k == "r7")
    return {{"Dome Crown, Circumference & Cap", {"r7_h", "r7_C", "r7_cap"}},
            {"Gores, Rings & Active Ring", {"r7_g", "r7_s", "r7_pick"}},
            {"Collar & Seam Lap Allowances", {"r7_ab", "r7_as", "r7_lap"}}};
  if (k == "s1")
    return {{"Rectangle End & Vertical Height", {"s1_L", "s1_W", "s1_H"}},
            {"Round End & Piece Count", {"s1_C", "s1_n", "s1_parts"}},
            {"Collar & Seam Lap Allowances", {"s1_ard", "s1_lap", "s1_asq"}},
            {"Bend Line V-Notches", {"s1_md", "s1_ma"}}};
  if (k == "s2")
    return {{"Rectangle End & Vertical Height", {"s2_L", "s2_W", "s2_H"}},
            {"Round End, Offset & Pieces", {"s2_C", "s2_e", "s2_parts"}},
            {"Collar & Seam Lap Allowances", {"s2_ard", "s2_lap", "s2_asq"}},
            {"Bend Line V-Notches", {"s2_md", "s2_ma"}}};
  if (k == "e3")
    return {{"End Gore & Center Gore Circumference", {"e3_Cb", "e3_Ch"}},
            {"End Heel Height & Center Gore Count", {"e3_He", "e3_nh"}},
            {"Seam Bite & Circumferential Lap", {"e3_a", "e3_ea", "e3_seam"}}};
  if (k == "e4")
    return {{"Pipe & Center Gore Circumference", {"e4_Cp", "e4_Ch"}},
            {"Center Offset Dia & End Throat Height", {"e4_Dd", "e4_hi"}},
            {"Center Heel/Throat Arcs & Gore Count", {"e4_ao", "e4_ai", "e4_nh"}},
            {"Seam Bite & Circumferential Lap", {"e4_a", "e4_seam"}}};
  if (k == "e5")
    return {{"Pipe Circumference & End Gore Heights", {"e5_Cp", "e5_ho", "e5_hi"}},
            {"End Gores, Seam Bite & Lap", {"e5_ne", "e5_a", "e5_seam"}},
            {"Center Gore Circumference & Arcs", {"e5_Cc", "e5_ao", "e5_ai"}},
            {"Center Gores & Transition Half-Heights", {"e5_nh", "e5_he", "e5_hc"}}};
  if (k == "h2") return {{"Circle Calculation Mode & Dimension", {"h2_by", "h2_v"}}};
  if (k == "v1" && m == "fl")
    return {{"Flange Outer & Inner Bore Circumference", {"v1_Cf", "v1_Ci", "v1_t"}},
            {"Sector Count & Hem Allowances", {"v1_fn", "v1_fa", "v1_fia"}},
            {"Axial Length & Seam Lap", {"v1_fL", "v1_flap"}},
            {"Crimp Neck & Corner Relief", {"v1_fsk", "v1_fB"}}};
  if (k == "v1")
    return {{"Pipe Circumference & Insulation Thickness", {"v1_C", "v1_tb", "v1_ts"}},
            {"Box Height, Length & Measured Strip", {"v1_H", "v1_Lb", "v1_meas"}},
            {"End Cap Hem, Lap & Crimp Neck", {"v1_a", "v1_lap", "v1_sk"}},
            {"Corner Relief & V-Notch Marks", {"v1_B", "v1_md", "v1_ma"}}};
  if (k == "v4")
    return {{"Pipe Circumference, Top Width & Height", {"v4_C", "v4_Wt", "v4_H"}},
            {"Axial Length & Base Flare", {"v4_L", "v4_s"}},
            {"End Cap Hem & Crimp Compensation", {"v4_k1", "v4_k3"}},
            {"Wrapper Crimp & End Lap", {"v4_k2", "v4_k4"}},
            {"Corner Relief & V-Notch Marks", {"v4_B", "v4_md", "v4_ma"}}};
  if (k == "v5")
    return {{"Duct Length & Sides 1–2", {"v5_len", "v5_s1", "v5_s2"}},
            {"Sides 3–4 & First Seam Lap", {"v5_s3", "v5_s4", "v5_lw"}},
            {"Second Seam Lap & End 1 V-Notches", {"v5_ll", "v5_d1", "v5_a1"}},
            {"End 2 V-Notches & Stock Edge Mode", {"v5_d2", "v5_a2", "v5_ends"}}};
  if (k == "v6")
    return {{"Plate 1 Width & Length", {"v6_w1", "v6_l1"}},
            {"Plate 2 Width & Length", {"v6_w2", "v6_l2"}},
            {"Plate 3 & Alignment Mode", {"v6_w3", "v6_l3", "v6_align"}}};
  if (k == "v7") return {{"Enter Any 3 Sides or Angles", {"v7_A", "v7_B", "v7_C", "v7_E", "v7_F", "v7_G"}}};
  return {};
}

// The declarations whose field ids carry the chosen division count.
std::optional<std::vector<Group>> prefixedGroups(std::string_view key, std::string_view mode,
                                                 const Ids& ids) {
  const std::string p = divisionPrefix(key, ids);
  if (p.empty()) return std::nullopt;
  if (key == "e1")
    return std::vector<Group>{
        {"Divisions, Pattern View & Gores", {"e1_n", "e1_view", p + "P"}},
        {"Circumference & Measured Arc", {p + "C", mode == "chord" ? p + "ch" : p + "arc", p + "d"}},
        {"Seam Bite, Seam Lap & Bulge", {p + "a", p + "seam_mode", p + "seam", p + "f"}},
        {"End Collar, Gore Spacing & Center Gores", {p + "edge", p + "gap", p + "hearts"}}};
  if (key == "e2") {
    Ids first{"e2_n", "e2_view"};
    if (has(ids, "e2_80_Ps"))
      first.push_back("e2_80_Ps");
    else if (has(ids, p + "P"))
      first.push_back(p + "P");
    return std::vector<Group>{
        {"Divisions, Pattern View & Gores", first},
        {"Jacketing & Bare Pipe Size", {p + "C", has(ids, p + "d") ? p + "d" : p + "Ci"}},
        {"Measured Heel & Throat Arcs", {p + "o", p + "i"}},
        {"Seam Bite & Seam Lap", {p + "a", p + "seam_mode", p + "seam"}},
        {"Trim & Gore Spacing", {p + "cut", p + "gap"}}};
  }
  return std::vector<Group>{{"Segments & Pattern View", {"h1_n", "h1_view"}},
                            {"Circumference, Crown Height & Gores", {p + "C", p + "h", p + "N"}},
                            {"Apex Cap Hole, Seam Bite & Stretch", {p + "a", p + "hole", p + "st"}},
                            {"Stretch Range, Tip Trim & Base Extension", {p + "sf", p + "nw", "h1_ext"}},
                            {"Rivet / Screw Punch Holes", {"h1_hd", "h1_hn"}},
                            {"Hole Edge Inset & Tip Offset", {"h1_hg", "h1_ht"}}};
}

} // namespace

std::vector<std::string> keys() {
  std::vector<std::string> out;
  for (const auto& p : PAGES)
    out.push_back(p.key);
  return out;
}

std::optional<std::vector<Group>> groups(std::string_view key, std::string_view mode, const Ids& fieldIds) {
  if (key == "e1" || key == "e2" || key == "h1") return prefixedGroups(key, mode, fieldIds);
  auto g = fixedGroups(key, mode);
  if (g.empty()) return std::nullopt;
  return g;
}

std::optional<std::vector<Step>> steps(std::string_view key, std::string_view mode, const Ids& fieldIds) {
  auto gs = groups(key, mode, fieldIds);
  if (!gs || gs->empty()) return std::nullopt;
  size_t total = 0;
  for (const auto& g : *gs)
    total += g.fields.size();
  auto concat = [&](size_t from, size_t to) {
    Ids ids;
    for (size_t i = from; i < to; ++i)
      ids.insert(ids.end(), (*gs)[i].fields.begin(), (*gs)[i].fields.end());
    return ids;
  };
  if (gs->size() == 1 || total <= 6) {
    const std::string name = gs->size() == 1 ? (*gs)[0].name : "Dimensions & Shop Allowances";
    return std::vector<Step>{{name, concat(0, gs->size())}};
  }
  size_t best = 1, count = 0;
  double bestGap = -1;
  for (size_t b = 1; b < gs->size(); ++b) {
    count += (*gs)[b - 1].fields.size();
    const double gap = std::fabs(static_cast<double>(total) / 2 - static_cast<double>(count));
    if (bestGap < 0 || gap < bestGap) {
      bestGap = gap;
      best = b;
    }
  }
  return std::vector<Step>{{"Primary Dimensions & Geometry", concat(0, best)},
                           {"Allowances, Seams & Cut Settings", concat(best, gs->size())}};
}

std::optional<std::string> mismatch(std::string_view key, std::string_view mode, const Ids& fieldIds) {
  const PageInfo* page = pageOf(key);
  const std::string name = page ? page->name : std::string(key);
  auto gs = groups(key, mode, fieldIds);
  if (!gs) return name + " has no input task defined";
  Ids declared;
  for (const auto& g : *gs)
    declared.insert(declared.end(), g.fields.begin(), g.fields.end());
  Ids a = declared, b = fieldIds;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  if (a != b) return name + " input steps do not match its field definitions";
  return std::nullopt;
}

} // namespace pf::CVComponentFlow
