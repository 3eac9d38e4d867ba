// The compute driver: typed-text validation, the families' checks in their order, the failure mapping,
// the magnitude bound and types whose computation is not built.
#include "base/error.hpp"
#include "catalog/component_registry.hpp"
#include "catalog/compute.hpp"

#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace pf {
namespace {

// One table row: the component key, the typed values that depart from that type's defaults, and
// the title and message the error must carry. With an empty title the run must give no error at
// all. The first test skips an empty message, but the typed-text test compares the message
// whenever a title is given, so a refused row there has to spell it out.
struct Case {
  std::string key;
  Values vals;
  std::string title;   // "" = a result
  std::string message; // checked when not empty
};

// Passes one component's values through calcOutput, with unit as the index handed to unitAt.
// Fields left out of vals take their defaults, which is why {} is a complete and valid input for
// t1. Nothing is asserted here: an error stays in the returned Result for the caller to judge.
Result run(const std::string& key, const Values& vals, int unit = 0) {
  CalcInput in{vals, unitAt(unit), FabMode::Manual};
  return calcOutput(key, in);
}

TEST(CalcOutput, ChecksInTheirOrderWithTheirMessages) {
  // Stops just before the number, so a row appends the lap as the message prints it, with two
  // decimals: a typed -0.5 must come back as "-0.50).".
  const std::string lap =
      "Lap cannot be negative or exceed one quarter of the branch circumference (currently ";
  const std::vector<Case> cases{
      {"t1", {}, "", ""},
      {"t1",
       {{"t1_Cm", "0"}},
       "Dimensions don't match",
       "Main and branch circumferences must both be positive."},
      {"t1", {{"t1_Cb", "-1"}, {"t1_L", "0"}}, "Dimensions don't match", ""},
      {"t1",
       {{"t1_Cb", "500"}},
       "Branch larger than main",
       "Branch circumference cannot exceed main circumference."},
      {"t1",
       {{"t1_L", "0"}, {"t1_lap", "-1"}},
       "Invalid branch tee length",
       "Tee length measured from the lowest point (crotch) must be greater than 0 (currently 0.00)."},
      {"t1", {{"t1_lap", "50"}}, "Invalid girth seam lap", lap + "50.00)."},
      {"t1", {{"t1_lap", "-0.5"}}, "Invalid girth seam lap", lap + "-0.50)."},
      {"t1", {{"t1_lap", "49.999"}}, "", ""},
      {"t1", {{"t1_lap", "0"}}, "", ""},
      {"t1", {{"t1_mode", "ecc"}}, "", ""},
      {"t1",
       {{"t1_mode", "ecc"}, {"t1e_e", "226.399"}},
       "Offset out of range",
       "Offset must be between 0 and 226.398 (226.398 = concentric, 0 = branch outer wall flush with the "
       "outermost "
       "side of the main). Larger values no longer form a tee; check that the main circumference and offset "
       "are "
       "entered correctly."},
      {"t1", {{"t1_mode", "ecc"}, {"t1e_e", "-0.01"}}, "Offset out of range", ""},
      {"t1", {{"t1_mode", "ecc"}, {"t1e_e", "0"}}, "", ""},
      {"t1", {{"t1_mode", "ecc"}, {"t1e_Cb", "1600"}}, "Branch larger than main", ""},
      // The concentric fields do not count in the eccentric mode.
      {"t1", {{"t1_mode", "ecc"}, {"t1_Cm", "0"}}, "", ""},
      {"t2", {}, "", ""},
      {"t2",
       {{"t2_d", "0"}},
       "Dimensions don't match",
       "Circumference and steel pipe diameter must be positive numbers."},
      {"t2",
       {{"t2_Cb", "451"}},
       "Branch larger than main",
       "Branch insulation circumference cannot be larger than run insulation circumference."},
      {"t2",
       {{"t2_sp", "1001"}},
       "Steel pipe diameter too small",
       "Crown and throat heights differ by 1001.00, so a pipe with a diameter of 50.00 would be needed to "
       "measure "
       "it, which is not possible. Steel pipe diameter should be the diameter of the pipe used as a spacer "
       "when "
       "measuring the heights."},
      {"t2", {{"t2_sp", "1000"}}, "", ""},
      {"t2", {{"t2_L", "-3"}}, "Invalid branch tee length", ""},
      {"t2", {{"t2_lap", "50"}}, "Invalid girth seam lap", ""},
      {"t3", {}, "", ""},
      {"t3", {{"t3_C", "0"}}, "Dimensions don't match", "Circumference must be a positive number."},
      {"t3",
       {{"t3_H", "0"}},
       "Invalid max miter drop",
       "Max miter drop is the longest element minus the shortest element and must be greater than 0 "
       "(currently "
       "0.00)."},
      {"t3", {{"t3_L", "-1"}}, "Invalid pipe length", "Pipe length cannot be negative (currently -1.00)."},
      {"t3", {{"t3_L", "0"}}, "", ""},
      {"t3", {{"t3_margin", "-1"}}, "Invalid ellipse margin", "Ellipse margin cannot be negative."},
  };
  for (const auto& c : cases) {
    Result r = run(c.key, c.vals);
    if (c.title.empty()) {
      // The streamed text reads through r.err, but gtest evaluates it only when the expectation
      // fails, which is when an error is present. A passing row therefore does not touch the empty
      // err.
      EXPECT_FALSE(r.err) << c.key << ": " << r.err->title << ": " << r.err->message;
      continue;
    }
    // This has to be an ASSERT because the lines below read through r.err. It ends the whole test
    // at the first row that wrongly gives a result, so the later rows stay unchecked until that
    // one is mended.
    ASSERT_TRUE(r.err) << c.key << " expected " << c.title;
    EXPECT_EQ(r.err->title, c.title);
    if (!c.message.empty()) {
      EXPECT_EQ(r.err->message, c.message);
    }
  }
}

TEST(CalcOutput, TypedTextIsValidatedBeforeAnyComputation) {
  // The common end of the message; a row puts the field's label in front of it, so the table
  // checks which field is blamed and not only that the input is refused.
  const std::string tail =
      " requires a valid number (e.g. 12.5 or 12 3/8); complete them to generate drawings and "
      "deliverable files.";
  // Several rows pair a field that is shown with one that is not. With e1_n at 16 the bad text in
  // e1_12_C is ignored, while with h1_n at 10 the bad h1_10_C is refused. Validation must
  // therefore work from the fields shown for the current choices, not from all stored values.
  const std::vector<Case> cases{
      {"t1", {{"t1_Cm", " "}}, "Parameters are incomplete", "Header Circumference" + tail},
      {"t1", {{"t1_Cm", ""}}, "Parameters are incomplete", "Header Circumference" + tail},
      {"t1", {{"t1_L", "1,5"}}, "Parameters are incomplete", "Branch Rise Length" + tail},
      // The first field in list order is named, before any range check.
      {"t1",
       {{"t1_Cm", "0"}, {"t1_Cb", "abc"}, {"t1_L", "x"}},
       "Parameters are incomplete",
       "Branch Circumference" + tail},
      {"t1", {{"t1_mode", "ecc"}, {"t1e_e", "12 3/0"}}, "Parameters are incomplete", "Outer Offset" + tail},
      // The field is named as the page shows it for these values: its label may follow a choice, and the
      // field set may follow a division count.
      {"h2", {{"h2_by", "By diameter"}, {"h2_v", "abc"}}, "Parameters are incomplete", "Diameter" + tail},
      {"h2", {{"h2_v", "abc"}}, "Parameters are incomplete", "Circumference" + tail},
      {"e1",
       {{"e1_12_seam_mode", "Heel Lap"}, {"e1_12_seam", "x"}},
       "Parameters are incomplete",
       "Heel Lap" + tail},
      {"e1", {{"e1_n", "16"}, {"e1_12_C", "x"}}, "", ""}, // another division count's field is not shown
      {"e1", {{"e1_mode", "chord"}, {"e1_12_arc", "x"}}, "", ""},
      {"e1",
       {{"e1_mode", "chord"}, {"e1_12_ch", "x"}},
       "Parameters are incomplete",
       "Measured Throat Chord" + tail},
      {"e2",
       {{"e2_n", "24"}, {"e2_24_Ci", "?"}},
       "Parameters are incomplete",
       "Bare Pipe Circumference" + tail},
      {"h1", {{"h1_n", "10"}, {"h1_10_C", "x"}}, "Parameters are incomplete", "Base Circumference" + tail},
      {"h1", {{"h1_15_C", "x"}, {"h1_n", "10"}}, "", ""},
      {"t3", {{"t3_view", "nonsense"}}, "", ""}, // a choice is never a typed-number problem
      {"t1", {{"t1_Cm", "450in"}, {"t1_Cb", "12 3/8"}, {"t1_L", Json(50)}}, "", ""},
      // A count typed with decimals.
      {"t1",
       {{"t1_n", "2.5"}},
       "Quantity must be a whole number",
       "Copies, gores, holes and view index cannot be decimals. Please edit your input."},
      // A whole count beyond what a double counts exactly is still whole: the family's limit decides.
      {"t1",
       {{"t1_n", "1e20"}},
       "Can't calculate",
       "The input values are outside the valid geometric range. Please check them."},
      // A count that is whole but gives no pattern.
      {"t1",
       {{"t1_n", "13"}},
       "Can't calculate",
       "The input values are outside the valid geometric range. Please check them."},
  };
  // Shared by both tables so that they can run under different units. An ASSERT inside a lambda
  // returns from the lambda only: a missing error stops that table, and the test then goes on to
  // the next one.
  auto check = [](const std::vector<Case>& table, int unit) {
    for (const auto& c : table) {
      Result r = run(c.key, c.vals, unit);
      if (c.title.empty()) {
        EXPECT_FALSE(r.err) << r.err->title << ": " << r.err->message;
        continue;
      }
      ASSERT_TRUE(r.err) << c.title << ": " << c.message;
      EXPECT_EQ(r.err->title, c.title);
      EXPECT_EQ(r.err->message, c.message);
    }
  };
  check(cases, 0);
  // A unit mark is read on a length and refused, by name, where it means nothing or names two units.
  const std::vector<Case> marks{
      {"t1", {{"t1_L", "6 in"}}, "", ""},
      {"t1", {{"t1_L", "640mm"}}, "", ""},
      {"s1",
       {{"s1_ma", "10 in"}},
       "Parameters are incomplete",
       "Bend Line V-Notch Angle takes no unit mark (\"in\"); complete them to generate drawings and "
       "deliverable files."},
      {"t1",
       {{"t1_L", "6in 3mm"}},
       "Parameters are incomplete",
       "Branch Rise Length carries two unit marks (\"in\" and \"mm\"); complete them to generate "
       "drawings and deliverable files."},
  };
  // Unit index 1 is used here, whereas the table above runs with 0. The lengths "6 in" and "640mm"
  // must both be read under this one setting, so a mark may differ from the unit in force.
  check(marks, 1);
  const Values none;
  CalcInput in{none, Unit::In, FabMode::Manual};
  // Built by hand so that fieldProblem can be called directly, without calcOutput. Its default is
  // 450, and the value map passed with it is empty.
  Field f{"t1_Cm", "Header Circumference", "", 450, ""};
  EXPECT_FALSE(fieldProblem(f, in)); // no stored value: the default applies
}

TEST(CalcOutput, UnreasonablyLargeNumbersAreRefused) {
  // Both circumferences are raised together. With only the main or only the branch changed, a
  // check on their relation could answer first; equal values pass "Branch larger than main" and
  // let the magnitude bound decide.
  Result r = run("t1", {{"t1_Cm", "4500000"}, {"t1_Cb", "4500000"}});
  ASSERT_TRUE(r.err);
  EXPECT_EQ(r.err->title, "Number is unreasonably large");
  // The quoted figure is one from the computed result, 4500005.00, and not the typed 4500000. The
  // bound is thus applied to what the pattern would show, after the calculation.
  EXPECT_EQ(
      r.err->message,
      "\"4500005.00\" is larger than a kilometer; you probably typed an extra 0. Please check your input.");
  // Detail texts mix words and numbers; "length 9.50" is not 9e9.50.
  EXPECT_FALSE(run("t3", {}).err);
  Result big;
  // The large number is the second one in the text. A scan that stopped after 71.77 would miss
  // 1000000.5, which is only just over the bound.
  big.key.push_back({"Plate size", "", "71.77 × 1000000.5", true, {}});
  EXPECT_TRUE(hugeOut(big));
  Result fine;
  fine.list.push_back({"Miter 4", "90° · original slant length 9.50", "59.50", std::nullopt});
  // The bound is exclusive and ignores the sign: a numeric cell of exactly 1e6 passes, and so does
  // the text "-999999.9". Cells may hold a number or a text, and both kinds are covered.
  fine.tables.push_back({"t", {"a"}, {{1e6}, {std::string("-999999.9")}}, false, {}});
  EXPECT_FALSE(hugeOut(fine));
  // Added to the result that has just passed, so the new row alone must cause the refusal. It is
  // the second row of the table, and its second cell lies beyond the single column heading.
  fine.tables[0].rows.push_back({std::string("Station 2"), std::string("1.2e7")});
  ASSERT_TRUE(hugeOut(fine));
  // Seven characters are the opening quote, the five of 1.2e7 and the closing quote. The number is
  // quoted as written in the cell, not reformatted.
  EXPECT_EQ(hugeOut(fine)->err->message.substr(0, 7), "\"1.2e7\"");
  // Texts are read several characters at a time: a number is found wherever it starts and ends.
  for (size_t k = 0; k <= 17; ++k)
    for (const std::string& prose : {std::string(k, 'a'), std::string(k, '-'), std::string(k, '7') + " "}) {
      // The false rows guard against joining things that do not belong together: the e of "each"
      // is no exponent, nor is an e with blanks around it, and "2e5" is a true exponent that only
      // reaches 200000. The last row ends in exactly 1000000, which is still allowed.
      const struct {
        std::string text;
        bool huge;
      } cases[] = {{"1234567", true},        {"2.5e6", true},
                   {"3E7 pcs", true},        {"999999.9", false},
                   {"2e5", false},           {"length 9.50 each", false},
                   {"1.25 × 999999", false}, {"9.5 · e 1000000", false}};
      for (const auto& c : cases) {
        Result row;
        row.list.push_back({"Row", prose + c.text, "1", std::nullopt});
        // Six sevens make 777777, below the bound, while seven make 7777777, above it. From k = 7
        // on, that filler alone must be refused whatever text follows. Testing k first also means
        // the empty filler's first character is not consulted.
        const bool sevens = k >= 7 && prose[0] == '7'; // the prose itself writes 7777777
        EXPECT_EQ(hugeOut(row).has_value(), c.huge || sevens) << '"' << prose + c.text << '"';
      }
    }
}

// Short cell texts, most of them numbers, are read as one word: only a letter e or seven digits can write
// more than a million there.
TEST(CalcOutput, ShortTextsAreRefusedOnlyForALargeNumber) {
  // The edges of the short path. 1000000 passes and 1000001 does not, though both have seven
  // digits, so counting digits is not enough. ".5e7" counts as 5000000 without a leading digit,
  // "e6" has no digits before the e and is no number, and "2.5e-7" is tiny despite its exponent.
  const struct {
    std::string text;
    bool huge;
  } cases[] = {{"", false},        {"7", false},       {"2e6", true},      {"2E6", true},
               {".5e7", true},     {"e6", false},      {"12.345", false},  {"999999", false},
               {"-999999", false}, {"1000000", false}, {"1000001", true},  {"123.456", false},
               {"9999999", true},  {"-1.5e6", true},   {"2.5e-7", false},  {"3e6 pcs", true},
               {"1 e 9", false},   {"0.00001", false}, {"12-3/8\"", false}};
  for (const auto& c : cases) {
    Result r;
    // The text is the only cell of a one-column table, so nothing else in the result can cause a
    // refusal.
    r.tables.push_back({"t", {"a"}, {{c.text}}, false, {}});
    EXPECT_EQ(hugeOut(r).has_value(), c.huge) << '"' << c.text << '"';
  }
}

TEST(CalcOutput, TypesWithoutAComputationSayWhichFitting) {
  Result u = run("x9", {});
  ASSERT_TRUE(u.err);
  EXPECT_EQ(u.err->title, "Unknown fitting");
  const Values none;
  CalcInput in{none, Unit::In, FabMode::Manual};
  EXPECT_TRUE(fieldsOf("t2", in));
  EXPECT_TRUE(fieldsOf("r7", in));
  // The families are built one by one: whichever is not built yet says so by name.
  const ComponentType* planned = nullptr;
  // The loop runs through the whole catalog, but the !planned test keeps the first type without a
  // run function. No key is written into the test, so it needs no change when another family gains
  // its computation.
  for (const ComponentType* t : componentTypes())
    if (!t->run && !planned) planned = t;
  // GTEST_SKIP returns from the test body, so planned is not null in the lines below. The
  // expectations above have already run by then and still count.
  if (!planned) GTEST_SKIP() << "every type of the catalog computes";
  Result r = run(planned->page.key, {});
  ASSERT_TRUE(r.err);
  EXPECT_EQ(r.err->title, "Fitting not available yet");
  EXPECT_EQ(r.err->message,
            "The " + planned->page.name +
                " cannot be calculated in this version yet; no drawing or file is produced for it.");
  // Such a type also has no field list, in contrast to t2 and r7 above.
  EXPECT_FALSE(fieldsOf(planned->page.key, in));
}

TEST(FailureResult, TitlesFollowTheErrorCodeNotTheSentence) {
  // An exception_ptr keeps the thrown object with its full type, so one table can hold UserError,
  // runtime_error and out_of_range side by side without slicing them to a common base.
  struct FailureCase {
    std::exception_ptr failure;
    std::string title, message;
  };
  const std::string cant = "The input values are outside the valid geometric range. Please check them.";
  // The coded rows differ in what becomes of the sentence: a MarkNotch failure keeps it as the
  // message under a fixed title, while a NotWholeNumber failure uses it as the title above a fixed
  // message.
  const std::vector<FailureCase> cases{
      {std::make_exception_ptr(UserError("Mark notch 2 lies beyond the stock edge.", ErrorCode::MarkNotch)),
       "Marked notch does not fit the current stock edge", "Mark notch 2 lies beyond the stock edge."},
      {std::make_exception_ptr(UserError(WHOLE_NUMBER_FAILURE, ErrorCode::NotWholeNumber)),
       WHOLE_NUMBER_FAILURE,
       "Copies, gores, holes and view index cannot be decimals. Please edit your input."},
      // The same sentences without their codes are plain failures.
      {std::make_exception_ptr(UserError("Mark notch 2 lies beyond the stock edge.")), "Can't calculate",
       cant},
      {std::make_exception_ptr(std::runtime_error(WHOLE_NUMBER_FAILURE)), "Can't calculate", cant},
      {std::make_exception_ptr(std::out_of_range("vector")), "Can't calculate", cant},
  };
  for (const auto& c : cases) {
    // Rethrowing and catching by const reference to std::exception hands failureResult the
    // original object, so it can still find the derived type and its code. A new row must derive
    // from std::exception, or it would escape this handler.
    try {
      std::rethrow_exception(c.failure);
    } catch (const std::exception& e) {
      const Result r = failureResult(e);
      ASSERT_TRUE(r.err) << e.what();
      EXPECT_EQ(r.err->title, c.title) << e.what();
      EXPECT_EQ(r.err->message, c.message) << e.what();
    }
  }
}

TEST(TooMany, NamesTheLimit) {
  // The limit itself is allowed: 500 of 500 gives no error.
  EXPECT_FALSE(tooMany(500, 500, "Gores"));
  auto r = tooMany(5000, 500, "Gores");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->err->title, "Gores is too large");
  EXPECT_EQ(r->err->message, "Gores max 500, you entered 5000. Probably a typo in the number of digits.");
}

TEST(ModeOf, StoredModeElseTheFirst) {
  // An absent mode and an unknown one such as "sideways" both fall back to the first, so a stale
  // stored value cannot leave a type without a mode. A type that has no modes, like t2, gives an
  // empty result.
  EXPECT_EQ(modeOf("t1", {}), "con");
  EXPECT_EQ(modeOf("t1", {{"t1_mode", "ecc"}}), "ecc");
  EXPECT_EQ(modeOf("t1", {{"t1_mode", "sideways"}}), "con");
  EXPECT_FALSE(modeOf("t2", {}));
  EXPECT_EQ(modeOf("v4", {}), "belt");
}

} // namespace
} // namespace pf
