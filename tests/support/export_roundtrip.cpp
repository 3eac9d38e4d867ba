/*
 * Exports a sheet in its profile and unit variants and checks that other readers get the same
 * drawing back. expectExportsRoundTrip writes the files, has them read in two batches, and passes
 * each report to the DXF or SVG check. Both checks work out their expectations from the sheet
 * itself, filtered by the same profile, and compare counts per layer, bounds and texts. DXF files
 * also go through the project's own reader, so a fault that writer and reader share can still show
 * up in the outside report. Lengths are compared in millimetres.
 */
#include "support/export_roundtrip.hpp"

#include "geometry/dxf_profile.hpp"
#include "geometry/dxf_reader.hpp"
#include "geometry/dxf_writer.hpp"
#include "geometry/primitives.hpp"
#include "geometry/svg_writer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace pf::test {
namespace {

constexpr double MM_PER_INCH = 25.4;
// The SVG reports are matched to this list by index, so one SVG has to be written per profile and
// in this order.
const std::vector<std::string> PROFILES{"manual", "auto"};
const std::vector<std::string> DXF_UNITS{"mm", "in"};

// A text as a one-line file value shows it: runs of line breaks are one blank.
std::string oneLine(const std::string& text, bool otherControlsToBlank) {
  std::string out;
  bool inBreak = false;
  for (char c : text) {
    // A run counts as one break: "a\r\nb" and "a\n\nb" both become "a b".
    if (c == '\r' || c == '\n') {
      if (!inBreak) out += ' ';
      inBreak = true;
      continue;
    }
    inBreak = false;
    // The cast matters where char is signed: bytes of 0x80 and above would be negative and so
    // count as control characters. Tabs are kept, and unlike line breaks, control characters are
    // not merged into one blank.
    out += otherControlsToBlank && static_cast<unsigned char>(c) < 0x20 && c != '\t' ? ' ' : c;
  }
  return out;
}

std::vector<geo::Entity> kept(const geo::SheetGeometry& sheet, const std::string& profile) {
  return geo::DXFProfile(profile).filter(sheet.entities());
}

std::vector<std::string> textsOf(const geo::SheetGeometry& sheet, const std::string& profile, bool svg) {
  std::vector<std::string> out;
  // An empty list here makes the callers expect no TEXT layer at all.
  if (!geo::DXFProfile(profile).includeText()) return out;
  for (const auto& a : sheet.annotations())
    out.push_back(oneLine(a.text, svg));
  return out;
}

// Every segment of an entity is one DXF entity (a circle is two half arcs).
std::map<std::string, int> segmentCounts(const std::vector<geo::Entity>& entities) {
  std::map<std::string, int> counts;
  for (const auto& e : entities)
    counts[e.layer] += static_cast<int>(geo::segments(e).size());
  return counts;
}

// Counts whole entities. That suits the SVG, which has one element per entity, and the entities
// read back from a DXF, which were already split into segments when written.
std::map<std::string, int> entityCounts(const std::vector<geo::Entity>& entities) {
  std::map<std::string, int> counts;
  for (const auto& e : entities)
    counts[e.layer] += 1;
  return counts;
}

std::vector<geo::Entity> onLayer(const std::vector<geo::Entity>& entities, const std::string& layer) {
  std::vector<geo::Entity> out;
  for (const auto& e : entities) {
    if (e.layer == layer) out.push_back(e);
  }
  return out;
}

void expectBoxNear(const geo::Bounds& got, const geo::Bounds& want, double tol, const char* what) {
  EXPECT_NEAR(got.minX, want.minX, tol) << what;
  EXPECT_NEAR(got.minY, want.minY, tol) << what;
  EXPECT_NEAR(got.maxX, want.maxX, tol) << what;
  EXPECT_NEAR(got.maxY, want.maxY, tol) << what;
}

// Width and height are checked independently, and a dimension the caller did not give is not
// checked.
void expectCutSize(double width, double height, const ExportExpectation& expect, const char* what) {
  if (expect.cutWidthMm) {
    EXPECT_NEAR(width, *expect.cutWidthMm, expect.tolMm) << what << ": CUT width";
  }
  if (expect.cutHeightMm) {
    EXPECT_NEAR(height, *expect.cutHeightMm, expect.tolMm) << what << ": CUT height";
  }
}

void expectLinesEndWithCrLf(const std::string& dxf) {
  ASSERT_GE(dxf.size(), 2u);
  EXPECT_EQ(dxf.substr(dxf.size() - 5), "EOF\r\n");
  for (std::size_t i = 0; i < dxf.size(); ++i) {
    if (dxf[i] == '\n') {
      // Stops at the first bare line feed, so a file with wrong line ends gives one message and
      // not one per line.
      ASSERT_TRUE(i > 0 && dxf[i - 1] == '\r') << "bare line feed at byte " << i;
    }
  }
}

} // namespace

