// Automatic nesting against libnest2d (its no-fit-polygon placer, Debian's libnest2d-dev) on the same
// parts, sheet and spacing: the repository's sample sets (tee pieces, plates with holes, concave L and U
// shapes, many small tabs) and the ESICUP strip-packing instances read from PLYFORGE_ESICUP_DIR (default
// /work/shared/benchmarks/esicup; skipped when missing). Each run is one iteration; the counters are
// `util` (sheet utilization, or strip density for ESICUP), `placed`, `parts`, `bad` (overlapping or too
// close pairs and parts off the sheet, checked independently of both nesters) and the real time. The peer
// places concave parts given as they are with overlaps (`bad` > 0), so on sets with concave parts it runs
// a second time on their convex hulls ("libnest2d hulls"), the sound layout to compare with. After the
// last run it prints a verdict on the medians of each set's runs: utilization against the peer's sound
// layout (or ESICUP density against the best published), every part placed, no bad pair, and time — no
// more than the peer takes, within the budget where the peer takes longer. The machine is shared: run it
// with repetitions, interleaved, so that both nesters meet the same load (scripts/bench-nest does).
#include "geometry/dxf_reader.hpp"
#include "nesting/nesting_layout.hpp"
#include "nesting/outline.hpp"

#include "nest_peer/peer.hpp"
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace {

using pf::geo::Entity;
using pf::geo::Point;
namespace nest = pf::nest;

Entity polyline(std::vector<Point> pts) {
  Entity e;
  e.type = pf::geo::EntityType::Polyline;
  e.layer = "CUT";
  e.points = std::move(pts);
  e.bulges.assign(e.points.size(), 0.0);
  e.closed = true;
  return e;
}

Entity circle(double x, double y, double r) {
  Entity e;
  e.type = pf::geo::EntityType::Circle;
  e.layer = "CUT";
  e.points = {{x, y}};
  e.x = x;
  e.y = y;
  e.r = r;
  return e;
}

std::vector<Entity> rect(double w, double h) {
  return {polyline({{0, 0}, {w, 0}, {w, h}, {0, h}})};
}

std::vector<Entity> plate(double w, double h, double r) {
  auto e = rect(w, h);
  e.push_back(circle(w / 2, h / 2, r));
  return e;
}

std::vector<Entity> lShape(double w, double h, double t) {
  return {polyline({{0, 0}, {w, 0}, {w, t}, {t, t}, {t, h}, {0, h}})};
}

std::vector<Entity> uShape(double w, double h, double t) {
  return {polyline({{0, 0}, {w, 0}, {w, h}, {w - t, h}, {w - t, t}, {t, t}, {t, h}, {0, h}})};
}

std::vector<Entity> dxfPart(const std::string& name) {
  std::ifstream in(std::string(NEST_SETS_DIR) + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return pf::geo::parseDxfR12(pf::geo::decodeDxfBytes(s.str())).entities;
}

struct PartSet {
  std::string name;
  double width = 0, height = 0, spacing = 0;
  std::vector<double> rotations{0, 90, 180, 270};
  std::vector<std::pair<std::vector<Entity>, int>> parts;
  bool strip = false;     // ESICUP: all parts must be placed; quality is the density over the used length
  bool overfills = false; // more parts than one sheet holds: judged by the utilization
  double bestDensity = 0; // ESICUP: the best published density
};

std::vector<PartSet> sampleSets() {
  std::vector<PartSet> sets;
  const auto tees = [](double w, double h, int n) {
    PartSet s{"", w, h, 3, {0, 90, 180, 270}, {}, false, false, 0};
    s.parts = {
        {dxfPart("t1.dxf"), n}, {dxfPart("t2.dxf"), n}, {dxfPart("t3.dxf"), n}, {dxfPart("t1_ecc.dxf"), n}};
    return s;
  };
  sets.push_back(tees(1000, 1000, 6));
  sets.back().name = "tees (fits)";
  sets.push_back(tees(1000, 600, 10));
  sets.back().name = "tees (overfills)";
  sets.back().overfills = true;
  PartSet plates{"plates with holes (fits)", 1250, 1000, 3, {0, 90, 180, 270}, {}, false, false, 0};
  plates.parts = {
      {plate(300, 200, 70), 6}, {plate(200, 200, 80), 4}, {rect(60, 40), 12}, {plate(60, 60, 10), 10}};
  sets.push_back(plates);
  plates.name = "plates with holes (overfills)";
  plates.width = 800;
  plates.height = 600;
  plates.overfills = true;
  sets.push_back(plates);
  PartSet concave{"concave L and U (fits)", 1000, 700, 3, {0, 90, 180, 270}, {}, false, false, 0};
  concave.parts = {{lShape(200, 150, 50), 10}, {uShape(180, 120, 40), 8}};
  sets.push_back(concave);
  concave.name = "concave L and U (overfills)";
  concave.width = 600;
  concave.height = 500;
  concave.overfills = true;
  sets.push_back(concave);
  PartSet tabs{"small tabs (fits)", 1000, 1000, 2, {0, 90, 180, 270}, {{rect(30, 20), 156}}, false, false, 0};
  sets.push_back(tabs);
  tabs.name = "small tabs (overfills)";
  tabs.width = 400;
  tabs.height = 400;
  tabs.parts = {{rect(30, 20), 300}};
  tabs.overfills = true;
  sets.push_back(tabs);
  return sets;
}

// --- ESICUP instances: strip height becomes the sheet width, the strip length the sheet height. ---

std::string esicupDir() {
  const char* env = std::getenv("PLYFORGE_ESICUP_DIR");
  return env ? env : "/work/shared/benchmarks/esicup";
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Points transposed (x ↔ y): the strip's fixed height runs along the sheet width.
std::vector<Entity> transposed(const std::vector<Point>& pts) {
  std::vector<Point> t;
  for (const auto& p : pts)
    t.push_back(Point{p.y, p.x});
  return {polyline(t)};
}

// The larger side of a piece's box: a strip that long per piece surely holds them all.
double extent(const std::vector<Point>& pts) {
  double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  for (const auto& p : pts) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  return std::max(maxX - minX, maxY - minY);
}

std::optional<PartSet> esicupXml(const std::string& file, const std::string& name, double best) {
  const std::string text = readAll(esicupDir() + "/" + file);
  if (text.empty()) return std::nullopt;
  std::map<std::string, std::vector<Point>> polys;
  const std::regex polyRe(R"re(<polygon id="([^"]+)"[^>]*>([\s\S]*?)</polygon>)re");
  const std::regex segRe(R"re(<segment[^>]*x0="\s*([-0-9.eE]+)"[^>]*y0="\s*([-0-9.eE]+)")re");
  const auto polysEnd = text.find("<nfps>");
  const std::string polysText = text.substr(0, polysEnd);
  for (std::sregex_iterator it(polysText.begin(), polysText.end(), polyRe), end; it != end; ++it) {
    std::vector<Point> pts;
    const std::string body = (*it)[2];
    for (std::sregex_iterator s(body.begin(), body.end(), segRe); s != end; ++s)
      pts.push_back(Point{std::stod((*s)[1]), std::stod((*s)[2])});
    polys[(*it)[1]] = pts;
  }
  PartSet set{name, 0, 0, 0, {}, {}, true, false, best};
  const auto& board = polys["polygon0"];
  double minY = INFINITY, maxY = -INFINITY;
  for (const auto& p : board) {
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  set.width = maxY - minY;
  const auto lot = text.substr(text.find("<lot>"), text.find("</lot>") - text.find("<lot>"));
  const std::regex pieceRe(R"re(<piece id="[^"]+" quantity="(\d+)">([\s\S]*?)</piece>)re");
  const std::regex angleRe(R"re(angle="([-0-9.]+)")re");
  const std::regex compRe(R"re(idPolygon="([^"]+)")re");
  double length = 0;
  for (std::sregex_iterator it(lot.begin(), lot.end(), pieceRe), end; it != end; ++it) {
    const std::string body = (*it)[2];
    std::smatch m;
    std::regex_search(body, m, compRe);
    const auto& pts = polys[m[1]];
    set.parts.push_back({transposed(pts), std::stoi((*it)[1])});
    if (set.rotations.empty()) {
      for (std::sregex_iterator a(body.begin(), body.end(), angleRe); a != end; ++a)
        set.rotations.push_back(std::stod((*a)[1]));
    }
    length += std::stoi((*it)[1]) * extent(pts);
  }
  set.height = length;
  return set;
}

std::optional<PartSet> esicupJson(const std::string& file, const std::string& name, double stripHeight,
                                  double best) {
  const std::string text = readAll(esicupDir() + "/" + file);
  if (text.empty()) return std::nullopt;
  const auto j = pf::Json::parse(text);
  PartSet set{name, stripHeight, 0, 0, {}, {}, true, false, best};
  double length = 0;
  for (const auto& item : j["items"]) {
    std::vector<Point> pts;
    for (const auto& p : item["shape"]["data"])
      pts.push_back(Point{p[0].get<double>(), p[1].get<double>()});
    if (pts.size() > 1 && pts.front() == pts.back()) pts.pop_back();
    set.parts.push_back({transposed(pts), item["demand"].get<int>()});
    if (set.rotations.empty()) set.rotations = item["allowed_orientations"].get<std::vector<double>>();
    length += item["demand"].get<int>() * extent(pts);
  }
  set.height = length;
  return set;
}

std::vector<PartSet> esicupSets() {
  std::vector<PartSet> sets;
  // The best published densities, from the instances' README.
  if (auto s = esicupXml("shapes0.xml", "ESICUP shapes0", 0.6999)) sets.push_back(*s);
  if (auto s = esicupXml("fu.xml", "ESICUP fu", 0.9240)) sets.push_back(*s);
  if (auto s = esicupXml("albano.xml", "ESICUP albano", 0.8982)) sets.push_back(*s);
  if (auto s = esicupJson("jakobs1.json", "ESICUP jakobs1", 40, 0.8925)) sets.push_back(*s);
  return sets;
}

// --- The independent check: outlines shrunk by 1e-4 mm must not intersect, outlines grown by half the
// spacing less 1e-4 mm must not either, every part within the sheet. ---

ClipperLib::Paths proper(const ClipperLib::Paths& evenOdd) {
  ClipperLib::Paths out;
  ClipperLib::SimplifyPolygons(evenOdd, out, ClipperLib::pftEvenOdd);
  return out;
}

ClipperLib::Paths offset(const ClipperLib::Paths& p, double delta) {
  ClipperLib::ClipperOffset off(2, 5);
  off.AddPaths(p, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
  ClipperLib::Paths out;
  off.Execute(out, delta);
  return out;
}

int badPairs(const std::vector<ClipperLib::Paths>& placed, double spacing, double width, double height) {
  int bad = 0;
  std::vector<ClipperLib::Paths> shrunk, grown;
  std::vector<ClipperLib::IntRect> boxes;
  for (const auto& p : placed) {
    const auto pr = proper(p);
    shrunk.push_back(offset(pr, -1));
    grown.push_back(spacing > 0 ? offset(pr, (spacing * 1e4 - 1) / 2) : shrunk.back());
    ClipperLib::Clipper c;
    c.AddPaths(grown.back(), ClipperLib::ptSubject, true);
    boxes.push_back(c.GetBounds());
    ClipperLib::Clipper raw;
    raw.AddPaths(pr, ClipperLib::ptSubject, true);
    const auto b = raw.GetBounds();
    // Clipper's rectangle has screen axes: `top` is the smallest y, `bottom` the largest.
    if (b.left < -1 || b.top < -1 || b.right > width * 1e4 + 1 || b.bottom > height * 1e4 + 1) ++bad;
  }
  for (std::size_t i = 0; i < placed.size(); ++i) {
    for (std::size_t j = i + 1; j < placed.size(); ++j) {
      const auto &a = boxes[i], &b = boxes[j];
      if (a.right < b.left || b.right < a.left || a.bottom < b.top || b.bottom < a.top) continue;
      ClipperLib::Clipper c;
      c.AddPaths(grown[i], ClipperLib::ptSubject, true);
      c.AddPaths(grown[j], ClipperLib::ptClip, true);
      ClipperLib::Paths x;
      c.Execute(ClipperLib::ctIntersection, x, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
      if (!x.empty()) ++bad;
    }
  }
  return bad;
}

// With PLYFORGE_NEST_SVG_DIR set, every layout is also written there as an SVG picture to look at; a
// height of 0 (a strip) spans the parts.
void drawLayout(const std::string& name, const std::string& who, const std::vector<ClipperLib::Paths>& placed,
                double width, double height) {
  const char* dir = std::getenv("PLYFORGE_NEST_SVG_DIR");
  if (!dir) return;
  double low = 0, top = height;
  if (height <= 0) {
    low = INFINITY;
    top = -INFINITY;
    for (const auto& part : placed)
      for (const auto& ring : part)
        for (const auto& p : ring) {
          low = std::min(low, p.Y / 1e4);
          top = std::max(top, p.Y / 1e4);
        }
    if (placed.empty()) low = top = 0;
  }
  std::string file = name + " " + who;
  for (auto& ch : file)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  std::ofstream out(std::filesystem::path(dir) / (file + ".svg"));
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " << width << " " << top - low
      << "\" width=\"800\" height=\"" << 800 * (top - low) / width << "\">\n<rect width=\"" << width
      << "\" height=\"" << top - low << "\" fill=\"#eee\"/>\n";
  for (const auto& part : placed) {
    out << "<path fill=\"#48c\" fill-rule=\"evenodd\" stroke=\"#024\" stroke-width=\"" << width / 800
        << "\" d=\"";
    for (const auto& ring : part) {
      for (std::size_t i = 0; i < ring.size(); ++i)
        out << (i ? "L" : "M") << ring[i].X / 1e4 << " " << top - ring[i].Y / 1e4;
      out << "Z";
    }
    out << "\"/>\n";
  }
  out << "</svg>\n";
}

struct Outcome {
  int placed = 0, parts = 0, bad = 0;
  double util = 0, ms = 0;
};

double totalArea(const std::vector<ClipperLib::Paths>& polys) {
  double a = 0;
  for (const auto& p : polys) {
    for (const auto& r : proper(p))
      a += ClipperLib::Area(r);
  }
  return a / 1e8;
}

Outcome runOurs(const PartSet& set) {
  nest::NestingLayout l(nest::Stock{set.width, set.height});
  for (const auto& [entities, n] : set.parts) {
    for (int k = 0; k < n; ++k) {
      nest::PartRecord p;
      p.id = nest::nextPartId(l);
      p.entities = entities;
      l.addPart(std::move(p));
    }
  }
  nest::NestOptions o;
  o.gap = set.spacing;
  o.rotations = set.rotations;
  const auto t0 = std::chrono::steady_clock::now();
  const nest::NestResult r = l.autoNest(o);
  Outcome out;
  out.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  out.placed = r.placed;
  out.parts = static_cast<int>(l.parts().size() + l.tray().size());
  std::vector<ClipperLib::Paths> placed;
  for (const auto& item : l.packItems())
    placed.push_back(nest::transformPolys(item.outline->polys, item.part->transform));
  out.bad = badPairs(placed, set.spacing, set.width, set.height);
  drawLayout(set.name, "ours", placed, set.width, set.strip ? 0 : set.height);
  out.util = set.strip ? totalArea(placed) / (set.width * r.usedHeight) : r.utilization.ratio;
  return out;
}

std::vector<pf::bench::PeerPart> peerParts(const PartSet& set) {
  std::vector<pf::bench::PeerPart> parts;
  for (const auto& [entities, n] : set.parts) {
    const nest::Outline o = nest::partOutline(entities);
    ClipperLib::PolyTree tree;
    ClipperLib::Clipper c;
    c.AddPaths(o.polys, ClipperLib::ptSubject, true);
    c.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    const ClipperLib::PolyNode* outer = tree.GetFirst();
    pf::bench::PeerPart part{outer->Contour, {}};
    for (const auto* h : outer->Childs)
      part.holes.push_back(h->Contour);
    for (int k = 0; k < n; ++k)
      parts.push_back(part);
  }
  return parts;
}

Outcome runPeer(const PartSet& set, bool hulls) {
  const auto parts = peerParts(set);
  const auto r = pf::bench::peerNest(parts, std::llround(set.width * 1e4), std::llround(set.height * 1e4),
                                     std::llround(set.spacing * 1e4), set.rotations, hulls);
  Outcome out;
  out.ms = r.ms;
  out.parts = static_cast<int>(parts.size());
  out.placed = static_cast<int>(r.placed.size());
  out.bad = badPairs(r.placed, set.spacing, set.width, set.height);
  drawLayout(set.name, hulls ? "peer hulls" : "peer", r.placed, set.width, set.strip ? 0 : set.height);
  const double area = totalArea(r.placed);
  out.util = set.strip ? area / (set.width * r.top / 1e4) : area / (set.width * set.height);
  return out;
}

// Every run's outcome by set and nester, for the verdict after the last run.
std::map<std::string, std::map<std::string, std::vector<Outcome>>>& outcomes() {
  static std::map<std::string, std::map<std::string, std::vector<Outcome>>> all;
  return all;
}

void report(benchmark::State& state, const PartSet& set, const std::string& who, const Outcome& o) {
  outcomes()[set.name][who].push_back(o);
  state.SetIterationTime(o.ms / 1000);
  state.counters["util"] = o.util;
  state.counters["placed"] = o.placed;
  state.counters["parts"] = o.parts;
  state.counters["bad"] = o.bad;
}

std::vector<PartSet> allSets() {
  auto sets = sampleSets();
  for (auto& s : esicupSets())
    sets.push_back(s);
  return sets;
}

const bool registered = [] {
  for (const auto& set : allSets()) {
    benchmark::RegisterBenchmark((set.name + " / ours").c_str(),
                                 [set](benchmark::State& state) {
                                   for (auto _ : state)
                                     report(state, set, "ours", runOurs(set));
                                 })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((set.name + " / libnest2d").c_str(),
                                 [set](benchmark::State& state) {
                                   for (auto _ : state)
                                     report(state, set, "libnest2d", runPeer(set, false));
                                 })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    // Concave parts as they are make the peer overlap them; fed their convex hulls, as its slicer does,
    // it nests them soundly.
    const auto parts = peerParts(set);
    if (std::all_of(parts.begin(), parts.end(), pf::bench::peerConvex)) continue;
    benchmark::RegisterBenchmark((set.name + " / libnest2d hulls").c_str(),
                                 [set](benchmark::State& state) {
                                   for (auto _ : state)
                                     report(state, set, "libnest2d hulls", runPeer(set, true));
                                 })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

// --- The verdict: the goals checked on the medians of all runs of each set. ---

constexpr double BUDGET_MS = 3500;
// The pass under way when the budget ends is finished, and the layout checked, after it.
constexpr double BUDGET_SLACK = 1.02;
constexpr double UTILIZATION_GOAL = 1.05; // × the peer's, on a set that overfills one sheet
constexpr double DENSITY_BAND = 0.10;     // ESICUP: at most this far below the best published density

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

template <class F> double medianOf(const std::vector<Outcome>& runs, F f) {
  std::vector<double> v;
  for (const auto& o : runs)
    v.push_back(f(o));
  return median(v);
}

// "lowest–highest" time of the runs, ms.
std::string timeRange(const std::vector<Outcome>& runs) {
  double low = INFINITY, high = 0;
  for (const auto& o : runs) {
    low = std::min(low, o.ms);
    high = std::max(high, o.ms);
  }
  return runs.empty() ? "-" : std::to_string(std::lround(low)) + "–" + std::to_string(std::lround(high));
}

std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five;
  in >> one >> five;
  return one.empty() ? "unknown" : one + " (1 min), " + five + " (5 min)";
}

// One line per set: ours against the peer's sound layout (its convex-hull run where it has one), and
// whether the goals hold: utilization or density, every part placed where the set fits, no bad pair,
// and time — no more than the peer takes, and within the budget where the peer takes longer.
int printVerdict(const std::string& loadBefore) {
  int missed = 0;
  std::printf("\nVerdict (medians of the runs of each set; load average before %s, after %s)\n",
              loadBefore.c_str(), loadAverage().c_str());
  std::printf("%-30s %4s %6s %6s %5s %7s %11s %7s %11s %7s %3s  %s\n", "set", "runs", "ours", "peer", "ratio",
              "ours ms", "(range)", "peer ms", "(range)", "placed", "bad", "goals");
  for (const auto& set : allSets()) {
    const auto found = outcomes().find(set.name);
    if (found == outcomes().end() || !found->second.count("ours")) continue;
    const auto& ours = found->second.at("ours");
    const auto peerRuns = found->second.count("libnest2d hulls") ? found->second.find("libnest2d hulls")
                                                                 : found->second.find("libnest2d");
    const bool havePeer = peerRuns != found->second.end();
    const double util = medianOf(ours, [](const Outcome& o) { return o.util; });
    const double ms = medianOf(ours, [](const Outcome& o) { return o.ms; });
    const double peerUtil =
        havePeer ? medianOf(peerRuns->second, [](const Outcome& o) { return o.util; }) : 0;
    const double peerMs = havePeer ? medianOf(peerRuns->second, [](const Outcome& o) { return o.ms; }) : 0;
    int bad = 0, placedLeast = ours.front().placed;
    for (const auto& o : ours) {
      bad = std::max(bad, o.bad);
      placedLeast = std::min(placedLeast, o.placed);
    }
    std::vector<std::string> goals;
    const auto judge = [&](bool ok, const std::string& what) {
      goals.push_back(what + (ok ? " ok" : " MISSED"));
      missed += !ok;
    };
    if (set.strip) {
      judge(util >= set.bestDensity - DENSITY_BAND, "density");
    } else if (set.overfills) {
      if (havePeer) judge(util >= UTILIZATION_GOAL * peerUtil, "utilization");
    } else {
      judge(placedLeast == ours.front().parts, "all placed");
    }
    judge(bad == 0, "no bad pair");
    if (set.strip || havePeer) {
      const double limit = set.strip || peerMs > BUDGET_MS ? BUDGET_MS * BUDGET_SLACK : peerMs;
      judge(ms <= limit, "time");
    } else {
      goals.push_back("(no peer run to compare with)");
    }
    std::string peerName = havePeer ? peerRuns->first : "";
    if (havePeer) {
      int peerBad = 0;
      for (const auto& o : peerRuns->second)
        peerBad = std::max(peerBad, o.bad);
      if (peerBad > 0) goals.push_back("(the peer's layout has " + std::to_string(peerBad) + " bad)");
    }
    std::string line;
    for (const auto& g : goals)
      line += (line.empty() ? "" : ", ") + g;
    const std::string peerRange = havePeer ? timeRange(peerRuns->second) : "-";
    std::printf("%-30s %4zu %6.3f %6.3f %5.2f %7.0f %11s %7.0f %11s %3d/%-3d %3d  %s\n", set.name.c_str(),
                ours.size(), util, peerUtil, peerUtil > 0 ? util / peerUtil : 0.0, ms,
                timeRange(ours).c_str(), peerMs, peerRange.c_str(), placedLeast, ours.front().parts, bad,
                line.c_str());
  }
  std::printf("%s\n", missed ? "Some goals are missed." : "Every goal is met.");
  return missed;
}

} // namespace

int main(int argc, char** argv) {
  const std::string loadBefore = loadAverage();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printVerdict(loadBefore);
  return 0;
}
