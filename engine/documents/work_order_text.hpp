#pragma once
// The texts of a work order's rows and boxes, kept apart from the drawing so they can be checked as text.
#include "documents/work_order_input.hpp"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace pf::documents {

struct RowText {
  std::string left, right;
  bool operator==(const RowText&) const = default;
};
std::ostream& operator<<(std::ostream& os, const RowText& r);

// ① .. ⑩ for 1 to 10, "(n)" otherwise.
std::string calloutMark(int n);

// A label "name value" split at its last blank; without a blank the value is empty.
struct SplitLabel {
  std::string name, value;
  bool hasValue = false;
};
SplitLabel splitLabel(const std::string& label);

// Callouts in number order (stable for equal numbers).
std::vector<WorkOrderCallout> sortedCallouts(std::vector<WorkOrderCallout> dims);

// A callout row: its mark, the drawing's name for it and its value; `keyName`, the key row it stands for,
// leads the name when it says more than the drawing's short word.
RowText calloutRow(const WorkOrderCallout& c, const std::string& unit, const std::string& keyName = "");
// The callout a key row refers to: one with the same name and value text, else the first with the same value.
const WorkOrderCallout* calloutOf(const WorkOrderKeyRow& row, const std::vector<WorkOrderCallout>& sortedDims,
                                  const std::function<std::string(double)>& formatNumber);
// The callout table, each callout named after the first key row that refers to it.
std::vector<RowText> calloutRows(const std::vector<WorkOrderCallout>& sortedDims,
                                 const std::vector<WorkOrderKeyRow>& key, const std::string& unit,
                                 const std::function<std::string(double)>& formatNumber);
RowText keyRowText(size_t index, const WorkOrderKeyRow& row, const std::vector<WorkOrderCallout>& sortedDims,
                   const std::string& unit, const std::function<std::string(double)>& formatNumber);
RowText listRowText(size_t index, const WorkOrderListRow& row, const std::string& unit);

// "Quantity: 4 · Material: Aluminum · Gauge: 24 ga", the material and gauge only when known.
std::string makeLine(const WorkOrderMake& make);

// The inputs as "label value" joined with "  ·  ".
std::string inputsLine(const std::vector<std::pair<std::string, std::string>>& parameters);

// Breaks text character by character: a line ends before the character that would make it wider than
// maxWidth (as measured); a line always holds at least one character.
std::vector<std::string> wrapCharacters(const std::string& text, double maxWidth,
                                        const std::function<double(const std::string&)>& measure);

// Section titles.
std::string calloutSectionTitle();
std::string keySectionTitle();
std::string listSectionTitle(size_t count);

} // namespace pf::documents
