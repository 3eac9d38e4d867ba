#pragma once
// The triangle solver's own input rule: of its six fields the three most recently given a value are kept,
// so typing a fourth value drops the oldest. The order the values were entered in is held by the
// application while it runs (it is not saved); these functions take it and return the new one.
#include "base/values.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

inline constexpr std::array<std::string_view, 6> TRI_FIELDS{"v7_A", "v7_B", "v7_C", "v7_E", "v7_F", "v7_G"};

bool isTriangleField(std::string_view id);
// A triangle field holds a value when its stored text, trimmed, reads as a finite number.
bool triHolds(const Values& vals, std::string_view id);

struct TriLink {
  std::vector<std::string> order;   // the fields holding values, oldest first, at most three
  std::vector<std::string> dropped; // fields whose stored value the caller deletes
};

// After an edit of triangle field `id`: the previous order without `id` and without fields that no
// longer hold values, then the other fields holding values not yet listed (in A … G order), then `id`
// when it holds one; beyond three, the oldest go (never `id`).
TriLink triLinkField(const Values& vals, const std::vector<std::string>& order, const std::string& id);
// The order when the page opens: the fields holding values, in A … G order.
std::vector<std::string> triRestore(const Values& vals);

} // namespace pf