void expectDxfMatchesSheet(const std::string& dxf, const DxfReport& seen, const geo::SheetGeometry& sheet,
                           const std::string& profile, const std::string& dxfUnit,
                           const ExportExpectation& expect) {
  const bool inches = dxfUnit == "in";
  const auto entities = kept(sheet, profile);
  const auto texts = textsOf(sheet, profile, false);
  const geo::Bounds box = geo::bounds(entities);

  for (unsigned char c : dxf) {
    if (!(c >= 0x20 && c <= 0x7E) && c != '\r' && c != '\n') {
      ADD_FAILURE() << "DXF holds a byte outside printable ASCII: " << int(c);
      break;
    }
  }
  expectLinesEndWithCrLf(dxf);

  // The project's own reader: same entities per layer, same bounds in millimetres, same texts.
  geo::DxfDocument doc;
  try {
    doc = geo::parseDxfR12(geo::decodeDxfBytes(dxf));
  } catch (const std::exception& e) {
    ADD_FAILURE() << "own reader refused the DXF: " << e.what();
    // Without a parsed document the comparisons below would only repeat the same failure.
    return;
  }
  EXPECT_TRUE(doc.unitsDeclared);
  EXPECT_EQ(entityCounts(doc.entities), segmentCounts(entities)) << "own reader: entities per layer";
  expectBoxNear(geo::bounds(doc.entities), box, 1e-6, "own reader: bounds");
  std::vector<std::string> readTexts;
  for (const auto& a : doc.annotations)
    readTexts.push_back(a.text);
  EXPECT_EQ(readTexts, texts) << "own reader: texts";
  // The size check looks at the CUT layer alone, since marks or other layers may reach beyond the
  // cut outline.
  const geo::Bounds ownCut = geo::bounds(onLayer(doc.entities, "CUT"));
  expectCutSize(ownCut.width, ownCut.height, expect, "own reader");

  // ezdxf: opens it, its audit finds nothing, same units, entities, extents and texts.
  ASSERT_TRUE(seen.ok) << "ezdxf refused the DXF: " << seen.error;
  EXPECT_TRUE(seen.asciiOnly);
  EXPECT_TRUE(seen.auditErrors.empty()) << "ezdxf audit: " << ::testing::PrintToString(seen.auditErrors);
  EXPECT_TRUE(seen.auditFixes.empty()) << "ezdxf audit fixes: " << ::testing::PrintToString(seen.auditFixes);
  EXPECT_EQ(seen.version, "AC1009");
  // The unit codes must agree with the unit asked for: 1 and 0 for inches, 4 and 1 for
  // millimetres.
  EXPECT_EQ(seen.insunits, inches ? 1 : 4);
  EXPECT_EQ(seen.measurement, inches ? 0 : 1);
  auto want = segmentCounts(entities);
  // This report counts texts as a layer, while the sheet holds them apart from its entities. The
  // key is added only when there are texts, because a TEXT entry of 0 would make the maps unequal.
  if (!texts.empty()) want["TEXT"] = static_cast<int>(texts.size());
  EXPECT_EQ(seen.counts, want) << "ezdxf: entities per layer";
  EXPECT_EQ(seen.texts, texts) << "ezdxf: texts as CAD shows them";
  // The report gives lengths in the file's unit, so they are scaled back to the sheet's
  // millimetres: 2 in the inch file is 50.8 mm.
  const double f = inches ? MM_PER_INCH : 1;
  if (!entities.empty()) {
    ASSERT_TRUE(seen.geometryExtents);
    const auto& g = *seen.geometryExtents;
    // Only the four corners are compared, so the last two fields can stay 0.
    expectBoxNear(geo::Bounds{g[0] * f, g[1] * f, g[2] * f, g[3] * f, 0, 0}, box, 1e-4,
                  "ezdxf: extents in mm");
  }
  if (!expect.cutArcRadiiMm.empty()) {
    const auto it = seen.radii.find("CUT:ARC");
    const std::vector<double> got = it == seen.radii.end() ? std::vector<double>{} : it->second;
    EXPECT_FALSE(got.empty()) << "ezdxf: no ARC on the CUT layer";
    const auto near = [&](double a, double b) { return std::abs(a - b) <= expect.tolMm; };
    // Checked in both directions: no arc may have an unexpected radius, and no expected radius may
    // be missing. How often a radius occurs is not compared.
    for (double r : got)
      EXPECT_TRUE(std::any_of(expect.cutArcRadiiMm.begin(), expect.cutArcRadiiMm.end(),
                              [&](double radius) { return near(r * f, radius); }))
          << "ezdxf: CUT arc of radius " << r * f << " mm";
    for (double radius : expect.cutArcRadiiMm)
      EXPECT_TRUE(std::any_of(got.begin(), got.end(), [&](double r) { return near(r * f, radius); }))
          << "ezdxf: no CUT arc of radius " << radius << " mm";
  }
  // A missing CUT layer is an error only if the caller expects a cut size, since some sheets may
  // have nothing to cut.
  if (auto it = seen.extents.find("CUT"); it != seen.extents.end()) {
    const auto& c = it->second;
    expectCutSize((c[2] - c[0]) * f, (c[3] - c[1]) * f, expect, "ezdxf");
  } else if (expect.cutWidthMm || expect.cutHeightMm) {
    ADD_FAILURE() << "ezdxf: no CUT layer";
  }
}

