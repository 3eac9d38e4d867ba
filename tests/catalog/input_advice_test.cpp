// What the page is told about the values a result rests on: which example values stand in for empty fields,
// which field an error is about (and the example values it used), and which typed lengths are far outside
// the fitting's usual sizes.
#include "catalog/compute.hpp"
#include "catalog/input_advice.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pf {
namespace {

// ASSERT macros cannot be used in a function that returns a value, so a missing field list is
// recorded with EXPECT and replaced by an empty one, which lets the test finish.
std::vector<Field> fieldsFor(const std::string& key, const CalcInput& in) {
  auto f = fieldsOf(key, in);
  EXPECT_TRUE(f.has_value());
  return f.value_or(std::vector<Field>{});
}

// Keeps the order of the examples, so the comparisons also check the order in which they are
// listed.
std::vector<std::string> ids(const std::vector<ExampleValue>& examples) {
  std::vector<std::string> out;
  for (const auto& e : examples)
    out.push_back(e.id);
  return out;
}

// A field counts as an example when its id has no entry in the values. The names in the line
// follow the order of the fields, and each value is written in the current unit.
TEST(InputAdvice, EmptyNumberFieldsAreExamplesAndTheirValuesCarryTheUnit) {
  const Values none;
  const CalcInput in{none, Unit::In, FabMode::Manual};
  const auto examples = exampleValues(fieldsFor("t1", in), in);
  EXPECT_EQ(ids(examples), (std::vector<std::string>{"t1_Cm", "t1_Cb", "t1_L", "t1_lap"}));
  EXPECT_EQ(exampleLine(examples), "Using example values for: Header Circumference (450.00 in), Branch "
                                   "Circumference (200.00 in), Branch Rise Length (50.00 in), Seam Lap "
                                   "Allowance (2.50 in)");

  // Fractions such as 12 3/8 count as typed values, so no example is left and the line is empty.
  const Values typed{{"t1_Cm", "12 3/8"}, {"t1_Cb", "10"}, {"t1_L", "6"}, {"t1_lap", "1/2"}};
  const CalcInput all{typed, Unit::In, FabMode::Manual};
  EXPECT_TRUE(exampleValues(fieldsFor("t1", all), all).empty());
  EXPECT_EQ(exampleLine({}), "");
}

// The case a fitter meets first: only the header typed, so the hidden branch example is larger than it.
TEST(InputAdvice, AnExampleAUnitSwitchWroteDownIsStillAnExample) {
  // 1270 is the example rise of 50 in written out in millimetres. The id list passed as the last
  // argument marks it as still an example, while t1_Cm, which is not on the list, counts as typed.
  const Values vals{{"t1_L", "1270"}, {"t1_Cm", "500"}};
  const CalcInput in{vals, Unit::Mm, FabMode::Manual};
  const auto examples = exampleValues(fieldsFor("t1", in), in, {"t1_L"});
  EXPECT_EQ(ids(examples), (std::vector<std::string>{"t1_Cb", "t1_L", "t1_lap"}));
  EXPECT_EQ(examples[1].value, "1270.0 mm");
  // Far beyond the 12 m limit, this would be warned about if it had been typed; the id list
  // exempts it.
  const Values huge{{"t1_L", "99999999"}};
  const CalcInput far{huge, Unit::Mm, FabMode::Manual};
  EXPECT_TRUE(rangeWarnings("tee", fieldsFor("t1", far), far, {"t1_L"}).empty());
}

// The example text mentions only examples among the error's own fields. In the zero rise case the
// circumferences are examples too, but the error concerns t1_L alone, so the text stays empty. A
// field holding a blank is not the same as an absent one: it is refused as incomplete instead of
// falling back to its example.
TEST(InputAdvice, AnErrorNamesItsFieldAndTheExampleValueItUsed) {
  struct Case {
    std::string name;
    Values vals;
    std::string title;
    std::vector<std::string> fields;
    std::string exampleText;
  };
  const std::vector<Case> cases{
      {"branch example over a typed header",
       {{"t1_Cm", "12 3/8"}},
       "Branch larger than main",
       {"t1_Cb", "t1_Cm"},
       "This used the example value 200.00 in for Branch Circumference."},
      {"both typed", {{"t1_Cm", "100"}, {"t1_Cb", "120"}}, "Branch larger than main", {"t1_Cb", "t1_Cm"}, ""},
      {"zero rise", {{"t1_L", "0"}}, "Invalid branch tee length", {"t1_L"}, ""},
      {"lap against the example branch",
       {{"t1_lap", "60"}},
       "Invalid girth seam lap",
       {"t1_lap", "t1_Cb"},
       "This used the example value 200.00 in for Branch Circumference."},
      {"unreadable text", {{"t1_L", "1-2"}}, "Parameters are incomplete", {"t1_L"}, ""},
      {"blank text", {{"t1_Cb", " "}}, "Parameters are incomplete", {"t1_Cb"}, ""},
  };
  for (const auto& c : cases) {
    const CalcInput in{c.vals, Unit::In, FabMode::Manual};
    const Result r = calcOutput("t1", in);
    ASSERT_TRUE(r.err) << c.name;
    EXPECT_EQ(r.err->title, c.title) << c.name;
    EXPECT_EQ(r.err->fields, c.fields) << c.name;
    // The examples are worked out from the same input as the refused result, so the text can only
    // name values that this calculation used.
    EXPECT_EQ(errorExampleText(*r.err, exampleValues(fieldsFor("t1", in), in)), c.exampleText) << c.name;
  }
}

// An error about a relation names every field that takes part, starting with the one that was
// typed in these cases. The eccentric tee runs under the key t1 but has its own t1e_ fields, so
// its offset error must point at those.
TEST(InputAdvice, TheOtherTeesPointAtTheirFields) {
  struct Case {
    std::string key;
    Values vals;
    std::vector<std::string> fields;
  };
  const std::vector<Case> cases{
      {"t2", {{"t2_Cb", "500"}}, {"t2_Cb", "t2_Cm"}},
      {"t2", {{"t2_d", "0"}}, {"t2_d"}},
      {"t2", {{"t2_L", "-1"}}, {"t2_L"}},
      {"t3", {{"t3_H", "0"}}, {"t3_H"}},
      {"t3", {{"t3_margin", "-1"}}, {"t3_margin"}},
      {"t1", {{"t1_mode", "ecc"}, {"t1e_e", "9999"}}, {"t1e_e", "t1e_Cm", "t1e_Cb"}},
  };
  for (const auto& c : cases) {
    const Result r = calcOutput(c.key, CalcInput{c.vals, Unit::Mm, FabMode::Manual});
    ASSERT_TRUE(r.err) << c.key << " " << c.vals.begin()->first;
    EXPECT_EQ(r.err->fields, c.fields) << c.key << " " << r.err->title;
  }
}

// The limit is held in millimetres and applied to both units. 400 in is 10160 mm and passes, 12000
// mm passes as the edge itself, and 12001 mm is the first whole number warned about.
TEST(InputAdvice, FarOutsideTheUsualSizeIsWarnedAndStillComputed) {
  struct Case {
    std::string name;
    Unit unit;
    Values vals;
    std::vector<std::string> warned;
  };
  const std::vector<Case> cases{
      {"extra digits in inches", Unit::In, {{"t1_L", "99999"}}, {"t1_L"}},
      {"a long but real rise", Unit::In, {{"t1_L", "400"}}, {}},
      {"12 m in mm is the edge", Unit::Mm, {{"t1_L", "12000"}}, {}},
      {"just past it", Unit::Mm, {{"t1_L", "12001"}}, {"t1_L"}},
      {"examples are never warned", Unit::In, {}, {}},
  };
  for (const auto& c : cases) {
    const CalcInput in{c.vals, c.unit, FabMode::Manual};
    std::vector<std::string> warned;
    for (const auto& w : rangeWarnings("tee", fieldsFor("t1", in), in))
      warned.push_back(w.id);
    EXPECT_EQ(warned, c.warned) << c.name;
  }
  const Values huge{{"t1_L", "99999"}};
  const CalcInput in{huge, Unit::In, FabMode::Manual};
  EXPECT_FALSE(calcOutput("t1", in).err) << "a warning never refuses the drawing";
  const auto w = rangeWarnings("tee", fieldsFor("t1", in), in);
  ASSERT_EQ(w.size(), 1u);
  // The limit is converted for the sentence: 12000 / 25.4 = 472.4, shown as about 472 in.
  EXPECT_EQ(w[0].text,
            "Branch Rise Length of 99999.00 in is far beyond the usual size of this fitting (up to "
            "about 472 in); the drawing is made, but check the number of digits.");
  EXPECT_GT(usualMaxMm("head"), usualMaxMm("tee")) << "vessel heads wrap tanks far larger than pipe tees";
}

} // namespace
} // namespace pf
