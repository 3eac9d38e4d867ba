/*
 * Pins the rules by which work orders get their numbers. A state holds a day key, the last
 * sequence of that day and the numbers already used; commitNumber returns a new state with one
 * number recorded, and nextNumber proposes the next free number from a state. A state from another
 * day counts as empty, so both calls are given the current day, fixed here so that the results
 * don't depend on the clock. The last test covers the stored JSON form.
 */
#include "base/error.hpp"
#include "documents/work_order_numbering.hpp"

#include <gtest/gtest.h>

using namespace pf::documents;

namespace {
const std::string TODAY = "261230";
}

TEST(WorkOrderNumbering, DayKeyIsTwoDigitYearMonthDay) {
  EXPECT_EQ(workOrderDay(2026, 12, 30), "261230");
  EXPECT_EQ(workOrderDay(2031, 1, 5), "310105");
  // Only the last two digits of the year are kept, so 2100 gives "00". Month and day are padded
  // with zeros.
  EXPECT_EQ(workOrderDay(2100, 7, 9), "000709");
}

TEST(WorkOrderNumbering, ProposalsFollowCommitsAndSkipUsedNumbers) {
  struct Case {
    std::string what;
    WorkOrderNumbering state;
    std::vector<std::string> commits;
    std::string proposal;
  };
  // Three digits are a minimum, not a limit: with 998 as the last sequence and 999 used, the
  // proposal is 1000. The end is 9999, which is proposed again instead of 10000. The suffix 0050
  // is not a number this code would write; read as 50, it would have led to 051.
  const std::vector<Case> cases = {
      {"first order of the day", {}, {}, "CV-261230-001"},
      {"after committing the proposal", {}, {"CV-261230-001"}, "CV-261230-002"},
      {"a typed number of another form is remembered only", {}, {"JOB-77"}, "CV-261230-001"},
      {"a typed number of another day does not advance", {}, {"CV-261229-004"}, "CV-261230-001"},
      {"a typed number of today raises the sequence", {}, {"CV-261230-005"}, "CV-261230-006"},
      {"a lower typed number of today keeps the sequence",
       {TODAY, 7, {}},
       {"CV-261230-003"},
       "CV-261230-008"},
      {"a used number is skipped", {TODAY, 1, {"CV-261230-002"}}, {}, "CV-261230-003"},
      {"several used numbers are skipped",
       {TODAY, 1, {"CV-261230-003", "CV-261230-002"}},
       {},
       "CV-261230-004"},
      {"yesterday's state counts as empty", {"261229", 41, {"CV-261230-001"}}, {}, "CV-261230-001"},
      {"a used 999 is skipped with a fourth digit", {TODAY, 998, {"CV-261230-999"}}, {}, "CV-261230-1000"},
      {"after 999 the sequence goes on", {TODAY, 999, {}}, {}, "CV-261230-1000"},
      {"a committed four-digit number raises the sequence",
       {TODAY, 999, {}},
       {"CV-261230-1000"},
       "CV-261230-1001"},
      {"used four-digit numbers are skipped",
       {TODAY, 999, {"CV-261230-1000", "CV-261230-1001"}},
       {},
       "CV-261230-1002"},
      {"the last sequence of a day is 9999", {TODAY, 9999, {}}, {}, "CV-261230-9999"},
      {"a number that looks like ours but is longer only counts as used",
       {},
       {"CV-261230-0050"},
       "CV-261230-001"},
  };
  for (const auto& c : cases) {
    WorkOrderNumbering s = c.state;
    for (const auto& no : c.commits)
      s = commitNumber(s, no, TODAY);
    EXPECT_EQ(nextNumber(s, TODAY), c.proposal) << c.what;
  }
}

TEST(WorkOrderNumbering, CommitRecordsTheDayAndKeepsTheLast300) {
  // Yesterday's sequence of 12 and its used number must both vanish with the first commit of the
  // new day, leaving n at 1.
  WorkOrderNumbering s{"261229", 12, {"CV-261229-012"}};
  s = commitNumber(s, "CV-261230-001", TODAY);
  EXPECT_EQ(s.d, TODAY);
  EXPECT_EQ(s.n, 1);
  EXPECT_EQ(s.used, std::vector<std::string>{"CV-261230-001"});
  s = commitNumber(s, "CV-261230-001", TODAY); // saved twice: recorded once
  EXPECT_EQ(s.used.size(), 1u);
  // With the first number that makes 401 entries. Keeping the last 300 drops the oldest 101: that
  // first number and typed-0 to typed-99.
  for (int i = 0; i < 400; ++i)
    s = commitNumber(s, "typed-" + std::to_string(i), TODAY);
  ASSERT_EQ(s.used.size(), WO_USED_LIMIT);
  EXPECT_EQ(s.used.front(), "typed-100");
  EXPECT_EQ(s.used.back(), "typed-399");
  // The day's own number has fallen out of the used list, but the sequence still remembers it, so
  // it isn't proposed again.
  EXPECT_EQ(s.n, 1);
  // The input state is left unchanged.
  WorkOrderNumbering before{TODAY, 3, {}};
  commitNumber(before, "CV-261230-009", TODAY);
  EXPECT_EQ(before.n, 3);
  EXPECT_TRUE(before.used.empty());
}

TEST(WorkOrderNumbering, StoredFormRoundTripsAndDamageIsRefused) {
  WorkOrderNumbering s{TODAY, 4, {"CV-261230-004", "JOB-1"}};
  pf::Json j = toJson(s);
  EXPECT_EQ(j.dump(), R"({"d":"261230","n":4,"used":["CV-261230-004","JOB-1"]})");
  WorkOrderNumbering back = workOrderNumberingFromJson(j);
  EXPECT_EQ(back.d, s.d);
  EXPECT_EQ(back.n, s.n);
  EXPECT_EQ(back.used, s.used);
  // Null stands for no stored state, and in the next check a missing used list is accepted as
  // well.
  EXPECT_EQ(nextNumber(workOrderNumberingFromJson(nullptr), TODAY), "CV-261230-001");
  EXPECT_EQ(nextNumber(workOrderNumberingFromJson(pf::Json::parse(R"({"d":"261230","n":1000})")), TODAY),
            "CV-261230-1001");
  // Refused are anything but an object, a field of the wrong type, and an n that is negative,
  // fractional or above 9999.
  for (const char* text : {R"([1])", R"({"d":5})", R"({"n":"3"})", R"({"n":-1})", R"({"n":1.5})",
                           R"({"n":10000})", R"({"used":"CV"})", R"({"used":[1]})"}) {
    EXPECT_THROW(workOrderNumberingFromJson(pf::Json::parse(text)), pf::UserError) << text;
  }
}