void expectSvgMatchesSheet(const SvgReport& seen, const geo::SheetGeometry& sheet,
                           const std::string& profile) {
  ASSERT_TRUE(seen.ok) << "the XML parser refused the SVG: " << seen.error;
  EXPECT_EQ(seen.root, "{http://www.w3.org/2000/svg}svg");
  EXPECT_EQ(seen.title, "SheetGeometry mm 1:1");
  const auto entities = kept(sheet, profile);
  const auto texts = textsOf(sheet, profile, true);
  const geo::Bounds b = geo::bounds(entities);
  ASSERT_EQ(seen.viewBox.size(), 4u);
  const auto& vb = seen.viewBox;
  constexpr double eps = 1e-7; // the writer's 8 decimals
  if (texts.empty()) {
    // The view box leaves a margin of 1 mm on each side, so a drawing 100 wide gets a box 102 wide
    // that starts 1 before its left edge.
    EXPECT_NEAR(vb[0], b.minX - 1, eps);
    EXPECT_NEAR(vb[1], b.minY - 1, eps);
    EXPECT_NEAR(vb[2], b.width + 2, eps);
    EXPECT_NEAR(vb[3], b.height + 2, eps);
  } else {
    // Texts widen the box by their estimated extent; the geometry and its margin stay inside it.
    EXPECT_LE(vb[0], b.minX - 1 + eps);
    EXPECT_LE(vb[1], b.minY - 1 + eps);
    EXPECT_GE(vb[0] + vb[2], b.maxX + 1 - eps);
    EXPECT_GE(vb[1] + vb[3], b.maxY + 1 - eps);
  }
  // Width and height must repeat the view box numbers with the unit "mm", which is what makes the
  // drawing appear at scale 1:1.
  EXPECT_EQ(seen.width, geo::svgCoord(vb[2]) + "mm");
  EXPECT_EQ(seen.height, geo::svgCoord(vb[3]) + "mm");
  auto want = entityCounts(entities);
  if (!texts.empty()) want["TEXT"] = static_cast<int>(texts.size());
  EXPECT_EQ(seen.layers, want) << "SVG: elements per layer";
  for (const auto& [layer, dash] : seen.dashes) {
    const bool solid = layer == "CUT" || layer == "MARK" || layer == "TEXT";
    // Fails both ways: when CUT, MARK or TEXT is dashed, and when another layer is drawn solid.
    EXPECT_EQ(dash.empty(), solid) << "SVG: dash pattern of " << layer;
  }
  EXPECT_EQ(seen.texts, texts) << "SVG: texts";
}

void expectExportsRoundTrip(const geo::SheetGeometry& sheet, const ExportExpectation& expect) {
  std::vector<std::string> dxfs, svgs;
  std::vector<std::pair<std::string, std::string>> variants;
  for (const auto& profile : PROFILES) {
    for (const auto& unit : DXF_UNITS) {
      geo::DxfWriterOptions o;
      o.dxfUnit = unit;
      dxfs.push_back(geo::sheetDxf(sheet, profile, o));
      // variants grows in step with dxfs, so that index i names the profile and unit of file i:
      // manual mm, manual in, auto mm, auto in.
      variants.emplace_back(profile, unit);
    }
    svgs.push_back(geo::sheetSvg(sheet, profile));
  }
  // All files are passed in a single call, and the loop relies on the reports coming back in the
  // order of the files.
  const auto dxfSeen = readDxfFiles(dxfs);
  for (std::size_t i = 0; i < dxfs.size(); ++i) {
    SCOPED_TRACE("DXF, " + variants[i].first + " profile, " + variants[i].second);
    expectDxfMatchesSheet(dxfs[i], dxfSeen[i], sheet, variants[i].first, variants[i].second, expect);
  }
  const auto svgSeen = readSvgFiles(svgs);
  for (std::size_t i = 0; i < svgs.size(); ++i) {
    SCOPED_TRACE("SVG, " + PROFILES[i] + " profile");
    expectSvgMatchesSheet(svgSeen[i], sheet, PROFILES[i]);
  }
}

} // namespace pf::test
