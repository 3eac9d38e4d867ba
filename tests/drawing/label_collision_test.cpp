// Every text of every figure stands clear: no two text boxes meet and no text box crosses a cut line, on
// the page (the drawing's SVG read back with libxml2) and in the work order's drawing (the export geometry
// the PDF is drawn from), for every fitting, mode and view, in millimetres and inches.
#include "base/units.hpp"
#include "catalog/compute.hpp"
#include "catalog/pages.hpp"
#include "drawing/render_figure.hpp"
#include "drawing/text_box.hpp"
#include "geometry/primitives.hpp"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cmath>
#include <memory>
#include <regex>
#include <sstream>

using namespace pf;
using namespace pf::drawing;

namespace {

struct Case {
  std::string name;
  std::string key;
  Values vals;
};

// Each type's defaults in every mode, every choice of its view fields, and the counts that change a
// figure's layout (parts, sheets, a dense elbow).
std::vector<Case> cases() {
  std::vector<Case> out;
  for (const auto& page : PAGES)
    for (const auto& mode : modeIds(page)) {
      Values vals;
      if (!mode.empty()) vals[page.key + "_mode"] = mode;
      const std::string name = page.key + (mode.empty() ? "" : "_" + mode);
      out.push_back({name, page.key, vals});
      auto fields = fieldsOf(page.key, CalcInput{vals, Unit::Mm, FabMode::Manual});
      if (!fields) continue;
      for (const auto& f : *fields) {
        if (!f.isChoice() || !f.id.ends_with("_view")) continue;
        for (const auto& choice : f.options()) {
          Values v = vals;
          v[f.id] = choice;
          out.push_back({name + " " + choice, page.key, v});
        }
      }
    }
  const std::vector<Case> more{{"r1_obl_4", "r1", {{"r1_mode", "obl"}, {"r1_parts", "4"}}},
                               {"r2_3", "r2", {{"r2_parts", "3"}}},
                               {"r3_2", "r3", {{"r3_sheets", "2"}}},
                               {"r7_pole", "r7", {{"r7_cap", "0"}, {"r7_pick", "5"}}},
                               {"s2_8", "s2", {{"s2_parts", "8"}}},
                               {"e1_set", "e1", {{"e1_view", "Full set"}, {"e1_12_f", "0.6"}}},
                               {"t1_24", "t1", {{"t1_n", "24"}}},
                               {"v6", "v6", {{"v6_l2", "30"}}},
                               {"v7", "v7", {{"v7_A", "4"}, {"v7_B", "5"}, {"v7_E", "40"}}}};
  out.insert(out.end(), more.begin(), more.end());
  return out;
}

struct Seg {
  P2 a, b;
};

struct Found {
  std::string text;
  TextBox box;
};

struct Lines {
  std::vector<Seg> cut, mark;
};

// Every pair of boxes that meet, every box that crosses a cut line and every box that crosses a dimension
// line or a leader, as messages.
std::vector<std::string> collisions(const std::vector<Found>& texts, const Lines& lines) {
  std::vector<std::string> bad;
  for (size_t i = 0; i < texts.size(); ++i) {
    for (size_t j = i + 1; j < texts.size(); ++j)
      if (overlaps(texts[i].box, texts[j].box))
        bad.push_back("\"" + texts[i].text + "\" overlaps \"" + texts[j].text + "\"");
    for (const auto& [segs, what] : {std::pair{&lines.cut, "a cut line"}, {&lines.mark, "a dimension line"}})
      for (const auto& s : *segs)
        if (crosses(texts[i].box, s.a, s.b)) {
          bad.push_back("\"" + texts[i].text + "\" crosses " + what);
          break;
        }
  }
  return bad;
}

std::vector<Seg> layerSegments(const geo::SheetGeometry& g, const std::string& layer) {
  std::vector<Seg> out;
  for (const auto& e : g.entities()) {
    if (e.layer != layer) continue;
    for (const auto& s : geo::segments(e)) {
      const int n = s.isArc() ? 24 : 1;
      for (int k = 0; k < n; ++k) {
        geo::Point p = geo::along(s, static_cast<double>(k) / n),
                   q = geo::along(s, static_cast<double>(k + 1) / n);
        out.push_back({{p.x, p.y}, {q.x, q.y}});
      }
    }
  }
  return out;
}

// The work order's view: the export geometry's texts and its exact cut outline (millimetres, y up).
std::vector<std::string> exportCollisions(const geo::SheetGeometry& g) {
  std::vector<Found> texts;
  for (const auto& a : g.annotations())
    texts.push_back({a.text, textBoxOf(P2{a.x, a.y}, a.height, a.text, a.angle, a.anchor)});
  return collisions(texts, {layerSegments(g, "CUT"), layerSegments(g, "MARK")});
}

double attrNum(xmlNode* n, const char* name, double fallback = 0) {
  xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
  if (!v) return fallback;
  double d = std::strtod(reinterpret_cast<const char*>(v), nullptr);
  xmlFree(v);
  return d;
}

std::string attrText(xmlNode* n, const char* name) {
  xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
  if (!v) return "";
  std::string s(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return s;
}

struct Turn {
  double deg = 0, cx = 0, cy = 0;
};

TextBox turned(TextBox b, const Turn& t) {
  const double a = t.deg * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
  const double dx = b.c.x - t.cx, dy = b.c.y - t.cy;
  b.c = {t.cx + dx * c - dy * s, t.cy + dx * s + dy * c};
  b.cs = c;
  b.sn = s;
  return b;
}

// The page's view: each shown text (a callout's disc as a box of its own) as the browser lays it out.
void svgTexts(xmlNode* n, Turn turn, std::vector<Found>& out) {
  for (; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    const std::string name = reinterpret_cast<const char*>(n->name);
    Turn t = turn;
    if (name == "g") {
      static const std::regex ROT(R"(rotate\(([-0-9.e]+) ([-0-9.e]+) ([-0-9.e]+)\))");
      std::smatch m;
      const std::string tr = attrText(n, "transform");
      if (std::regex_search(tr, m, ROT)) t = {std::stod(m[1]), std::stod(m[2]), std::stod(m[3])};
    } else if (name == "text" && attrText(n, "fill") != "white") {
      xmlChar* c = xmlNodeGetContent(n);
      std::string s(reinterpret_cast<const char*>(c));
      xmlFree(c);
      TextBox b = textBoxOf({attrNum(n, "x"), attrNum(n, "y")}, attrNum(n, "font-size"), s, 0,
                            attrText(n, "text-anchor"));
      out.push_back({s, turned(b, t)});
    } else if (name == "circle" && attrText(n, "stroke") == "var(--panel)") {
      const double r = attrNum(n, "r");
      out.push_back({"callout disc", turned(TextBox{{attrNum(n, "cx"), attrNum(n, "cy")}, r, r}, t)});
    }
    svgTexts(n->children, t, out);
  }
}

std::vector<std::string> screenCollisions(const Drawing& d) {
  std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(
      xmlReadMemory(d.svg.data(), static_cast<int>(d.svg.size()), "figure.svg", "UTF-8", XML_PARSE_NONET),
      xmlFreeDoc);
  if (!doc) return {"the SVG does not parse"};
  std::vector<Found> texts;
  svgTexts(xmlDocGetRootElement(doc.get()), {}, texts);
  // The primitives are true size; the screen draws a stretched figure's heights scaled up.
  double K = 1;
  std::smatch m;
  static const std::regex UP(R"(up ([0-9.]+)x)");
  if (std::regex_search(d.scaledNote, m, UP)) K = std::stod(m[1]);
  Lines lines;
  for (const auto& p : d.prims) {
    if (p.layer != LayerKey::Cut && p.layer != LayerKey::Mark) continue;
    auto& segs = p.layer == LayerKey::Cut ? lines.cut : lines.mark;
    auto at = [&](size_t i) { return P2{p.points[i].x, p.points[i].y * K}; };
    for (size_t i = 0; i + 1 < p.points.size(); ++i)
      segs.push_back({at(i), at(i + 1)});
    if (p.closed && p.points.size() > 2) segs.push_back({at(p.points.size() - 1), at(0)});
  }
  return collisions(texts, lines);
}

std::string joined(const std::vector<std::string>& v) {
  std::ostringstream s;
  for (const auto& x : v)
    s << "\n  " << x;
  return s.str();
}

} // namespace

TEST(LabelCollisions, NoTextMeetsAnotherOrACutLineOnThePageOrInTheWorkOrder) {
  for (const auto& c : cases())
    for (int unit : {UNIT_MM, UNIT_IN}) {
      const Result r = computeWithFigures(c.key, CalcInput{c.vals, unitAt(unit), FabMode::Manual});
      // Nothing is drawn for values that do not compute in a unit (or wait for a value).
      if (!r.ok()) continue;
      for (bool second : {false, true}) {
        const FigureHook& hook = second ? r.fig2 : r.fig;
        if (!hook) continue;
        const std::string what = c.name + (unit == UNIT_MM ? " mm" : " in") + (second ? " second" : "");
        const Drawing page = hook({0, -0.62, 0.3, false, "g1"});
        if (page.svg.empty()) continue;
        EXPECT_EQ(joined(screenCollisions(page)), "") << what << " on the page";
        const auto g = figGeo(r, unit, second);
        ASSERT_TRUE(g) << what;
        EXPECT_EQ(joined(exportCollisions(g->geometry)), "") << what << " in the work order";
      }
    }
}

// The 90° tee's flat pattern as it was handed out before: "Cut width 205.00" struck through by its own
// dimension line, "Pitch 16.667" by its extension marks, the callout "5 7.462" over station "3" and "6 2.50"
// over the top-left station number.
TEST(LabelCollisions, TheTeesDimensionTextsClearTheirLinesAndTheStationNumbers) {
  const Result r = computeWithFigures("t1", CalcInput{{}, Unit::Mm, FabMode::Manual});
  ASSERT_TRUE(r.ok());
  const Drawing d = r.fig({0, -0.62, 0.3, true, "g1"});
  auto box = [&](const std::string& text) {
    for (const auto& a : d.annotations)
      if (a.text.starts_with(text)) return textBoxOf(a);
    std::string all;
    for (const auto& a : d.annotations)
      all += " |" + a.text;
    ADD_FAILURE() << "no text " << text << " among" << all;
    return TextBox{};
  };
  auto crossesMark = [&](const TextBox& b) {
    for (const auto& p : d.prims) {
      if (p.layer != LayerKey::Mark) continue;
      for (size_t i = 0; i + 1 < p.points.size(); ++i)
        if (crosses(b, p.points[i], p.points[i + 1])) return true;
    }
    return false;
  };
  for (const char* dim : {"[1] Cut width ", "[2] Pitch ", "[5] ", "[6] "})
    EXPECT_FALSE(crossesMark(box(dim))) << dim;
  std::vector<TextBox> stations;
  for (const auto& a : d.annotations)
    if (a.text.find_first_not_of("0123456789") == std::string::npos) stations.push_back(textBoxOf(a));
  ASSERT_FALSE(stations.empty());
  for (const char* callout : {"[5] ", "[6] "})
    for (const auto& s : stations)
      EXPECT_FALSE(overlaps(box(callout), s)) << callout;
}
