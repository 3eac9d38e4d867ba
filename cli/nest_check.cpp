// `plyforge nest-check PROJECT.json [--json] [--out COPY.json]`: reads a nesting project file exactly as
// the page imports it, reports parts outside the sheet and the overlap report of its assembled cutting
// paths (shared edges allowed with common-edge cutting), and with --out writes it again. Exit 0 when the
// file reads and has no findings, 1 for a refused file or findings, 2 for usage.
#include "base/error.hpp"
#include "base/json.hpp"
#include "command_registry.hpp"
#include "geometry/sheet_geometry.hpp"
#include "machine_source.hpp"
#include "nest_report.hpp"
#include "nesting/nesting_layout.hpp"
#include "nesting/overlap_report.hpp"
#include "nesting/project_file.hpp"
#include "whole_file.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace pf::cli {
namespace {

struct CheckOptions {
  std::string project, out;
  bool json = false;
};

int runCheck(const CheckOptions& o) {
  try {
    const nest::NestingLayout l = readProjectLayout(o.project);
    geo::OrderedPathsConfig paths;
    paths.commonEdge = l.commonEdge();
    nest::OverlapOptions oo;
    oo.allowSharedEdges = l.commonEdge();
    const auto overlaps = nest::overlapReport(geo::orderedPaths(l, paths), oo);
    const auto outside = outsideParts(l);
    std::vector<std::string> written;
    if (!o.out.empty()) {
      writeFileWhole(o.out, l.serialize());
      written.push_back(o.out);
    }
    const nest::Utilization u = l.utilization();
    if (o.json) {
      Json j = Json::object();
      j["sheet"] = {{"width", l.stock().width}, {"height", l.stock().height}};
      j["spacing"] = l.gap();
      j["commonEdge"] = l.commonEdge();
      j["parts"] = static_cast<int>(l.parts().size());
      j["trayParts"] = static_cast<int>(l.tray().size());
      j["utilization"] = utilizationJson(u);
      j["outside"] = outside;
      j["overlaps"] = overlapsJson(overlaps);
      j["placements"] = placementsJson(l);
      j["files"] = written;
      std::cout << j.dump(2) << "\n";
    } else {
      std::cout << "On sheet: " << l.parts().size() << " pcs · Unplaced: " << l.tray().size() << " pcs. ";
      if (outside.empty()) {
        std::cout << "All parts on the sheet are within the sheet boundary.\n";
      } else {
        std::cout << outside.size() << " pcs outside the sheet boundary:";
        for (const auto& id : outside)
          std::cout << " " << id;
        std::cout << "\n";
      }
      printOverlaps(std::cout, overlaps);
      for (const auto& f : written)
        std::cout << "Saved: " << f << "\n";
    }
    return outside.empty() && overlaps.empty() ? EXIT_RESULT : EXIT_ERROR_RESULT;
  } catch (const UserError& e) {
    std::cerr << e.what() << "\n";
    return EXIT_ERROR_RESULT;
  }
}

const CliCommand cmd{"nest-check", "Check a nesting project file: parts off the sheet and overlaps",
                     [](CLI::App& sub) {
                       auto o = std::make_shared<CheckOptions>();
                       sub.add_option("project", o->project, "The nesting project file")->required();
                       sub.add_flag("--json", o->json, "Print the findings as JSON");
                       sub.add_option("--out", o->out, "Write the project file again here");
                       return std::function<int()>([o] { return runCheck(*o); });
                     }};
const RegisterCommand reg{cmd};

} // namespace
} // namespace pf::cli
