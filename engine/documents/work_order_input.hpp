#pragma once
// What a work order is made from: computed data only (drawings, callouts, key rows, cut list, inputs).
#include "base/json.hpp"
#include "documents/maker_website.hpp"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pf::documents {

// A numbered callout of the flat figure: its number and its label, "name value" split at the last blank.
struct WorkOrderCallout {
  int n = 0;
  std::string label;
};

struct WorkOrderKeyRow {
  std::string name, desc;
  Json value; // a number (formatted with the application's number format) or a text
  bool hl = false;
  // nullopt: the display unit; "": a pure number, no unit; otherwise printed after the value ("°").
  std::optional<std::string> unit;
  std::string frac{}; // the inch fraction the page shows beside the value ("7-1/2\""), or empty
};

struct WorkOrderListRow {
  std::string name, desc, value, extra; // value in the display unit; extra printed as it stands
};

// A drawing as the manual SVG of its geometry, produced for a given stroke width in millimetres; the viewBox
// is the geometry's box and does not depend on the stroke width.
using DrawingSvg = std::function<std::string(double strokeWidth)>;

struct WorkOrderDate {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0;
};

// What the shop makes: how many, of which sheet. Material and gauge are empty when they are not known.
struct WorkOrderMake {
  int quantity = 1;
  std::string material, gauge;
};

struct WorkOrderInput {
  std::string name, modeName, unit, no, note;
  DrawingSvg geometry; // the flat pattern; empty means there is none
  DrawingSvg auxGeometry;
  std::string auxName = "Top view";
  std::vector<WorkOrderCallout> dims;
  std::vector<WorkOrderKeyRow> key;
  std::vector<WorkOrderListRow> list;
  std::vector<std::pair<std::string, std::string>> parameters;
  std::function<std::string(double)> formatNumber;
  WorkOrderDate date;                                   // the local date and time the order is made
  std::string makerWebsite = documents::makerWebsite(); // printed in the footer
  WorkOrderMake make{};                                 // the quantity, material and gauge line
};

} // namespace pf::documents
