// The tee entries' results: reference rows, pieces, and the three corrected behaviours (largest trim with
// its station, a 48-point closed ellipse, a true lateral tip).
#include "base/js_number.hpp"
#include "catalog/compute.hpp"
#include "catalog/tee_figure.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace pf {
namespace {

Result run(const std::string& key, const Values& vals, int unit = 0) {
  CalcInput in{vals, unitAt(unit), FabMode::Manual};
  Result r = calcOutput(key, in);
  EXPECT_FALSE(r.err) << r.err->title << ": " << r.err->message;
  return r;
}

const KeyRow& row(const Result& r, const std::string& name) {
  for (const auto& k : r.key)
    if (k.name == name) return k;
  static const KeyRow none{"missing", "", "", false, {}};
  ADD_FAILURE() << "no key row " << name;
  return none;
}

TEST(TeeEntries, ConcentricDefaultsInInches) {
  Result r = run("t1", {});
  EXPECT_TRUE(r.solid);
  struct Row {
    std::string name, desc, value;
    bool hl;
  };
  const std::vector<Row> want{
      {"Branch tee length", "Measured from the lowest point (crotch)", "50.00", true},
      {"Stock height", "Tee length + max trim value", "57.462", true},
      {"Cut width", "Branch circumference + girth seam lap at both ends", "205.00", true},
      {"Max trim value", "Station 4 (crotch)", "7.462", false},
      {"Division pitch", "Branch circumference ÷ 12", "16.667", true},
      {"Run diameter / Branch diameter", "", "143.239 / 63.662", false},
  };
  ASSERT_EQ(r.key.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(r.key[i].name, want[i].name);
    EXPECT_EQ(r.key[i].desc, want[i].desc);
    EXPECT_EQ(r.key[i].value, want[i].value);
    EXPECT_EQ(r.key[i].hl, want[i].hl);
    EXPECT_FALSE(r.key[i].unit); // all lengths
  }
  ASSERT_EQ(r.list.size(), 4u);
  EXPECT_EQ(r.list[0].label, "Station 1 side (trim 0)");
  EXPECT_EQ(r.list[1].detail, "30.0° · Cutoff 1.945");
  EXPECT_EQ(r.list[3].label, "Station 4 crotch (front/back center)");
  EXPECT_EQ(r.list[3].value, "50.00");
  ASSERT_EQ(r.tables.size(), 2u);
  EXPECT_EQ(r.tables[0].title, "Cutoff and tee cut height");
  EXPECT_TRUE(r.tables[0].open);
  EXPECT_EQ(r.tables[0].head, (std::vector<std::string>{"Station", "Angle", "Cutoff", "Tee cut height"}));
  EXPECT_EQ(std::get<std::string>(r.tables[0].rows[2][1]), "60.0°");
  EXPECT_EQ(r.tables[1].title, "Layout Station Ordinates (Measured from Start Edge)");
  EXPECT_EQ(r.tables[1].rows.size(), 13u);
  EXPECT_EQ(std::get<std::string>(r.tables[1].rows[0][1]), "4"); // the pattern starts in the crotch
  ASSERT_EQ(r.cutPieces.size(), 1u);
  EXPECT_EQ(r.cutPieces[0].id, "branch");
  EXPECT_EQ(r.cutPieces[0].label, "Branch tee");
  EXPECT_EQ(r.cutGeo, r.cutPieces[0].geo);
  EXPECT_EQ(r.figData.kind(), "teePiece");
  EXPECT_EQ(r.figName, "Branch tee cutting · incl. trim values");
  EXPECT_FALSE(r.fig); // figures are attached by the drawing layer
  ASSERT_NE(r.figData.as<TeeFigure>(), nullptr);
  EXPECT_EQ(r.figData.as<MiterPlaneFigure>(), nullptr);
  EXPECT_EQ(r.figData.as<TeeFigure>()->pieceName, "Branch tee (cut piece)");
  EXPECT_NE(r.tip.find("(2.50)"), std::string::npos);
}

TEST(TeeEntries, UnitsChangeOnlyTheDecimals) {
  Result mm = run("t1", {}, 1);
  EXPECT_EQ(row(mm, "Stock height").value, "57.5");
  EXPECT_EQ(row(mm, "Branch tee length").value, "50.0");
  Result cm = run("t1", {}, 2);
  EXPECT_EQ(row(cm, "Stock height").value, "57.46");
}

TEST(TeeEntries, EccentricDefaults) {
  Result r = run("t1", {{"t1_mode", "ecc"}});
  EXPECT_EQ(row(r, "Offset").value, "129.398");
  EXPECT_EQ(row(r, "Max trim value").value, "17.762");
  EXPECT_EQ(row(r, "Max trim value").desc, "Station 9 (crotch)");
  EXPECT_EQ(row(r, "Division pitch").desc, "Branch circumference ÷ 16");
  ASSERT_EQ(r.list.size(), 9u);
  EXPECT_EQ(r.list[0].label, "Station 1 outside or top");
  EXPECT_EQ(r.list[4].label, "Station 5 side or seam");
  EXPECT_EQ(r.list[8].label, "Station 9 inside or crotch");
}

TEST(TeeEntries, MaxTrimIsTheLargestCutoffWithItsStation) {
  // Offset R - r (accepted by the checks): the branch axis meets the header axis, the last station's
  // cutoff is 0 and the largest is at station 5. Stock height = L + max trim - min trim must agree.
  const double Rr = (450 - 200) / (2 * 3.141592653589793);
  Values v{{"t1_mode", "ecc"}, {"t1e_Cm", "450"}, {"t1e_Cb", "200"}, {"t1e_e", jsNumber(Rr)}};
  Result r = run("t1", v);
  // The station is named as the cut list names it.
  EXPECT_EQ(row(r, "Max trim value").desc, "Station 5 (side or seam)");
  EXPECT_EQ(r.list[4].label, "Station 5 side or seam");
  EXPECT_EQ(row(r, "Max trim value").value, "7.462");
  EXPECT_EQ(row(r, "Stock height").value, "57.462");
  EXPECT_EQ(r.list[8].detail, "180.0° · Cutoff 0.00");
  EXPECT_EQ(r.list[4].value, "50.00"); // the lowest point is at the largest cutoff
}

TEST(TeeEntries, DivisionCountsOffsetsAndUnits) {
  // Expected texts recomputed apart from this code, in a short script written from the cutoff formulas
  // (concentric sqrt(R^2 - (r cos t)^2) - sqrt(R^2 - r^2), eccentric with F = R - (e + r)) and the display
  // rules (unit decimals, ties away from zero, one trailing zero dropped at 3 decimals). The mm and cm
  // pitches 7.25, 3.625 and 18.75 are exact ties.
  struct Row {
    Values vals;
    int unit;
    std::string stock, maxDesc, maxValue, pitch;
    size_t stations;
    std::string lastDetail, lastValue;
  };
  const std::vector<Row> rows{
      {{{"t1_n", "16"}},
       0,
       "57.462",
       "Station 5 (crotch)",
       "7.462",
       "12.50",
       5,
       "90.0° · Cutoff 7.462",
       "50.00"},
      {{{"t1_n", "24"}}, 1, "57.5", "Station 7 (crotch)", "7.5", "8.3", 7, "90.0° · Cutoff 7.5", "50.0"},
      {{{"t1_n", "24"}, {"t1_Cb", "450"}},
       1,
       "121.6",
       "Station 7 (crotch)",
       "71.6",
       "18.8",
       7,
       "90.0° · Cutoff 71.6",
       "50.0"},
      {{{"t1_mode", "ecc"}, {"t1e_n", "12"}},
       1,
       "67.8",
       "Station 7 (crotch)",
       "17.8",
       "7.3",
       7,
       "180.0° · Cutoff 17.8",
       "50.0"},
      {{{"t1_mode", "ecc"}, {"t1e_n", "24"}},
       2,
       "67.76",
       "Station 13 (crotch)",
       "17.76",
       "3.63",
       13,
       "180.0° · Cutoff 17.76",
       "50.00"},
      // Flush outer walls: the crotch cutoff is sqrt(R^2 - (R - 2r)^2).
      {{{"t1_mode", "ecc"}, {"t1e_e", "0"}},
       0,
       "161.979",
       "Station 9 (crotch)",
       "111.979",
       "5.438",
       9,
       "180.0° · Cutoff 111.979",
       "50.00"},
      // Branch axis 1 from the header axis (F < r): the cut curve reaches the header's full radius where
      // F + r cos t = 0, t = acos(-1 / r) = 94.14°, between stations 5 and 6; R - ref = 0.459 is above
      // station 5's 0.457, and every tee cut height is measured from that lowest point.
      {{{"t1_mode", "ecc"}, {"t1e_e", "225.39790654822113"}},
       0,
       "50.459",
       "At 94.1° between Station 5 and Station 6",
       "0.459",
       "5.438",
       9,
       "180.0° · Cutoff 0.115",
       "50.344"},
  };
  for (const auto& w : rows) {
    Result r = run("t1", w.vals, w.unit);
    EXPECT_EQ(row(r, "Stock height").value, w.stock) << w.maxDesc;
    EXPECT_EQ(row(r, "Max trim value").desc, w.maxDesc);
    EXPECT_EQ(row(r, "Max trim value").value, w.maxValue) << w.maxDesc;
    EXPECT_EQ(row(r, "Division pitch").value, w.pitch) << w.maxDesc;
    ASSERT_EQ(r.list.size(), w.stations);
    EXPECT_EQ(r.list.back().detail, w.lastDetail);
    EXPECT_EQ(r.list.back().value, w.lastValue);
  }
}

TEST(TeeEntries, LateralDefaultsAndTip) {
  Result r = run("t2", {});
  EXPECT_EQ(row(r, "Tee length setting").value, "83.601");
  EXPECT_EQ(row(r, "Throat cutoff").value, "83.601");
  EXPECT_EQ(row(r, "Throat cutoff").desc, "Station 9");
  EXPECT_EQ(row(r, "Tee angle (reference)").value, "37.3");
  EXPECT_EQ(row(r, "Tee angle (reference)").unit, DEG);
  EXPECT_EQ(row(r, "Division pitch").value, "12.50");
  EXPECT_EQ(r.cutPieces[0].label, "Lateral tee branch");
  EXPECT_EQ(r.list[0].label, "Station 1 outer or crown");
  EXPECT_EQ(r.list[4].label, "Station 5 at seam");
  EXPECT_EQ(r.list[8].label, "Station 9 inside or crotch");
  // The usage advice must agree with the angle formula atan2(OD, crown - crotch).
  EXPECT_NE(r.tip.find("0.577"), std::string::npos);
  EXPECT_EQ(r.tip.find("radius"), std::string::npos);
  EXPECT_EQ(r.tip.find("negative cutoff"), std::string::npos);
  const double d = 50;
  Result sixty = run("t2", {{"t2_sp", jsNumber(d / std::sqrt(3.0))}, {"t2_d", "50"}});
  EXPECT_EQ(row(sixty, "Tee angle (reference)").value, "60.0");
  Result fortyFive = run("t2", {{"t2_sp", "50"}});
  EXPECT_EQ(row(fortyFive, "Tee angle (reference)").value, "45.0");
  Result flat = run("t2", {{"t2_sp", "10"}, {"t2_cr", "10"}});
  EXPECT_NE(flat.tip.find("negative cutoff"), std::string::npos);
}

TEST(TeeEntries, LateralStockCoversNegativeSideCutoffs) {
  // Expected texts recomputed apart from this code from F(p) = 2T - (U + I sqrt(1 + (T/G)^2)), cutoff
  // F(p) - F(0), stock height L + max cutoff - min cutoff over the whole curve (sampled every 0.0009°) and
  // the unit's decimals.
  struct Row {
    Values vals;
    int unit;
    std::string stock, setting, angle, seamDetail, seamValue;
  };
  const std::vector<Row> rows{
      // A small angle: the curve dips to -4.636 at 83.1°, below every station (station 4's -4.383).
      {{{"t2_sp", "5"}}, 0, "61.003", "6.366", "84.3", "90.0° · Cutoff -4.316", "60.683"},
      {{{"t2_sp", "30"}, {"t2_cr", "30"}}, 1, "57.5", "0.0", "90.0", "90.0° · Cutoff -7.5", "57.5"},
      {{{"t2_sp", "100"}, {"t2_cr", "20"}}, 2, "151.86", "101.86", "32.0", "90.0° · Cutoff 36.85", "115.01"},
      {{{"t2_Cb", "450"}}, 0, "262.267", "188.102", "37.3", "90.0° · Cutoff -24.165", "262.267"},
  };
  for (const auto& w : rows) {
    Result r = run("t2", w.vals, w.unit);
    EXPECT_EQ(row(r, "Stock height").value, w.stock) << w.seamDetail;
    EXPECT_EQ(row(r, "Tee length setting").value, w.setting) << w.seamDetail;
    EXPECT_EQ(row(r, "Throat cutoff").value, w.setting) << w.seamDetail;
    EXPECT_EQ(row(r, "Tee angle (reference)").value, w.angle) << w.seamDetail;
    ASSERT_EQ(r.list.size(), 9u);
    EXPECT_EQ(r.list[4].detail, w.seamDetail);
    EXPECT_EQ(r.list[4].value, w.seamValue);
  }
}

TEST(TeeEntries, MiterBothViews) {
  Result pipe = run("t3", {});
  EXPECT_TRUE(pipe.solid);
  EXPECT_EQ(pipe.cutPieces[0].id, "pipe");
  EXPECT_EQ(pipe.figName, "Pipe miter cutting");
  EXPECT_EQ(row(pipe, "Plate size").value, "71.772 × 65.465");
  EXPECT_EQ(row(pipe, "Plate size").desc, "Margin around ellipse: 20.00");
  EXPECT_EQ(row(pipe, "Ellipse major axis").value, "31.772");
  EXPECT_EQ(row(pipe, "Longest").value, "69.00");
  EXPECT_EQ(row(pipe, "Average slant").unit, NU);
  ASSERT_EQ(pipe.list.size(), 7u);
  EXPECT_EQ(pipe.list[1].detail, "30° · original slant length 1.273");
  EXPECT_EQ(pipe.list[1].value, "51.273");
  EXPECT_EQ(std::get<std::string>(pipe.tables[0].rows[12][1]), "Miter 1");

  Result plane = run("t3", {{"t3_view", "Plane ellipse hole"}});
  EXPECT_FALSE(plane.solid);
  EXPECT_EQ(plane.figData.kind(), "miterPlane");
  EXPECT_NE(plane.figData.as<MiterPlaneFigure>(), nullptr);
  EXPECT_EQ(plane.figName, "Plane ellipse hole");
  ASSERT_EQ(plane.cutPieces.size(), 1u);
  EXPECT_EQ(plane.cutPieces[0].id, "plane");
  EXPECT_EQ(plane.cutPieces[0].label, "Flat plate with elliptical hole");
  ASSERT_EQ(plane.cutGeo.size(), 2u);
  EXPECT_EQ(plane.cutGeo[1].points.size(), 48u); // closed, first point not repeated
  EXPECT_NE(plane.cutGeo[1].points.front(), plane.cutGeo[1].points.back());
}

TEST(ResultJson, OneFormWithFlagsForFigures) {
  Result r = run("t1", {});
  Json j = toJson(r);
  EXPECT_EQ(j["solid"], true);
  EXPECT_EQ(j["key"][1]["value"], "57.462");
  EXPECT_FALSE(j["key"][0].contains("unit"));
  EXPECT_EQ(j["hasFig"], false);
  EXPECT_EQ(j["figKind"], "teePiece");
  EXPECT_EQ(j["cutPieces"][0]["id"], "branch");
  EXPECT_EQ(j["cutGeo"][0]["l"], "cut");
  EXPECT_EQ(j["cutGeo"][0]["c"], true);
  EXPECT_EQ(j["cutGeo"][0]["p"][0], Json::array({-2.5, 0.0}));
  EXPECT_EQ(j["tables"][1]["rows"][0][0], 1.0);
  Json t2 = toJson(run("t2", {}));
  EXPECT_EQ(t2["key"][6]["unit"], "°");
  Json err = toJson(E("Offset out of range", "Offset must be …"));
  EXPECT_EQ(err.dump(), R"({"err":{"title":"Offset out of range","message":"Offset must be …"}})");
}

} // namespace
} // namespace pf
