#pragma once
// Output pieces the families share: the station ordinate table and the station labels.
#include "base/units.hpp"
#include "catalog/result.hpp"

#include <functional>
#include <string>
#include <vector>

namespace pf {

using StationLabel = std::function<std::string(int station)>;

inline const char* const POS_TABLE_TITLE = "Layout Station Ordinates (Measured from Start Edge)";

// Row k: (k + 1, label of seq[k], distance pitch x k in the unit).
Table posTable(const std::vector<int>& seq, double pitch, const StationLabel& labelOf, Unit unit);
// The same with explicit distances pos[k].
Table posTable2(const std::vector<int>& idx, const std::vector<double>& pos, const StationLabel& labelOf,
                Unit unit);

// "Station j+1", with " inner arc" at 0, " outer arc" at n/2 and " side" at n/4.
std::string elbLab(int j, int n);
// Labels "Station " + names[j].
StationLabel stadLab(std::vector<std::string> names);

} // namespace pf
