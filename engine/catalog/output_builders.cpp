/*
 * Builds the station tables, station labels and single-outline cut pieces that component types put
 * in their results. Both table functions pass one template a rule for the distance of row k,
 * either a stored value or a multiple of the pitch, so title, headings and cell order agree.
 * Labels come from a function the caller supplies, which receives the station index idx[k] and not
 * the row number.
 */
#include "catalog/output_builders.hpp"

#include "base/number_format.hpp"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace pf {

namespace {

// Row k: (k + 1, label of idx[k], the distance at(k)), for the first `count` element lines.
template <class At>
Table ordinateTable(const std::vector<int>& idx, size_t count, At at, const StationLabel& labelOf,
                    Unit unit) {
  Table t;
  t.title = POS_TABLE_TITLE;
  t.head = {"#", "Station", "Distance"};
  t.rows.reserve(count);
  for (size_t k = 0; k < count; ++k)
    t.rows.push_back(cellsOf(static_cast<double>(k + 1), labelOf(idx[k]), fmtLen(at(k), unit)));
  return t;
}

} // namespace

Table posTable2(const std::vector<int>& idx, const std::vector<double>& pos, const StationLabel& labelOf,
                Unit unit) {
  // The shorter list sets the row count, which keeps idx[k] and pos[k] in range: 5 stations with 4
  // distances give 4 rows.
  return ordinateTable(
      idx, std::min(idx.size(), pos.size()), [&](size_t k) { return pos[k]; }, labelOf, unit);
}

Table posTable(const std::vector<int>& seq, double pitch, const StationLabel& labelOf, Unit unit) {
  return ordinateTable(
      seq, seq.size(), [pitch](size_t k) { return pitch * static_cast<double>(k); }, labelOf, unit);
}

CutPiece cutPiece(std::string id, std::string label, DrawPrim outline, int perComponent) {
  CutPiece p{std::move(id), std::move(label), {}, perComponent};
  p.geo.push_back(std::move(outline));
  return p;
}

std::string elbLab(int j, int n) {
  // Multiplying j instead of dividing n avoids false matches from rounding: n = 16 puts the side
  // at j = 4, while n = 10 has no side station.
  const std::string_view place = j == 0       ? " inner arc"
                                 : 2 * j == n ? " outer arc"
                                 : 4 * j == n ? " side"
                                              : "";
  // Room for the 11 characters of the longest 32-bit int, sign included.
  char digits[12];
  char* const end = std::to_chars(digits, digits + sizeof digits, j + 1).ptr;
  // Made in one piece: the label of every station of every elbow.
  std::string s;
  s.reserve(8 + static_cast<size_t>(end - digits) + place.size());
  s.append("Station ").append(digits, static_cast<size_t>(end - digits)).append(place);
  return s;
}

StationLabel stadLab(std::vector<std::string> names) {
  // The closure owns the names, so it can outlive the caller's list. An index outside them falls
  // back to its number: j = 3 with 2 names gives "Station 4".
  return [names = std::move(names)](int j) {
    return "Station " + (j >= 0 && static_cast<size_t>(j) < names.size() ? names[static_cast<size_t>(j)]
                                                                         : std::to_string(j + 1));
  };
}

} // namespace pf
