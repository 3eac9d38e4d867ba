#pragma once
// Catalog suites compute fittings the same way: manual fabrication in a unit given by its index, a failure
// reported with its title and message, refusals checked in a table, and key rows found by name.
#include "catalog/calc_input.hpp"
#include "catalog/compute.hpp"
#include "catalog/result.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pf::test {

inline Result calcManual(const std::string& key, const Values& vals, int unit = 0) {
  CalcInput in{vals, unitAt(unit), FabMode::Manual};
  return calcOutput(key, in);
}

// A computation the test expects to succeed.
inline Result runManual(const std::string& key, const Values& vals, int unit = 0) {
  Result r = calcManual(key, vals, unit);
  EXPECT_FALSE(r.err) << r.err->title << ": " << r.err->message;
  return r;
}

// A computation the test expects to fail with this title and message, leaving no pieces to cut.
struct Refused {
  std::string key;
  Values vals;
  std::string title, message;
};

inline void expectRefused(const std::vector<Refused>& cases) {
  for (const auto& c : cases) {
    std::string what = c.key;
    for (const auto& [id, v] : c.vals)
      what += " " + id + "=" + v.dump();
    SCOPED_TRACE(what);
    const Result r = calcManual(c.key, c.vals);
    ASSERT_TRUE(r.err);
    EXPECT_EQ(r.err->title, c.title);
    EXPECT_EQ(r.err->message, c.message);
    EXPECT_TRUE(r.cutPieces.empty());
    EXPECT_FALSE(r.profile);
  }
}

inline const KeyRow& keyRow(const Result& r, const std::string& name) {
  for (const auto& k : r.key)
    if (k.name == name) return k;
  static const KeyRow none{"missing", "", "", false, {}};
  ADD_FAILURE() << "no key row " << name;
  return none;
}

// A set of values a computation must refuse, with the title and sentence it must give.
struct Refusal {
  Values vals;
  std::string title, message;
};

inline void expectRefusals(const std::string& key, const std::vector<Refusal>& cases) {
  for (const auto& c : cases) {
    std::string what = key;
    for (const auto& [id, v] : c.vals)
      what += " " + id + "=" + v.dump();
    SCOPED_TRACE(what);
    const Result r = calcManual(key, c.vals);
    ASSERT_TRUE(r.err);
    EXPECT_EQ(r.err->title, c.title);
    EXPECT_EQ(r.err->message, c.message);
  }
}

} // namespace pf::test
