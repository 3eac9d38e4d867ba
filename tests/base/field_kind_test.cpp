// A field's shown kind, its unit hint and entry box follow what it declares it measures.
#include "base/field.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pf {
namespace {

// Builds a field in one expression for the case tables. The measure and the choices are set after
// the braces because those fill just the first five members; an omitted type stays empty.
Field declared(std::string id, std::string label, std::string hint, Json def, Measure m,
               std::vector<std::string> choices = {}, std::string type = "") {
  Field f{std::move(id), std::move(label), std::move(hint), std::move(def), std::move(type)};
  f.measure = m;
  f.choices = std::move(choices);
  return f;
}

TEST(FieldMeasure, ChoicesShowAsChoicesOtherwiseTheDeclaredMeasureGivesTheHint) {
  struct Case {
    Field f;
    Measure kind;
    std::string hintMm;
    bool length;
  };
  const std::vector<Case> cases{
      {declared("t1_n", "Divisions", "", 12, Measure::Count, {"12", "16", "24"}), Measure::Choice, "", false},
      {declared("h2_by", "Method", "", "By diameter", Measure::Length, {"By diameter", "By circumference"}),
       Measure::Choice, "", false},
      {declared("v5_a1", "End 1 V-Notch Angle", "Degrees", 90, Measure::Angle), Measure::Angle, "°", false},
      {declared("e1_12_f", "Anti-bulge factor", "", 1, Measure::Ratio), Measure::Ratio, "", false},
      {declared("r1_parts", "Segments", "", 1, Measure::Count), Measure::Count, "int", false},
      {declared("v6_align", "Align", "", "Centered", Measure::Text, {}, "txt"), Measure::Text, "", false},
      {declared("r5_cs", "Course lengths", "", "", Measure::Length, {}, "txt"), Measure::Length, "mm", true},
      {declared("t1_Cm", "Header Circumference", "Over insulation", 450, Measure::Length), Measure::Length,
       "mm", true},
  };
  // Choices win over the declared measure: h2_by declares a length but has two options, so it
  // shows as a choice, has no unit hint and is not a length. The txt type does not change the
  // measure, so r5_cs is still a length. Unit 1 is mm, hence the mm hints.
  for (const auto& c : cases) {
    EXPECT_EQ(fieldMeasure(c.f), c.kind) << c.f.id;
    EXPECT_EQ(measureHint(c.f, 1), c.hintMm) << c.f.id;
    EXPECT_EQ(isLength(c.f), c.length) << c.f.id;
  }
  Field cm{"t1_Cm", "Header Circumference", "", 450, ""};
  EXPECT_EQ(measureHint(cm, 0), "in"); // a field measures a length unless it says otherwise
  EXPECT_EQ(measureHint(cm, 2), "cm");
  // This field declares a count, but its choices make the shown kind a choice.
  EXPECT_STREQ(measureKindName(fieldMeasure(cases[0].f)), "choice");
  EXPECT_STREQ(measureKindName(Measure::Ratio), "ratio");
}

TEST(Field, ChoiceOptionsHintTextEntryBoxAndDefaultText) {
  Field f = declared("t1_n", "Divisions", "", 12, Measure::Count, {"12", "16", "24"});
  EXPECT_EQ(f.options(), (std::vector<std::string>{"12", "16", "24"}));
  EXPECT_EQ(hintText(f), "sel:12,16,24"); // the form the page and the field listing carry
  Field v = declared("t3_view", "Output", "", "Pipe miter flat pattern", Measure::Text,
                     {"Pipe miter flat pattern", "Plane ellipse hole"});
  EXPECT_EQ(hintText(v), "sel:Pipe miter flat pattern,Plane ellipse hole");
  Field plain{"a", "b", "Over insulation", 1, ""};
  EXPECT_TRUE(plain.options().empty());
  EXPECT_FALSE(plain.isChoice());
  // Without choices the field's own hint passes through unchanged.
  EXPECT_EQ(hintText(plain), "Over insulation");
  Field len{"t1_Cm", "Header Circumference", "", 450, ""};
  Field count = declared("r1_parts", "Segments", "", 1, Measure::Count);
  Field list = declared("r5_cs", "Course lengths", "", "", Measure::Length, {}, "txt");
  EXPECT_TRUE(entryAcceptsText(len, 0)); // inches take fractions
  // Metric lengths are typed as plain decimals, so a single length in mm takes no text.
  EXPECT_FALSE(entryAcceptsText(len, 1));
  // The inch rule is for lengths; a count refuses text in inches too.
  EXPECT_FALSE(entryAcceptsText(count, 0));
  // The txt type accepts text in mm as well, since the entry holds a list and not one number.
  EXPECT_TRUE(entryAcceptsText(list, 1));
  EXPECT_TRUE(entryAcceptsText(f, 2));
  EXPECT_EQ(defaultText(Json(1509.5)), "1509.5");
  EXPECT_EQ(defaultText(Json(450)), "450");
  // Numbers print with the shortest digits that read back to the same double, so a default such as
  // 25 / 25.4 loses nothing as text.
  EXPECT_EQ(defaultText(Json(25 / 25.4)), "0.984251968503937");
  EXPECT_EQ(defaultText(Json("Centered")), "Centered");
  // A null default gives an empty box and not the word null.
  EXPECT_EQ(defaultText(Json(nullptr)), "");
}

} // namespace
} // namespace pf
