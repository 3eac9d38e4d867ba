#pragma once
// Work order numbers "CV-YYMMDD-NNN" (a fourth digit past 999): the day's running sequence, with numbers
// typed by the user remembered so that a proposal never repeats one. Pure functions over the state kept in
// the application state (`wo`).
#include "base/json.hpp"

#include <string>
#include <vector>

namespace pf::documents {

struct WorkOrderNumbering {
  std::string d;                 // the day the sequence belongs to, YYMMDD
  int n = 0;                     // the highest committed sequence number of that day
  std::vector<std::string> used; // recently committed numbers, oldest first
};

inline constexpr size_t WO_USED_LIMIT = 300;
// The day's sequence runs to four digits: "CV-YYMMDD-NNN", then "CV-YYMMDD-1000" on.
inline constexpr int WO_SEQUENCE_MAX = 9999;

// Today's key from a local calendar date: two-digit year, month, day.
std::string workOrderDay(int year, int month, int day);

// The proposed number for `today` (YYMMDD). A state of another day counts as empty.
std::string nextNumber(const WorkOrderNumbering& state, const std::string& today);

// The state after `no` was saved: remembered as used, and raising the sequence when it is one of today's.
WorkOrderNumbering commitNumber(const WorkOrderNumbering& state, const std::string& no,
                                const std::string& today);

// The stored form {"d", "n", "used"}; null reads as the empty state, anything malformed is refused.
Json toJson(const WorkOrderNumbering& state);
WorkOrderNumbering workOrderNumberingFromJson(const Json& j);

} // namespace pf::documents
