// `plyforge draw KEY [--mode M] [--unit U] [--set ID=TEXT ...] [--tau T] [--yaw Y --el E]
// [--figure main|second] --out FILE.svg`: draws a fitting's figure, flat (tau 0) or rolled up in 3D, into
// an SVG file. The file carries the print colours unless --tokens keeps the page's theme tokens.
#include "base/units.hpp"
#include "catalog/compute.hpp"
#include "cli_common.hpp"
#include "command_registry.hpp"
#include "documents/svg_raster.hpp"
#include "drawing/mesh.hpp"
#include "drawing/render_figure.hpp"
#include "whole_file.hpp"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace pf::cli {
namespace {

struct DrawOptions {
  std::string key, mode, unit = "in", manufacturing = "manual", figure = "main", out;
  std::vector<std::string> sets;
  double tau = 0, yaw = drawing::YAW_DEFAULT, el = drawing::EL_DEFAULT;
  bool tokens = false;
};

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

int runDraw(const DrawOptions& o) {
  const PageInfo* page = pageOrUsage(o.key);
  if (!page) return EXIT_USAGE;
  if (!std::isfinite(o.tau) || o.tau < 0 || o.tau > 1) {
    std::cerr << "--tau must be a number from 0 (flat) to 1 (formed).\n";
    return EXIT_USAGE;
  }
  if (!std::isfinite(o.yaw)) {
    std::cerr << "--yaw must be a number (radians).\n";
    return EXIT_USAGE;
  }
  Values vals;
  const int unit = unitIndexOf(o.unit);
  const CalcInput in{vals, unitAt(unit),
                     fabModeNamed(fabricationMode(o.manufacturing)).value_or(FabMode::Manual)};
  if (!applyModeAndSets(*page, o.mode, o.sets, in, vals)) return EXIT_USAGE;

  const Result r = drawing::computeWithFigures(page->key, in);
  if (r.err) {
    std::cerr << r.err->title << ": " << r.err->message << "\n";
    return EXIT_ERROR_RESULT;
  }
  if (r.note) {
    std::cerr << r.note->title << ": " << r.note->message << "\n";
    return EXIT_ERROR_RESULT;
  }
  const bool second = o.figure == "second";
  const FigureHook& hook = second ? r.fig2 : r.fig;
  if (!hook) {
    std::cerr << page->name << " has no " << (second ? "second" : "main")
              << " figure in this configuration.\n";
    return EXIT_ERROR_RESULT;
  }
  Drawing d = hook(FigureRequest{o.tau, o.yaw, drawing::clampEl(o.el), false});
  if (d.svg.empty()) {
    std::cerr << "The figure of " << page->name << " is empty.\n";
    return EXIT_ERROR_RESULT;
  }
  std::string svg = d.svg;
  if (!o.tokens) {
    // Print colours, at 1200 pixels across the longer side.
    auto vb = documents::svgViewBox(svg);
    double k = vb ? 1200 / std::max(vb->w, vb->h) : 1;
    svg = documents::svgForFile(svg, vb ? vb->w * k : 1200, vb ? vb->h * k : 1200);
    // Not every SVG renderer knows the central baseline; a shift of 0.35 em centres the texts the same
    // way everywhere.
    svg = replaceAll(std::move(svg), " dominant-baseline=\"central\"", " dy=\"0.35em\"");
  }
  writeFileWhole(o.out, svg);
  return EXIT_RESULT;
}

const CliCommand cmd{
    "draw", "Draw a fitting's figure (flat pattern or 3D roll-up) as SVG", [](CLI::App& sub) {
      auto o = std::make_shared<DrawOptions>();
      addFittingOptions(sub, o->key, o->mode, o->unit);
      addManufacturingOption(sub, o->manufacturing);
      addSetOption(sub, o->sets);
      sub.add_option("--tau", o->tau, "Roll-up from 0 (flat pattern) to 1 (formed part)");
      sub.add_option("--yaw", o->yaw, "3D view turn, radians (default -0.62)");
      sub.add_option("--el", o->el, "3D view elevation, radians, kept within 0.10 to 0.52");
      sub.add_option("--figure", o->figure, "Which figure: main (default) or second")
          ->check(CLI::IsMember({"main", "second"}));
      sub.add_option("--out", o->out, "The SVG file to write")->required();
      sub.add_flag("--tokens", o->tokens, "Keep the page's colour tokens instead of print colours");
      return std::function<int()>([o] { return runDraw(*o); });
    }};
const RegisterCommand reg{cmd};

} // namespace
} // namespace pf::cli
