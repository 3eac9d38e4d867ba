/*
 * Checks how a calculation result, the values behind it and the user's request become the input of
 * a printed work order. A result without usable output must stop with a sentence for the user.
 * Otherwise the rows, callouts and request details are carried over, and the numeric inputs are
 * turned into text with their units. The row texts are then built from that input, so the tests
 * see what the sheet would print, in millimetres and in inches.
 */
#include "base/error.hpp"
#include "documents/work_order_source.hpp"
#include "documents/work_order_text.hpp"

#include <gtest/gtest.h>

using namespace pf;
using namespace pf::documents;

namespace {

DrawingSvg anyDrawing() {
  // The stroke width is ignored, because these tests never render the drawing.
  return [](double) { return std::string("<svg viewBox=\"0 0 1 1\"/>"); };
}

std::string messageOf(const Result& r, const CalcInput& in) {
  try {
    workOrderInputOf(r, in, {}, {}, anyDrawing());
  } catch (const UserError& e) {
    return e.what();
  }
  // Reached only when nothing was thrown; an empty text matches none of the expected messages.
  return "";
}

} // namespace

TEST(WorkOrderSource, FailedOrPendingResultsFailWithTheirMessage) {
  Values vals;
  CalcInput in{vals, Unit::In, FabMode::Manual};
  // The user sees the second text of the error, not its title. If that is empty, or the result is
  // only pending with a note, a general sentence takes its place.
  EXPECT_EQ(messageOf(E("Header too small", "Header circumference must exceed the branch."), in),
            "Header circumference must exceed the branch.");
  EXPECT_EQ(messageOf(E("Broken", ""), in), "Can't calculate");
  Result pending;
  pending.note = Message{"Solve", "Enter three values"};
  EXPECT_EQ(messageOf(pending, in), "Can't calculate");
}

TEST(WorkOrderSource, CarriesRowsUnitsAndNumericInputs) {
  // Values arrive as text or as numbers. The branch circumference isn't among them, so its row has
  // to show the field's own 80.25.
  Values vals{{"t1_Cm", Json("47.5")}, {"t1_n", Json(16)}};
  CalcInput in{vals, Unit::Mm, FabMode::Manual};
  Result r;
  r.key = {{"Cut width", "", "1207.6", true, std::nullopt},
           {"Division count", "", "16", false, NU},
           {"Tee angle", "", "90.0", false, DEG}};
  r.list = {{"Station 1", "crown", "12.5", std::nullopt},
            {"Station 2", "", "13.0", std::string("22.5\u00b0")}};
  std::vector<Field> fields = {{"t1_Cm", "Header circumference", "", Json(120), ""},
                               {"t1_n", "Divisions", "", Json(12), ""},
                               {"t1_Cb", "Branch circumference", "", Json(80.25), ""},
                               {"t1_mode", "Seam", "", Json("side"), ""},
                               {"t1_tag", "Tag", "", Json("A"), "txt"}};
  fields[1].measure = Measure::Count;
  // A field with choices and a field of type "txt" are not numeric inputs, so neither Seam nor Tag
  // may appear in the parameters.
  fields[3].choices = {"side", "top"};
  WorkOrderRequest req{"90\u00b0 Tee", "Equal", "CV-261230-004", "Bay 2", fields, {2026, 12, 30, 9, 5}};
  WorkOrderInput w = workOrderInputOf(r, in, req, {{1, "Cut width 1207.6"}}, anyDrawing());
  EXPECT_EQ(w.unit, "mm");
  EXPECT_EQ(w.no, "CV-261230-004");
  EXPECT_EQ(w.parameters,
            (std::vector<std::pair<std::string, std::string>>{{"Header circumference", "47.5 mm"},
                                                              {"Divisions", "16"},
                                                              {"Branch circumference", "80.25 mm"}}));
  ASSERT_EQ(w.key.size(), 3u);
  // The index counts from 0 while the printed number counts from 1. The reference comes from
  // callout 1, whose text starts with this row's name.
  EXPECT_EQ(keyRowText(0, w.key[0], w.dims, w.unit, w.formatNumber),
            (RowText{"1. Cut width  Ref \u2460", "1207.6 mm"}));
  EXPECT_EQ(keyRowText(1, w.key[1], w.dims, w.unit, w.formatNumber), (RowText{"2. Division count", "16"}));
  EXPECT_EQ(keyRowText(2, w.key[2], w.dims, w.unit, w.formatNumber), (RowText{"3. Tee angle", "90.0\u00b0"}));
  EXPECT_EQ(listRowText(1, w.list[1], w.unit), (RowText{"2. Station 2", "13.0 mm  22.5\u00b0"}));
  EXPECT_EQ(listRowText(0, w.list[0], w.unit), (RowText{"1. Station 1 (crown)", "12.5 mm"}));
  EXPECT_EQ(w.formatNumber(12.345), "12.3"); // millimetres print one decimal
  EXPECT_TRUE(w.geometry);
  EXPECT_FALSE(w.auxGeometry);
}

// In inches the sheet shows what the page shows: units on every input and the fractions beside the values.
TEST(WorkOrderSource, InchesCarryUnitsAndFractions) {
  // Entered as a mixed fraction, this must print as the decimal 37.75 with the fraction in
  // brackets. The whole number 6 gets no brackets.
  Values vals{{"t1_Cm", Json("37 3/4")}};
  CalcInput in{vals, Unit::In, FabMode::Manual};
  Result r;
  r.key = {{"Cut width", "", "7.500", true, std::nullopt}, {"Tee angle", "", "90.0", false, DEG}};
  std::vector<Field> fields = {{"t1_Cm", "Header circumference", "", Json(120), ""},
                               {"t1_a", "Angle", "", Json(45), ""},
                               {"t1_L", "Rise", "", Json(6), ""}};
  fields[1].measure = Measure::Angle;
  WorkOrderRequest req{"90\u00b0 Tee", "", "CV-261230-004", "", fields, {2026, 12, 30, 9, 5}};
  req.make = {3, "Aluminum", ""};
  WorkOrderInput w = workOrderInputOf(r, in, req, {}, anyDrawing());
  EXPECT_EQ(w.parameters,
            (std::vector<std::pair<std::string, std::string>>{
                {"Header circumference", "37.75 in (37-3/4\")"}, {"Angle", "45\u00b0"}, {"Rise", "6 in"}}));
  // The fraction is kept beside the value: 7.500 stays as it is and 7-1/2" goes into its own
  // field.
  EXPECT_EQ(w.key[0].frac, "7-1/2\"");
  EXPECT_EQ(w.key[1].frac, "") << "degrees take no fraction";
  EXPECT_EQ(w.make.quantity, 3);
  EXPECT_EQ(w.make.material, "Aluminum");
}
