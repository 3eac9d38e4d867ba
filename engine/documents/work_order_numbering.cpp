/*
 * Proposes work order numbers and records the ones that were saved. The functions change nothing
 * in place: nextNumber only reads the state, so it gives the same proposal until the caller stores
 * the state that commitNumber returns. Both first pass the state through ofToday, which drops
 * another day's sequence, and the JSON pair carries the state to and from storage.
 */
#include "documents/work_order_numbering.hpp"

#include "base/error.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace pf::documents {
namespace {

std::string numberOf(const std::string& day, int seq) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "CV-%s-%03d", day.c_str(), seq);
  return buf;
}

bool allDigits(const std::string& s, size_t from, size_t count) {
  if (from + count > s.size()) return false;
  for (size_t i = from; i < from + count; ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

// A change of day discards the used list along with the sequence, so numbering starts at 001
// again.
WorkOrderNumbering ofToday(const WorkOrderNumbering& state, const std::string& today) {
  if (state.d == today) return state;
  WorkOrderNumbering fresh;
  fresh.d = today;
  return fresh;
}

} // namespace

std::string workOrderDay(int year, int month, int day) {
  char buf[16];
  // The double remainder keeps the year within 00 to 99 even for a negative one: -1 gives 99.
  std::snprintf(buf, sizeof buf, "%02d%02d%02d", ((year % 100) + 100) % 100, month, day);
  return buf;
}

std::string nextNumber(const WorkOrderNumbering& state, const std::string& today) {
  WorkOrderNumbering s = ofToday(state, today);
  // Past 999 the sequence takes a fourth digit rather than proposing a number the day has already used.
  int seq = std::min(std::max(s.n, 0), WO_SEQUENCE_MAX - 1) + 1;
  auto isUsed = [&](int q) {
    return std::find(s.used.begin(), s.used.end(), numberOf(today, q)) != s.used.end();
  };
  // Steps over numbers that were typed by hand: with n = 7 and 008 already used, the proposal is
  // 009.
  while (seq < WO_SEQUENCE_MAX && isUsed(seq))
    ++seq;
  return numberOf(today, seq);
}

WorkOrderNumbering commitNumber(const WorkOrderNumbering& state, const std::string& no,
                                const std::string& today) {
  WorkOrderNumbering s = ofToday(state, today);
  if (no.empty()) return s;
  if (std::find(s.used.begin(), s.used.end(), no) == s.used.end()) s.used.push_back(no);
  // Drops the oldest entries. The size test also keeps end() - WO_USED_LIMIT from pointing before
  // begin().
  if (s.used.size() > WO_USED_LIMIT) s.used.erase(s.used.begin(), s.used.end() - WO_USED_LIMIT);
  // Only a number of today's own form moves the sequence; anything typed otherwise is just remembered.
  // The sequence is read only from its own printed form, so "CV-261230-0050" is just a typed number.
  const size_t digits = no.size() > 10 ? no.size() - 10 : 0;
  // "CV-", six day digits and "-" take 10 characters, so the rest is the sequence. The length test
  // stands first because no[9] and the later stoi rely on it.
  bool ours = (digits == 3 || digits == 4) && no.compare(0, 3, "CV-") == 0 && allDigits(no, 3, 6) &&
              no[9] == '-' && allDigits(no, 10, digits) && no.compare(3, 6, today) == 0;
  if (ours) {
    const int seq = std::stoi(no.substr(10));
    // Taking the maximum means that saving 005 after 012 leaves the sequence at 12.
    if (numberOf(today, seq) == no) s.n = std::max(s.n, seq);
  }
  return s;
}

Json toJson(const WorkOrderNumbering& state) {
  Json j;
  j["d"] = state.d;
  j["n"] = state.n;
  j["used"] = state.used;
  return j;
}

// Absent members keep their defaults, so an empty object also reads as the empty state.
WorkOrderNumbering workOrderNumberingFromJson(const Json& j) {
  WorkOrderNumbering s;
  if (j.is_null()) return s;
  const std::string bad = "The stored work order numbering is damaged.";
  if (!j.is_object()) throw UserError(bad);
  if (j.contains("d")) {
    if (!j["d"].is_string()) throw UserError(bad);
    s.d = j["d"].get<std::string>();
  }
  if (j.contains("n")) {
    // The range is checked as long long, before the narrowing to int could change the value.
    if (!j["n"].is_number_integer() || j["n"].get<long long>() < 0 ||
        j["n"].get<long long>() > WO_SEQUENCE_MAX)
      throw UserError(bad);
    s.n = j["n"].get<int>();
  }
  if (j.contains("used")) {
    if (!j["used"].is_array()) throw UserError(bad);
    for (const auto& u : j["used"]) {
      if (!u.is_string()) throw UserError(bad);
      s.used.push_back(u.get<std::string>());
    }
  }
  return s;
}

} // namespace pf::documents
