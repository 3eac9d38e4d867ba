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

RowText calloutRow(const WorkOrderCallout& c, const std::string& unit);
RowText keyRowText(size_t index, const WorkOrderKeyRow& row, const std::vector<WorkOrderCallout>& sortedDims,
                   const std::string& unit, const std::function<std::string(double)>& formatNumber);
RowText listRowText(size_t index, const WorkOrderListRow& row, const std::string& unit);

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
