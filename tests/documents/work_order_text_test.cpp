/*
 * Tables of inputs and exact expected strings pin the text of a printed work order: callout rows,
 * key rows with units and references, list rows, summary lines and character wrapping. Rows are
 * compared as a RowText of label and value, so a changed blank, dash or unit fails its case.
 * Callout lists pass through sortedCallouts before keyRowText or calloutRows reads them. Numeric
 * key values become text through the formatter argument, here pf::test::fmt3, and that text is
 * what matches a callout's value: 10.5 becomes "10.500".
 */
#include "doc_test_support.hpp"
#include "documents/work_order_text.hpp"

#include <cstdio>
#include <gtest/gtest.h>

using namespace pf::documents;

// Both ends of the circled range are pinned. 1 and 10 give a single circled character, while 0 and
// 11 fall outside and print as the number in parentheses, although Unicode does have a circled 11.
TEST(WorkOrderText, CalloutMarks) {
  EXPECT_EQ(calloutMark(1), "\u2460");
  EXPECT_EQ(calloutMark(10), "\u2469");
  EXPECT_EQ(calloutMark(11), "(11)");
  EXPECT_EQ(calloutMark(12), "(12)");
  EXPECT_EQ(calloutMark(0), "(0)");
}

// The text after the last blank is the value and the rest is the label, so "Overall width 1200"
// gives "Overall width" and "1200 mm". "Station" has no blank: it stays whole as the label, and
// its empty value gets no unit. A lone dash gets none either, unlike the dash of a key row, which
// prints as "— in".
TEST(WorkOrderText, CalloutRowsSplitAtTheLastBlank) {
  struct Case {
    WorkOrderCallout c;
    std::string unit;
    RowText row;
  };
  const std::vector<Case> cases = {
      {{1, "Overall width 1200"}, "mm", {"\u2460  Overall width", "1200 mm"}},
      {{12, "Cut width 47.124"}, "in", {"(12)  Cut width", "47.124 in"}},
      {{3, "Station"}, "in", {"\u2462  Station", ""}},
      // A value that carries its own unit gets no display unit.
      {{2, "Tee angle 45.0\u00b0"}, "in", {"\u2461  Tee angle", "45.0\u00b0"}},
      {{4, "Crown 12-3/8\""}, "in", {"\u2463  Crown", "12-3/8\""}},
      {{5, "Throat \u2014"}, "mm", {"\u2464  Throat", "\u2014"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(calloutRow(c.c, c.unit), c.row) << c.c.label;
}

TEST(WorkOrderText, KeyRowsUnitsAndReferences) {
  // Callouts 1 and 2 share the value 10.500 under different names, which lets the cases tell a
  // match on name and value from a match on value alone.
  std::vector<WorkOrderCallout> dims = sortedCallouts({{3, "Cut width 47.124"},
                                                       {1, "Stock height 10.500"},
                                                       {2, "Branch tee length 10.500"},
                                                       {4, "Tee angle 45.0\u00b0"}});
  struct Case {
    WorkOrderKeyRow row;
    RowText text;
  };
  // The optional last field picks the unit: nullopt takes the display unit, an empty string prints
  // none, and other text replaces it. A degree sign joins the number directly, as in "45.0°",
  // while "in²" follows a blank. Values given as text keep their digits, so "3.5" is not padded to
  // three decimals.
  const std::vector<Case> cases = {
      // The same name and value wins over an earlier callout with only the same value.
      {{"Branch tee length", "", 10.5, true, std::nullopt},
       {"1. Branch tee length  Ref \u2461", "10.500 in"}},
      // Otherwise the first callout with the same value text.
      {{"Height", "Tee length", 10.5, false, std::nullopt},
       {"1. Height (Tee length)  Ref \u2460", "10.500 in"}},
      {{"Cut width", "", "47.124", false, std::nullopt}, {"1. Cut width  Ref \u2462", "47.124 in"}},
      // A pure number (a count) prints no unit at all.
      {{"Division count", "", 16, false, std::string()}, {"1. Division count", "16.000"}},
      {{"Tee angle", "", "45.0", false, std::string("\u00b0")}, {"1. Tee angle", "45.0\u00b0"}},
      {{"Area", "", "3.5", false, std::string("in\u00b2")}, {"1. Area", "3.5 in\u00b2"}},
      {{"Throat", "", "", false, std::nullopt}, {"1. Throat", "\u2014 in"}},
  };
  // The first argument is a zero-based position that prints one higher: 0 gives "1." here and 4
  // gives "5." below.
  for (const auto& c : cases)
    EXPECT_EQ(keyRowText(0, c.row, dims, "in", pf::test::fmt3), c.text) << c.row.name;
  // Without callouts no row shows a reference.
  EXPECT_EQ(keyRowText(4, cases[0].row, {}, "in", pf::test::fmt3),
            (RowText{"5. Branch tee length", "10.500 in"}));
}

// Each callout is named after the key row that refers to it, when that says more than the drawing's word.
TEST(WorkOrderText, CalloutsTakeTheNameOfTheirKeyRow) {
  // Number 2 is absent on purpose of the check: the mark comes from the callout's own number and
  // not from its place in the list, so the second row shows a circled 3.
  const std::vector<WorkOrderCallout> dims = sortedCallouts({{1, "Cut width 205.00"},
                                                             {3, "Tee length 50.00"},
                                                             {4, "Max 57.462"},
                                                             {5, "Max cut-off 7.462"},
                                                             {6, "Lap 2.50"}});
  // Value text alone links a row to a callout. 57.462 ties "Max" to "Stock height", and the
  // drawing's word stays behind it in parentheses. Equal names, as with "Cut width", print once,
  // and "Lap 2.50" matches no row and keeps its own word.
  const std::vector<WorkOrderKeyRow> key = {{"Branch tee length", "", "50.00", true, std::nullopt},
                                            {"Stock height", "", "57.462", true, std::nullopt},
                                            {"Cut width", "", "205.00", true, std::nullopt},
                                            {"Max trim value", "", "7.462", false, std::nullopt}};
  const std::vector<RowText> rows = calloutRows(dims, key, "in", pf::test::fmt3);
  const std::vector<RowText> want = {{"\u2460  Cut width", "205.00 in"},
                                     {"\u2462  Branch tee length (Tee length)", "50.00 in"},
                                     {"\u2463  Stock height (Max)", "57.462 in"},
                                     {"\u2464  Max trim value (Max cut-off)", "7.462 in"},
                                     {"\u2465  Lap", "2.50 in"}};
  EXPECT_EQ(rows, want);
  EXPECT_EQ(calloutRows(dims, {}, "in", pf::test::fmt3)[2], (RowText{"\u2463  Max", "57.462 in"}));
}

TEST(WorkOrderText, MakeLineAndFractions) {
  // An empty argument still states a quantity of 1. The cases below show that an empty material or
  // gauge drops out together with its separator.
  EXPECT_EQ(makeLine({}), "Quantity: 1");
  EXPECT_EQ(makeLine({12, "Stainless Steel", ""}), "Quantity: 12 \u00b7 Material: Stainless Steel");
  EXPECT_EQ(makeLine({2, "", "26 GA Galvanized Steel (0.018\" / 0.45 mm)"}),
            "Quantity: 2 \u00b7 Gauge: 26 GA Galvanized Steel (0.018\" / 0.45 mm)");
  // The fraction is the row's last field and prints in parentheses after the unit, so the decimal
  // value stays first.
  EXPECT_EQ(
      keyRowText(0, {"Cut width", "", "7.500", true, std::nullopt, "7-1/2\""}, {}, "in", pf::test::fmt3),
      (RowText{"1. Cut width", "7.500 in (7-1/2\")"}));
}

TEST(WorkOrderText, ListRowsAndInputs) {
  // The display unit belongs to the first value only. A second one, such as the angle below,
  // follows after two blanks exactly as given, and a non-empty second field joins the label in
  // parentheses.
  EXPECT_EQ(listRowText(0, {"Station 1", "", "3.25", ""}, "in"), (RowText{"1. Station 1", "3.25 in"}));
  EXPECT_EQ(listRowText(9, {"Gore 2", "outer", "12.5", "22.5\u00b0"}, "mm"),
            (RowText{"10. Gore 2 (outer)", "12.5 mm  22.5\u00b0"}));
  EXPECT_EQ(inputsLine({{"Header circumference", "47.124"}, {"Branch", "31.4"}}),
            "Header circumference 47.124  \u00b7  Branch 31.4");
  EXPECT_EQ(inputsLine({}), "");
  EXPECT_EQ(listSectionTitle(40), "Cut List & Ordinates (40 items)");
}

TEST(WorkOrderText, WrapsCharacterByCharacter) {
  // Every character is one unit wide except "W", which is three; the limit is 5 units.
  auto measure = [](const std::string& s) {
    double w = 0;
    for (char c : s)
      w += c == 'W' ? 3 : 1;
    return w;
  };
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // A line may fill the limit exactly: "abW" measures 1 + 1 + 3 = 5 and stays together, while
  // adding "c" would make 6. Two "W" also make 6, so each takes its own line.
  const std::vector<Case> cases = {
      {"", {}},
      {"abcde", {"abcde"}},
      {"abcdef", {"abcde", "f"}},
      {"abc def", {"abc d", "ef"}}, // breaks inside words, not at blanks
      {"abWcd", {"abW", "cd"}},
      {"WWW", {"W", "W", "W"}},
      {"\u00b7\u00b7\u00b7\u00b7\u00b7\u00b7", {}}, // filled below: multi-byte characters are never split
  };
  for (const auto& c : cases) {
    if (c.text.rfind("\u00b7", 0) == 0) continue;
    EXPECT_EQ(wrapCharacters(c.text, 5, measure), c.lines) << c.text;
  }
  // Measuring bytes puts the limit inside a character. Each dot is two bytes in UTF-8, so two dots
  // use 4 of the 5 units and a third would need 6; it must move to the next line whole.
  auto bytes = [](const std::string& s) { return static_cast<double>(s.size()); };
  EXPECT_EQ(wrapCharacters("\u00b7\u00b7\u00b7", 5, bytes),
            (std::vector<std::string>{"\u00b7\u00b7", "\u00b7"}));
  // The circled 1 takes three bytes, more than the limit of 1, yet it is neither cut nor dropped:
  // a character too wide for the limit gets a line to itself.
  EXPECT_EQ(wrapCharacters("\u2460x", 1, bytes), (std::vector<std::string>{"\u2460", "x"}));
}
