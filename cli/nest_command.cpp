// `plyforge nest --sheet WxH [--spacing S] [--margin M] [--rotations 0,90,180,270] [--budget-ms 3500]
// [--cut-layer NAME] [--assume-mm] [--unit U --mode M --set ID=TEXT --material KEY --thickness MM]
// [--out PROJECT.json] [--dxf SHEET.dxf] [--json] PART...`: nests DXF parts (FILE.dxf[:N]) and the cut
// pieces of fittings (component:KEY[:N], N sets in CNC fabrication) on one sheet. Exit 0 when it nested
// (also with parts left in the tray), 1 when a part or option is refused (nothing written), 2 for usage.
#include "base/error.hpp"
#include "base/json.hpp"
#include "cli_common.hpp"
#include "command_registry.hpp"
#include "geometry/dxf_writer.hpp"
#include "geometry/sheet_geometry.hpp"
#include "nest_parts.hpp"
#include "nest_report.hpp"
#include "nesting/nesting_layout.hpp"
#include "nesting/overlap_report.hpp"
#include "nesting/project_file.hpp"
#include "whole_file.hpp"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <iostream>

namespace pf::cli {
namespace {

struct NestCliOptions {
  std::string sheet;
  double spacing = 0, margin = 0, budgetMs = nest::DEFAULT_BUDGET_MS;
  std::string rotations = "0,90,180,270";
  std::string cutLayer;
  bool assumeMm = false;
  std::string unit = "in", mode, material;
  std::vector<std::string> sets;
  // Optional, so that a thickness that was not given stays apart from a given 0, which is refused.
  std::optional<double> thickness;
  std::string out, dxf;
  bool json = false;
  std::vector<std::string> parts;
};

// Reads the whole text as one finite number. Empty text, trailing characters, "inf" and "nan" give
// nothing.
std::optional<double> number(std::string_view s) {
  double v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

struct PartSpec {
  bool component = false;
  std::string what; // file path or component key
  int count = 1;
};

// "component:KEY[:N]" or "FILE[:N]"; a trailing ":digits" is the count.
std::optional<PartSpec> partSpec(const std::string& text) {
  PartSpec p;
  std::string rest = text;
  const auto colon = rest.rfind(':');
  // The last colon starts a count only when digits alone follow it, so the colon in
  // "C:\parts\a.dxf" stays part of the path. The comparison with "component" keeps a numeric key
  // whole: "component:123" is key 123 once, while "component:elbow:3" is key elbow three times.
  if (colon != std::string::npos && colon + 1 < rest.size() &&
      rest.find_first_not_of("0123456789", colon + 1) == std::string::npos &&
      rest.compare(0, colon, "component") != 0) {
    // stoi would throw on a number too large for int. More than six digits become 1000000 instead,
    // which the quantity check in runNest refuses with its normal message.
    if (rest.size() - colon - 1 > 6)
      p.count = 1000000;
    else
      p.count = std::stoi(rest.substr(colon + 1));
    rest = rest.substr(0, colon);
  }
  if (rest.rfind("component:", 0) == 0) {
    p.component = true;
    // Skips the ten characters of "component:".
    rest = rest.substr(10);
  }
  // Reached by texts such as "component:" and ":3", which name no file or key.
  if (rest.empty()) return std::nullopt;
  p.what = rest;
  return p;
}

// Checks the form of the sheet, rotations and parts first, and those errors are usage errors. The
// work inside the try block then builds the layout, nests it, makes the files and reports.
int runNest(const NestCliOptions& o) {
  // Either case of x separates the two sizes. Only the first one splits, so "1500x3000x2" fails
  // because "3000x2" is not a number.
  const auto x = o.sheet.find_first_of("xX");
  const auto w = x == std::string::npos ? std::nullopt : number(std::string_view(o.sheet).substr(0, x));
  const auto h = x == std::string::npos ? std::nullopt : number(std::string_view(o.sheet).substr(x + 1));
  if (!w || !h) {
    std::cerr << "--sheet takes the sheet's width and height in mm as WxH, for example 1500x3000.\n";
    return EXIT_USAGE;
  }
  std::vector<double> rotations;
  // Runs while at is no more than the length, so an empty last piece is examined too. "0,90" gives
  // 0 and 90, while "0,90," and an empty text are refused.
  for (std::size_t at = 0; at <= o.rotations.size();) {
    const auto comma = std::min(o.rotations.find(',', at), o.rotations.size());
    const auto a = number(std::string_view(o.rotations).substr(at, comma - at));
    if (!a) {
      std::cerr << "--rotations takes angles in degrees separated by commas, for example 0,90,180,270.\n";
      return EXIT_USAGE;
    }
    rotations.push_back(*a);
    at = comma + 1;
  }
  std::vector<PartSpec> specs;
  for (const auto& text : o.parts) {
    const auto p = partSpec(text);
    if (!p) {
      std::cerr << "A part is FILE.dxf[:N] or component:KEY[:N]; got \"" << text << "\".\n";
      return EXIT_USAGE;
    }
    specs.push_back(*p);
  }

  try {
    if (o.thickness && !(std::isfinite(*o.thickness) && *o.thickness > 0))
      throw UserError("Plate thickness must be a positive number in mm.");
    nest::NestingLayout layout(nest::Stock{*w, *h});
    // Counts component instances over all parts of the command line, not per part, so the same key
    // named twice still gets different instance ids.
    int instance = 0;
    for (const auto& spec : specs) {
      // The range applies to each part argument by itself; the total is checked once everything
      // has been added.
      if (spec.count < 1 || spec.count > 50) throw UserError("Quantity per add must be 1 to 50");
      // Makes the record that DXF parts and component pieces have in common. The id is taken from
      // the layout as it stands at that moment, so each record must be added before the next one
      // is made.
      const auto base = [&](std::vector<geo::Entity> entities, std::string label) {
        nest::PartRecord p;
        p.id = nest::nextPartId(layout);
        p.entities = std::move(entities);
        p.label = nest::cutToCodePoints(label, 180);
        if (!o.material.empty()) p.material = o.material;
        p.thickness = o.thickness;
        return p;
      };
      if (!spec.component) {
        const auto entities = dxfPartEntities(spec.what, DxfPartOptions{o.cutLayer, o.assumeMm});
        if (entities.empty()) throw UserError(spec.what + " holds no geometry to nest.");
        // The file is read once, and each copy gets its own entities because base takes them by
        // value.
        for (int n = 0; n < spec.count; ++n)
          layout.addPart(base(entities, std::filesystem::path(spec.what).filename().string()));
        continue;
      }
      const auto pieces = componentPieces(ComponentRequest{spec.what, o.mode, o.unit, o.sets});
      if (!pieces) return EXIT_USAGE;
      // The number of pieces in one full set. A perComponent below 1 counts as 1, and the loop
      // that adds the pieces uses the same rule, so this figure matches the parts really added:
      // values of 2 and 0 give 3.
      int required = 0;
      for (const auto& piece : *pieces)
        required += std::max(1, piece.perComponent);
      for (int set = 1; set <= spec.count; ++set) {
        nest::ComponentInstance ci;
        // With "component:elbow:2" and then "component:elbow", the ids are elbow-1, elbow-2 and
        // elbow-3, while copyIndex runs 1, 2 and starts again at 1.
        ci.componentInstanceId = spec.what + "-" + std::to_string(++instance);
        ci.componentSnapshotId = spec.what;
        ci.requiredPieceCount = required;
        ci.copyIndex = set;
        layout.addComponentInstance(ci);
        // Starts again for every set, so the ordinals run from 1 to requiredPieceCount within one
        // instance.
        int ordinal = 0;
        for (const auto& piece : *pieces) {
          for (int copy = 1; copy <= std::max(1, piece.perComponent); ++copy) {
            nest::PartRecord p = base(piece.entities, piece.label);
            // Ties the part to its set: the instance id says which set, cutPieceId which piece,
            // pieceCopyIndex which copy of that piece, and pieceOrdinal its place in the set.
            nest::ComponentSource s;
            s.componentSnapshotId = ci.componentSnapshotId;
            s.componentInstanceId = ci.componentInstanceId;
            s.cutPieceId = piece.id;
            s.copyIndex = set;
            s.pieceCopyIndex = copy;
            s.pieceOrdinal = ++ordinal;
            s.requiredPieceCount = required;
            p.source = s;
            layout.addPart(std::move(p));
          }
        }
      }
    }
    // Tested before the search, so too many parts are refused without spending the time budget.
    if (layout.parts().size() > nest::PROJECT_PART_LIMIT)
      throw UserError("A nesting project holds at most 500 parts");

    nest::NestOptions no;
    no.gap = o.spacing;
    no.margin = o.margin;
    no.rotations = rotations;
    no.maxMs = o.budgetMs;
    const nest::NestResult r = layout.autoNest(no);
    // Taken after nesting, from the final positions. Overlaps are reported but leave the exit code
    // alone, unlike in nest-check, where they count as a failure.
    const auto overlaps = nest::overlapReport(geo::orderedPaths(layout));

    // Every file is made before the first is written, so a refusal writes nothing.
    const std::string project = o.out.empty() ? "" : layout.serialize();
    const std::string sheetDxf = o.dxf.empty() ? "" : geo::layoutDxf(layout);
    // A path is added only after its file is written, so the report names files that exist.
    std::vector<std::string> written;
    if (!o.out.empty()) {
      writeFileWhole(o.out, project);
      written.push_back(o.out);
    }
    if (!o.dxf.empty()) {
      writeFileWhole(o.dxf, sheetDxf);
      written.push_back(o.dxf);
    }

    if (o.json) {
      Json j = Json::object();
      j["sheet"] = {{"width", *w}, {"height", *h}};
      j["spacing"] = o.spacing;
      j["margin"] = o.margin;
      j["rotations"] = rotations;
      j["budgetMs"] = o.budgetMs;
      // Counts the parts on the sheet together with those left in the tray; nest-check gives the
      // two numbers separately.
      j["parts"] = static_cast<int>(layout.parts().size() + layout.tray().size());
      j["placed"] = r.placed;
      j["unplaced"] = r.unplaced;
      j["usedHeight"] = r.usedHeight;
      j["utilization"] = utilizationJson(r.utilization);
      j["placements"] = placementsJson(layout);
      j["tray"] = trayJson(layout);
      j["overlaps"] = overlapsJson(overlaps);
      j["elapsedMs"] = r.elapsedMs;
      j["files"] = written;
      std::cout << j.dump(2) << "\n";
      // Returns before the text report, so standard output holds the JSON and nothing else.
      return EXIT_RESULT;
    }
    std::cout << nestNotice(r) << "\n";
    printPlacements(std::cout, layout);
    printOverlaps(std::cout, overlaps);
    for (const auto& f : written)
      std::cout << "Saved: " << f << "\n";
    return EXIT_RESULT;
  } catch (const UserError& e) {
    // Only UserError is handled here. Other exceptions go on to main, which prints them and
    // returns the same code.
    std::cerr << e.what() << "\n";
    return EXIT_ERROR_RESULT;
  }
}

const CliCommand cmd{
    "nest", "Nest DXF parts and fittings' cut pieces on one sheet", [](CLI::App& sub) {
      // The parser writes into this object after setup has returned, and the action reads it
      // later, so both rely on the shared pointer captured below.
      auto o = std::make_shared<NestCliOptions>();
      sub.add_option("--sheet", o->sheet, "Sheet width and height in mm, WxH")->required();
      sub.add_option("--spacing", o->spacing, "Spacing between parts in mm (default 0)");
      sub.add_option("--margin", o->margin, "Margin at the sheet edges in mm, added to the spacing");
      sub.add_option("--rotations", o->rotations, "Allowed angles in degrees (default 0,90,180,270)");
      sub.add_option("--budget-ms", o->budgetMs, "Time budget in ms (default 3500; 0: no search)");
      sub.add_option("--cut-layer", o->cutLayer, "The DXF layer that is cut");
      sub.add_flag("--assume-mm", o->assumeMm, "Read DXF files without declared units at 1 unit = 1 mm");
      addUnitOption(sub, o->unit);
      sub.add_option("--mode", o->mode, "Mode of the fittings");
      addSetOption(sub, o->sets);
      sub.add_option("--material", o->material, "Material key written with every part");
      sub.add_option("--thickness", o->thickness, "Plate thickness in mm written with every part");
      sub.add_option("--out", o->out, "Write the nesting project file here");
      sub.add_option("--dxf", o->dxf, "Write the nested sheet as DXF R12 here");
      sub.add_flag("--json", o->json, "Print the result as JSON");
      sub.add_option("parts", o->parts, "FILE.dxf[:N] or component:KEY[:N]")->required();
      return std::function<int()>([o] { return runNest(*o); });
    }};
const RegisterCommand reg{cmd};

} // namespace
} // namespace pf::cli
