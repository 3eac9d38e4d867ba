// `plyforge calc KEY [--mode M] [--unit in|mm|cm] [--manufacturing manual|auto] [--set ID=TEXT ...]
// [--json]`: computes a fitting from typed values. Exit 0 for a result, 1 for an error result, 2 for a usage
// error.
#include "base/number_format.hpp"
#include "base/units.hpp"
#include "catalog/compute.hpp"
#include "catalog/result_text.hpp"
#include "cli_common.hpp"
#include "command_registry.hpp"

#include <iostream>
#include <set>

namespace pf::cli {
namespace {

// The defaults for unit and manufacturing are values their options accept, so runCalc can convert
// them without a check for absence. An empty mode means that --mode was not given.
struct CalcOptions {
  std::string key, mode, unit = "in", manufacturing = "manual";
  std::vector<std::string> sets;
  bool json = false;
};

// The degree sign sits directly against the number and other units follow a space: 45 with DEG
// becomes "45°", 12 with "in" becomes "12 in". A fraction, if there is one, is added in
// parentheses.
std::string keyValue(const KeyRow& k, int unitIndex) {
  const std::string unit = keyRowUnit(k, unitAt(unitIndex));
  std::string s = k.value + (unit.empty() ? "" : unit == DEG ? unit : " " + unit);
  const std::string frac = keyRowFraction(k, unitAt(unitIndex));
  return frac.empty() ? s : s + " (" + frac + ")";
}

std::string cellText(const Cell& c) {
  if (const auto* s = std::get_if<std::string>(&c)) return *s;
  return fmt(std::get<double>(c), 0);
}

// Works in two passes: all the cells are measured first, then the lines are printed, because a
// later row can widen a column that the heading has already used.
void printTable(const Table& t, const std::string& fallbackTitle) {
  std::cout << "\n" << (t.title.empty() ? fallbackTitle : t.title) << "\n";
  std::vector<size_t> width(t.head.size(), 0);
  auto measure = [&](size_t i, const std::string& s) {
    // A row may have more cells than the heading; the width list grows to fit it.
    if (i >= width.size()) width.resize(i + 1, 0);
    // Column widths in characters, not bytes, so "°" and "×" line up.
    size_t n = 0;
    // In UTF-8 the continuation bytes have the top bits 10, so only bytes without them start a
    // character: "45°" takes 4 bytes and counts as 3.
    for (unsigned char ch : s)
      if ((ch & 0xC0) != 0x80) ++n;
    width[i] = std::max(width[i], n);
    return n;
  };
  for (size_t i = 0; i < t.head.size(); ++i)
    measure(i, t.head[i]);
  for (const auto& row : t.rows)
    for (size_t i = 0; i < row.size(); ++i)
      measure(i, cellText(row[i]));
  auto line = [&](const std::vector<std::string>& cells) {
    std::cout << " ";
    for (size_t i = 0; i < cells.size(); ++i) {
      // Measuring again only fetches the character count, since the first pass has seen this text.
      // That is also why width[i] - n cannot drop below zero, which would wrap round to a huge
      // padding length.
      const size_t n = measure(i, cells[i]);
      std::cout << " " << cells[i] << std::string(width[i] - n, ' ') << (i + 1 < cells.size() ? " |" : "");
    }
    std::cout << "\n";
  };
  line(t.head);
  for (const auto& row : t.rows) {
    std::vector<std::string> cells;
    for (const auto& c : row)
      cells.push_back(cellText(c));
    line(cells);
  }
}

void printResult(const PageInfo& page, const std::string& mode, const Result& r, int unit) {
  std::cout << page.name;
  for (const auto& m : page.modes)
    if (m.id == mode) std::cout << " · " << m.title;
  std::cout << "\n\nKey Dimensions\n";
  for (size_t i = 0; i < r.key.size(); ++i) {
    const auto& k = r.key[i];
    std::cout << (k.hl ? "* " : "  ") << i + 1 << ". " << k.name << ": " << keyValue(k, unit);
    if (!k.desc.empty()) std::cout << "  — " << k.desc;
    std::cout << "\n";
  }
  std::cout << "\nCut List & Ordinates (" << r.list.size() << " items)\n";
  for (const auto& l : r.list) {
    std::cout << "  " << l.label << " — " << l.detail << ": " << l.value << " " << unitText(unit);
    // The second value follows the unit and gets none of its own.
    if (l.value2) std::cout << " / " << *l.value2;
    std::cout << "\n";
  }
  // A result may carry a list of tables, a single table or both, and whatever is there is printed.
  for (const auto& t : r.tables)
    printTable(t, "All data");
  if (r.table) printTable(*r.table, "All data");
  if (!r.cutPieces.empty()) {
    std::cout << "\nCut pieces\n";
    for (const auto& p : r.cutPieces)
      std::cout << "  " << p.id << "  " << p.label << " × " << p.perComponent << "\n";
  }
  if (!r.tip.empty()) std::cout << "\nTip\n" << plainText(r.tip) << "\n";
}

// Settles the key, then the mode, then the typed values, because each step needs the one before
// it: the fields that --set may name depend on the configuration.
int runCalc(const CalcOptions& o) {
  const PageInfo* page = pageOrUsage(o.key);
  if (!page) return EXIT_USAGE;
  Values vals;
  if (!applyMode(*page, o.mode, vals)) return EXIT_USAGE;
  const int unit = unitIndexOf(o.unit);
  // The input reads vals, so what applySets stores below reaches calcOutput without building the
  // input again.
  CalcInput in{vals, unitAt(unit), fabModeNamed(fabricationMode(o.manufacturing)).value_or(FabMode::Manual)};
  // The configuration as chosen by --mode: a --set of the mode id does not rename what is printed.
  const std::string mode = modeOf(page->key, vals).value_or("");
  if (!applySets(*page, mode, o.sets, in, vals)) return EXIT_USAGE;

  const Result r = calcOutput(page->key, in);
  // Printed before the error and note checks, so with --json those outcomes also put the full
  // result on stdout. An error then adds its text on stderr, where it cannot spoil the JSON.
  if (o.json) std::cout << toJson(r).dump(2) << "\n";
  if (r.err) {
    std::cerr << r.err->title << ": " << r.err->message << "\n";
    return EXIT_ERROR_RESULT;
  }
  // A note ends the command without dimensions but, unlike an error, with exit code 0.
  if (r.note) {
    if (!o.json) std::cout << r.note->title << ": " << r.note->message << "\n";
    return EXIT_RESULT;
  }
  if (!o.json) printResult(*page, mode, r, unit);
  return EXIT_RESULT;
}

const CliCommand cmd{"calc", "Compute a fitting's flat pattern from typed values", [](CLI::App& sub) {
                       // Shared with the returned action, because the options write into it after
                       // this function has returned.
                       auto o = std::make_shared<CalcOptions>();
                       addFittingOptions(sub, o->key, o->mode, o->unit);
                       addManufacturingOption(sub, o->manufacturing);
                       addSetOption(sub, o->sets);
                       sub.add_flag("--json", o->json, "Print the result object as JSON");
                       return std::function<int()>([o] { return runCalc(*o); });
                     }};
const RegisterCommand reg{cmd};

} // namespace
} // namespace pf::cli
