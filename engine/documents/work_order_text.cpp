/*
 * Builds the text of the work order's tables and lines, without any drawing. Callouts and key rows
 * are linked by comparing printed text: calloutOf formats a key value with the same function that
 * prints it and looks for a callout label ending in that text. The callout table uses the link to
 * borrow the key row's name, and the key table uses it to print a "Ref" mark.
 */
#include "documents/work_order_text.hpp"

#include <algorithm>
#include <cctype>

namespace pf::documents {
namespace {

std::string trimRight(std::string s) {
  // The cast matters: isspace is undefined for the negative char values that UTF-8 bytes can have.
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
    s.pop_back();
  return s;
}

// Length of the UTF-8 sequence that starts with byte c (1 for a stray continuation byte).
size_t sequenceLength(unsigned char c) {
  // Bytes from 0xF8 up aren't valid lead bytes; they fall through to the next test and count as 1.
  // The middle dot starts with 0xC2 and gives 2.
  if (c >= 0xF0 && c < 0xF8) return 4;
  if (c >= 0xE0) return c < 0xF0 ? 3 : 1;
  if (c >= 0xC0) return 2;
  return 1;
}

// A value text already carries its own unit (a degree sign, an inch mark, "—") unless it ends in a digit.
bool carriesUnit(const std::string& value) {
  return !value.empty() && !std::isdigit(static_cast<unsigned char>(value.back()));
}

// Numbers fall back to plain JSON notation when there is no formatter. Anything that is neither
// number nor text gives "", which the callers take as having no value.
std::string keyValueText(const WorkOrderKeyRow& row, const std::function<std::string(double)>& formatNumber) {
  if (row.value.is_number()) {
    double v = row.value.get<double>();
    return formatNumber ? formatNumber(v) : Json(v).dump();
  }
  if (row.value.is_string()) return row.value.get<std::string>();
  return "";
}

} // namespace

std::ostream& operator<<(std::ostream& os, const RowText& r) {
  return os << "{\"" << r.left << "\", \"" << r.right << "\"}";
}

std::string calloutMark(int n) {
  static const char* const CIRCLED[] = {"\u2460", "\u2461", "\u2462", "\u2463", "\u2464",
                                        "\u2465", "\u2466", "\u2467", "\u2468", "\u2469"};
  // Circled digits cover 1 to 10 here; 11 prints as "(11)".
  if (n >= 1 && n <= 10) return CIRCLED[n - 1];
  return "(" + std::to_string(n) + ")";
}

// "Top width 24.5" splits into "Top width" and "24.5". A label without a blank is all name and has
// no value.
SplitLabel splitLabel(const std::string& label) {
  size_t at = label.rfind(' ');
  if (at == std::string::npos) return {label, "", false};
  return {trimRight(label.substr(0, at)), label.substr(at + 1), true};
}

std::vector<WorkOrderCallout> sortedCallouts(std::vector<WorkOrderCallout> dims) {
  // Stable, so callouts that share a number keep the order in which they came.
  std::stable_sort(dims.begin(), dims.end(), [](const auto& a, const auto& b) { return a.n < b.n; });
  return dims;
}

RowText calloutRow(const WorkOrderCallout& c, const std::string& unit, const std::string& keyName) {
  SplitLabel s = splitLabel(c.label);
  // The drawing's short word ("Max") says where the line is; the key row it matches says what it is.
  const std::string name = keyName.empty() || keyName == s.name ? s.name : keyName + " (" + s.name + ")";
  RowText r{calloutMark(c.n) + "  " + name, ""};
  // "Max 24.5" with unit "in" prints "24.5 in"; a value ending in a degree sign keeps only that.
  if (s.hasValue) r.right = carriesUnit(s.value) || unit.empty() ? s.value : s.value + " " + unit;
  return r;
}

// The result points into sortedDims and is valid only as long as that vector is left unchanged.
const WorkOrderCallout* calloutOf(const WorkOrderKeyRow& row, const std::vector<WorkOrderCallout>& sortedDims,
                                  const std::function<std::string(double)>& formatNumber) {
  const std::string value = keyValueText(row, formatNumber);
  if (value.empty()) return nullptr;
  // Name and value together are tried first, since several callouts may show the same value: with
  // "Left 12" and "Right 12", a key row "Right" of 12 has to find the second. Only then does the
  // value alone decide.
  for (const auto& c : sortedDims) {
    SplitLabel s = splitLabel(c.label);
    if (s.hasValue && s.name == row.name && s.value == value) return &c;
  }
  for (const auto& c : sortedDims) {
    SplitLabel s = splitLabel(c.label);
    if (s.hasValue && s.value == value) return &c;
  }
  return nullptr;
}

std::vector<RowText> calloutRows(const std::vector<WorkOrderCallout>& sortedDims,
                                 const std::vector<WorkOrderKeyRow>& key, const std::string& unit,
                                 const std::function<std::string(double)>& formatNumber) {
  std::vector<RowText> rows;
  for (const auto& c : sortedDims) {
    std::string keyName;
    for (const auto& k : key)
      if (calloutOf(k, sortedDims, formatNumber) == &c) {
        keyName = k.name;
        break;
      }
    rows.push_back(calloutRow(c, unit, keyName));
  }
  return rows;
}

RowText keyRowText(size_t index, const WorkOrderKeyRow& row, const std::vector<WorkOrderCallout>& sortedDims,
                   const std::string& unit, const std::function<std::string(double)>& formatNumber) {
  std::string value = keyValueText(row, formatNumber);
  RowText r;
  r.left = std::to_string(index + 1) + ". " + row.name;
  if (!row.desc.empty()) r.left += " (" + row.desc + ")";
  if (const WorkOrderCallout* match = calloutOf(row, sortedDims, formatNumber))
    r.left += "  Ref " + calloutMark(match->n);
  r.right = value.empty() ? "\u2014" : value;
  // An absent unit is the display unit; the empty unit marks a pure number (a count) and prints none.
  std::string u = row.unit ? *row.unit : unit;
  if (u == "\u00b0") {
    r.right += u; // degrees read "90.0°", as the callouts print them
  } else if (!u.empty()) {
    r.right += " " + u;
  }
  if (!row.frac.empty()) r.right += " (" + row.frac + ")";
  return r;
}

RowText listRowText(size_t index, const WorkOrderListRow& row, const std::string& unit) {
  RowText r;
  r.left = std::to_string(index + 1) + ". " + row.name;
  if (!row.desc.empty()) r.left += " (" + row.desc + ")";
  r.right = unit.empty() ? row.value : row.value + " " + unit;
  if (!row.extra.empty()) r.right += "  " + row.extra;
  return r;
}

std::string makeLine(const WorkOrderMake& make) {
  std::string out = "Quantity: " + std::to_string(make.quantity);
  if (!make.material.empty()) out += " \u00b7 Material: " + make.material;
  if (!make.gauge.empty()) out += " \u00b7 Gauge: " + make.gauge;
  return out;
}

std::string inputsLine(const std::vector<std::pair<std::string, std::string>>& parameters) {
  std::string out;
  for (size_t i = 0; i < parameters.size(); ++i) {
    if (i) out += "  \u00b7  ";
    out += parameters[i].first + " " + parameters[i].second;
  }
  return out;
}

// Breaks between characters, not words, and measures the whole candidate line each time. At one
// unit per character and a limit of 4, "abcdef" becomes "abcd" and "ef". Empty text gives no
// lines.
std::vector<std::string> wrapCharacters(const std::string& text, double maxWidth,
                                        const std::function<double(const std::string&)>& measure) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size();) {
    // The min keeps a sequence cut off at the end of the text from reaching past it.
    size_t len = std::min(sequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
    std::string ch = text.substr(i, len);
    i += len;
    // A character wider than the limit still gets a line of its own; without the empty test a
    // blank line would be added before it.
    if (!line.empty() && measure(line + ch) > maxWidth) {
      lines.push_back(line);
      line.clear();
    }
    line += ch;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Layout::section repeats these titles on each page that a table continues on.
std::string calloutSectionTitle() {
  return "Drawing Callouts (Matches [#] on Flat Pattern)";
}
std::string keySectionTitle() {
  return "Key Fabrication Dimensions";
}
std::string listSectionTitle(size_t count) {
  return "Cut List & Ordinates (" + std::to_string(count) + " items)";
}

} // namespace pf::documents
