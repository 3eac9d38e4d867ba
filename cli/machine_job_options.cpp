/*
 * Turns the command-line options of a machine job into a placed layout and a job for the machine
 * stage. addMachineJobOptions binds the options to a struct that the parser fills, and
 * prepareMachineJob reads that struct afterwards. The preparation checks the sheet and position
 * texts, builds the machine configuration from a JSON record, and then follows one of two routes.
 * A project file brings its own placements and job settings, while a fitting or DXF gives a single
 * geometry that may be moved to a chosen position.
 */
#include "machine_job_options.hpp"

#include "base/error.hpp"
#include "geometry/primitives.hpp"
#include "machine/machine_config.hpp"
#include "nesting/machine_overlap.hpp"

#include <charconv>
#include <iostream>

namespace pf::cli {

namespace {

// Strips spaces and tabs from both ends. Text of nothing else gives an empty string, which must be
// caught first because the subtraction below needs a found position.
std::string trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// "AxB" or "A,B" as two finite numbers.
std::optional<std::pair<double, double>> numberPair(const std::string& text, char separator) {
  const auto at = text.find(separator);
  if (at == std::string::npos) return std::nullopt;
  double a = 0, b = 0;
  const char* s = text.data();
  const auto ra = std::from_chars(s, s + at, a);
  const auto rb = std::from_chars(s + at + 1, s + text.size(), b);
  // Both numbers must use up their whole side of the separator. "1500x3000" gives 1500 and 3000,
  // but "1500 x 3000" fails because the first number stops at the space, and "1,2,3" fails at the
  // second comma. from_chars also reads "inf" and "nan", hence the finite test.
  if (ra.ec != std::errc() || ra.ptr != s + at || rb.ec != std::errc() || rb.ptr != s + text.size() ||
      !std::isfinite(a) || !std::isfinite(b))
    return std::nullopt;
  return std::pair{a, b};
}

// Writes the options as the record MachineConfig is built from. Options that were not given are
// left out rather than written as empty or zero, apart from the start corner and the custom
// commands, which get a fallback here.
Json machineRecord(const MachineJobOptions& o) {
  Json r = Json::object();
  // rfind with position 0 is a prefix test. A key that does not begin with "laser-" counts as
  // plasma, so a new laser profile needs that prefix.
  r["machineType"] = o.profile.rfind("laser-", 0) == 0 ? "laser" : "plasma";
  if (!o.material.empty()) r["material"] = o.material;
  if (!o.laserSource.empty()) r["laserSource"] = o.laserSource;
  if (o.thickness) r["thickness"] = *o.thickness;
  if (o.kerf) r["kerf"] = *o.kerf;
  if (o.speed) r["speed"] = *o.speed;
  r["postprocessor"] = o.profile;
  if (!o.extension.empty()) r["fileExtension"] = o.extension;
  if (!o.openPaths.empty()) r["openPathPolicy"] = o.openPaths;
  if (!o.programUnit.empty()) r["programUnit"] = o.programUnit;
  // The profile's own corner applies when none is chosen, as on the machine step.
  r["startCorner"] = o.origin.empty() ? defaultStartCorner(o.profile) : o.origin;
  // The custom options are read for these two profiles only; with another profile they have no
  // effect.
  if (o.profile == "plasma-custom" || o.profile == "laser-custom") {
    Json header = Json::array();
    const std::string init = o.customInit.value_or("");
    std::size_t from = 0;
    // Splits at ';' and drops blank pieces: "G21; G90;" gives "G21" and "G90", and the empty piece
    // after the last ';' is skipped. At the end of the text, from becomes size + 1, which stops
    // the loop.
    while (from <= init.size()) {
      const auto to = std::min(init.find(';', from), init.size());
      if (const std::string piece = trimmed(init.substr(from, to - from)); !piece.empty())
        header.push_back(piece);
      from = to + 1;
    }
    r["customProfile"] = {{"name", o.customName.value_or("Custom machine")},
                          {"header", header},
                          {"on", o.customOn.value_or("M3")},
                          {"off", o.customOff.value_or("M5")},
                          {"end", o.customEnd.value_or("M30")}};
  }
  if (!o.arcCenter.empty()) r["arcCenterMode"] = o.arcCenter;
  if (o.power) r["power"] = *o.power;
  if (o.powerMax) r["powerMaximum"] = *o.powerMax;
  return r;
}

} // namespace

// The parser keeps references to the members of o and writes them while parsing, so o must outlive
// this call and stay at the same address.
void addMachineJobOptions(CLI::App& sub, MachineJobOptions& o) {
  sub.add_option("input", o.input.input,
                 "A fitting key (computed in auto fabrication), a DXF file or a nesting project file (.json)")
      ->required();
  sub.add_option("--mode", o.input.mode, "The fitting's mode");
  sub.add_option("--unit", o.input.unit, "Unit of the fitting's dimensions (default in)")
      ->check(CLI::IsMember({"in", "mm", "cm"}));
  sub.add_option("--set", o.input.sets, "A fitting field, ID=TEXT (repeatable)");
  // The accepted profile names come from the postprocessor table, so an entry added there is
  // accepted here without a change.
  std::vector<std::string> keys;
  for (const auto& p : POSTPROCESSORS)
    keys.emplace_back(p.key);
  sub.add_option("--profile", o.profile, "Postprocessor (default plasma-generic)")
      ->check(CLI::IsMember(keys));
  sub.add_option("--material", o.material, "Material loaded")
      ->check(CLI::IsMember({"galvanized", "304", "aluminum"}));
  sub.add_option("--thickness", o.thickness, "Plate thickness, mm");
  sub.add_option("--kerf", o.kerf, "Kerf width, mm (the path runs half of it outside the part)");
  sub.add_option("--speed", o.speed, "Cutting speed, mm/min");
  sub.add_option("--origin", o.origin, "Program origin corner of the part group")
      ->check(CLI::IsMember({"bottom-left", "bottom-right", "top-left", "top-right"}));
  sub.add_option("--program-unit", o.programUnit, "Program unit")->check(CLI::IsMember({"mm", "in"}));
  sub.add_option("--arc-center", o.arcCenter, "Arc I/J mode")->check(CLI::IsMember({"relative", "absolute"}));
  sub.add_option("--open-paths", o.openPaths, "Open cut lines with a kerf")
      ->check(CLI::IsMember({"reject", "centerline"}));
  sub.add_option("--extension", o.extension, "File extension")->check(CLI::IsMember({"txt", "nc", "gcode"}));
  sub.add_option("--power", o.power, "Laser S power value");
  sub.add_option("--power-max", o.powerMax, "Controller S power limit");
  sub.add_option("--laser-source", o.laserSource, "Laser source")->check(CLI::IsMember({"fiber", "co2"}));
  sub.add_option("--custom-name", o.customName, "Custom profile name");
  sub.add_option("--custom-init", o.customInit, "Custom init commands, separated by ';'");
  sub.add_option("--custom-on", o.customOn, "Custom cut-on command");
  sub.add_option("--custom-off", o.customOff, "Custom cut-off command");
  sub.add_option("--custom-end", o.customEnd, "Custom end command");
  sub.add_option("--sheet", o.sheet, "Sheet size WxH, mm");
  sub.add_option("--at", o.at, "Where the piece's lower-left corner lies on the sheet, X,Y in mm");
  sub.add_flag("--common-edge", o.commonEdge, "Cut shared edges once");
  sub.add_flag("--json", o.json, "Print JSON");
}

std::optional<PreparedJob> prepareMachineJob(const MachineJobOptions& o) {
  std::optional<std::pair<double, double>> sheet, at;
  // The assignment inside the condition keeps the parsed pair for later use. An option that was
  // not given leaves its pair empty and is no error.
  if (!o.sheet.empty() && !(sheet = numberPair(o.sheet, 'x'))) {
    std::cerr << "--sheet takes WxH in millimetres, for example 1500x3000.\n";
    return std::nullopt;
  }
  if (!o.at.empty() && !(at = numberPair(o.at, ','))) {
    std::cerr << "--at takes X,Y in millimetres, for example 10,10.\n";
    return std::nullopt;
  }
  const MachineConfig machine(machineRecord(o));
  if (isProjectFile(o.input.input)) {
    if (at) {
      std::cerr << "--at places a single piece; the parts of a nesting project are already placed.\n";
      return std::nullopt;
    }
    // The sheet, common-edge cutting and manual cut order are the project's; the machine is the options'.
    const nest::NestingLayout project = readProjectLayout(o.input.input);
    // Whatever machine layoutMachineJob put in the job, the one from the options is set
    // afterwards.
    MachineJob job = nest::layoutMachineJob(project, machine);
    job.machine = machine;
    // The flag can switch common-edge cutting on for a project but cannot switch it off.
    job.commonEdge = job.commonEdge || o.commonEdge;
    // A sheet given on the command line replaces the project's; otherwise the project's stays.
    if (sheet) job.sheet = SheetSize{sheet->first, sheet->second};
    return PreparedJob{geo::PartsLayout(project.placed()), std::move(job)};
  }
  const auto geometry = machineInputGeometry(o.input);
  if (!geometry) return std::nullopt;
  // A copy of the parts, because they may be moved below and then go into a new layout.
  std::vector<geo::PlacedPart> parts = geometry->layout("auto").parts();
  if (at && !parts.empty()) {
    const geo::Bounds b = geo::bounds(parts.front().entities);
    // Brings the lower-left corner of the bounds to the wanted point. With a corner at 5,-2 and
    // "--at 10,10" the shift is 5,12. Without --at the piece stays where the layout put it.
    const geo::Transform move{at->first - b.minX, at->second - b.minY};
    for (auto& e : parts.front().entities)
      e = geo::transformEntity(e, move);
  }
  PreparedJob p{geo::PartsLayout(std::move(parts)), MachineJob{machine, o.commonEdge, {}, std::nullopt, {}}};
  if (sheet) p.job.sheet = SheetSize{sheet->first, sheet->second};
  return p;
}

} // namespace pf::cli
