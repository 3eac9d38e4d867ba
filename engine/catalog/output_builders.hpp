#pragma once
// Output pieces the families share: the station ordinate table, the station labels and cut pieces.
#include "base/units.hpp"
#include "catalog/result.hpp"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pf {

using StationLabel = std::function<std::string(int station)>;

inline const char* const POS_TABLE_TITLE = "Layout Station Ordinates (Measured from Start Edge)";

// Row k: (k + 1, label of seq[k], distance pitch x k in the unit).
Table posTable(const std::vector<int>& seq, double pitch, const StationLabel& labelOf, Unit unit);
// The same with explicit distances pos[k].
Table posTable2(const std::vector<int>& idx, const std::vector<double>& pos, const StationLabel& labelOf,
                Unit unit);

// A table row made in place from its cells, which it takes over (a braced row would copy every text).
template <class... T> std::vector<Cell> cellsOf(T&&... cells) {
  std::vector<Cell> row;
  row.reserve(sizeof...(T));
  (row.emplace_back(std::forward<T>(cells)), ...);
  return row;
}

// A cut piece of one outline, which it takes over (a braced list would copy it).
CutPiece cutPiece(std::string id, std::string label, DrawPrim outline, int perComponent = 1);

// "Station j+1", with " inner arc" at 0, " outer arc" at n/2 and " side" at n/4.
std::string elbLab(int j, int n);
// Labels "Station " + names[j].
StationLabel stadLab(std::vector<std::string> names);

} // namespace pf
