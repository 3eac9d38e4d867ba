#include "catalog/output_builders.hpp"

#include "base/number_format.hpp"

#include <algorithm>

namespace pf {

Table posTable2(const std::vector<int>& idx, const std::vector<double>& pos, const StationLabel& labelOf,
                Unit unit) {
  Table t;
  t.title = POS_TABLE_TITLE;
  t.head = {"#", "Station", "Distance"};
  t.rows.reserve(std::min(idx.size(), pos.size()));
  for (size_t k = 0; k < idx.size() && k < pos.size(); ++k)
    t.rows.push_back(cellsOf(static_cast<double>(k + 1), labelOf(idx[k]), fmtLen(pos[k], unit)));
  return t;
}

Table posTable(const std::vector<int>& seq, double pitch, const StationLabel& labelOf, Unit unit) {
  std::vector<double> pos;
  pos.reserve(seq.size());
  for (size_t k = 0; k < seq.size(); ++k)
    pos.push_back(pitch * static_cast<double>(k));
  return posTable2(seq, pos, labelOf, unit);
}

CutPiece cutPiece(std::string id, std::string label, DrawPrim outline, int perComponent) {
  CutPiece p{std::move(id), std::move(label), {}, perComponent};
  p.geo.push_back(std::move(outline));
  return p;
}

std::string elbLab(int j, int n) {
  std::string s = "Station " + std::to_string(j + 1);
  if (j == 0) return s + " inner arc";
  if (2 * j == n) return s + " outer arc";
  if (4 * j == n) return s + " side";
  return s;
}

StationLabel stadLab(std::vector<std::string> names) {
  return [names = std::move(names)](int j) {
    return "Station " + (j >= 0 && static_cast<size_t>(j) < names.size() ? names[static_cast<size_t>(j)]
                                                                         : std::to_string(j + 1));
  };
}

} // namespace pf
