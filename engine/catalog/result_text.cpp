/*
 * Composes the short display texts for a result, its key rows and a mode option. The summary line
 * takes its units from keyRowUnit, so a row reads the same there as wherever that function is
 * used. The inch fraction is built by parsing the row's value text back into a number, which is
 * why plainNumber screens that text first.
 */
#include "catalog/result_text.hpp"

#include "base/number_format.hpp"
#include "base/parse_dim.hpp"
#include "base/units.hpp"

namespace pf {
namespace {

// Accepts a leading minus, digits and at most one dot, with at least one digit: "-2.5" and "5."
// pass, "1 1/2", "+3" and "-" do not.
bool plainNumber(const std::string& s) {
  size_t i = (!s.empty() && s[0] == '-') ? 1 : 0, digits = 0;
  bool dot = false;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9')
      ++digits;
    else if (s[i] == '.' && !dot)
      dot = true;
    else
      return false;
  }
  return digits > 0;
}

} // namespace

std::string keyRowUnit(const KeyRow& k, Unit unit) {
  return k.unit ? *k.unit : unitText(unit);
}

std::string keyRowFraction(const KeyRow& k, Unit unit) {
  if (k.unit || unit != Unit::In || !plainNumber(k.value)) return "";
  return fmtFrac(parseDim(std::string_view(k.value)), unit);
}

std::string summaryLine(const Result& r, Unit unit) {
  if (r.note) return "<b>" + r.note->title + "</b>: " + r.note->message;
  if (r.err) return r.err->title + ": " + r.err->message;
  std::vector<const KeyRow*> rows;
  for (const auto& k : r.key)
    if (k.hl && rows.size() < 2) rows.push_back(&k);
  if (rows.empty())
    for (const auto& k : r.key)
      if (rows.size() < 2) rows.push_back(&k);
  if (rows.empty()) return "Pattern Updated";
  std::string s;
  for (const KeyRow* k : rows) {
    if (!s.empty()) s += " · ";
    const std::string shown = keyRowUnit(*k, unit);
    // The degree sign follows the value directly, as in "45°"; other units get a space, and a pure
    // number gets nothing.
    s += k->name + " " + k->value + (shown.empty() ? "" : shown == DEG ? shown : " " + shown);
  }
  return s;
}

std::string modeOptionText(const ModeInfo& m) {
  return m.subtitle.empty() ? m.title : m.title + " · " + m.subtitle;
}

} // namespace pf
