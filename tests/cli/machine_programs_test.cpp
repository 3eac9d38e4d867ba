// Every G-code program `plyforge post` writes is read back by LinuxCNC's standalone interpreter, a reader
// that shares nothing with the writer: it must accept the whole program, cut exactly the part's extents
// (grown by the kerf), switch the torch on and off in pairs and never move with the torch on between cuts.
#include "base/json.hpp"
#include "cli_run.hpp"
#include "geometry/dxf_reader.hpp"
#include "geometry/dxf_writer.hpp"
#include "geometry/primitives.hpp"
#include "support/file_bytes.hpp"
#include "support/run_command.hpp"
#include "support/test_paths.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <future>
#include <numbers>
#include <regex>
#include <sstream>
#include <thread>

using namespace pf;
using pf::test::plyforge;

namespace {

namespace fs = std::filesystem;

// The sum of one replayed program, filled by replayWithLinuxCnc and, for inch programs, rescaled
// by fixUnits. Only the moves made with feed or arc calls count towards the extents and the
// length; rapids do not.
struct Replayed {
  std::string error; // empty when the interpreter read the program and every rule held
  // The limits start inverted, so the first point given to include() sets all four. A program
  // without any cutting move keeps them infinite and so fails the comparison with the part's
  // extents.
  double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  double feedLength = 0; // mm
  int cuts = 0;
};

// One canonical call as the interpreter prints it. The arguments keep their positions, since the
// replay reads them by index.
struct Canon {
  std::string name;
  std::vector<double> args;
};

// Picks the numbered call lines out of the interpreter's listing. A line such as "5 N.....
// STRAIGHT_FEED(10.0, 20.0, 0.0)" becomes the name STRAIGHT_FEED with 10, 20 and 0; lines of
// another shape are passed over.
std::vector<Canon> canonicalCalls(const std::string& text) {
  std::vector<Canon> calls;
  static const std::regex CALL(R"(^\s*\d+ N\.+ ([A-Z_0-9]+)\((.*)\)\s*$)");
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::smatch m;
    if (!std::regex_match(line, m, CALL)) continue;
    Canon c{m[1], {}};
    std::istringstream args(m[2].str());
    std::string a;
    while (std::getline(args, a, ',')) {
      try {
        c.args.push_back(std::stod(a));
      } catch (...) {
        // Text arguments, such as a message, become NAN instead of being left out, so that the
        // numbers after them do not move to a lower index.
        c.args.push_back(NAN);
      }
    }
    calls.push_back(std::move(c));
  }
  return calls;
}

void include(Replayed& r, double x, double y) {
  r.minX = std::min(r.minX, x);
  r.minY = std::min(r.minY, y);
  r.maxX = std::max(r.maxX, x);
  r.maxY = std::max(r.maxY, y);
}

// Reads a program with rs274 and judges what the interpreter says it would do. The torch words are the
// profile's: spindle start/stop for M3/M5 profiles, mist (M07) on and flood (M08) for the EIA ones.
// The interpreter keeps its tool table in a file under $HOME; each caller gives it a folder of its own so
// that interpreters running side by side never share one.
Replayed replayWithLinuxCnc(const fs::path& program, bool coolantTorch, const fs::path& home) {
  Replayed r;
  fs::create_directories(home);
  const fs::path errors = home / "stderr.txt";
  // HOME is set for this one command only. The listing comes back in run.output, while stderr goes
  // to a file so that the two cannot mix.
  const auto run = test::runShell("HOME='" + home.string() + "' rs274 -g '" + program.string() + "' 2>'" +
                                  errors.string() + "'");
  const std::string said = test::fileBytes(errors);
  // Exit status 0 is not enough: stderr must hold this one line and nothing more, so a program
  // that is read with a complaint counts as refused too.
  if (run.status != 0 || said != "executing\n") {
    r.error = "rs274 refused the program: " + said;
    return r;
  }
  // Lengths stay in the program's own unit here; fixUnits turns the result into mm afterwards.
  const double scale = 1;
  double x = 0, y = 0;
  bool on = false;
  const std::string onCall = coolantTorch ? "MIST_ON" : "START_SPINDLE_CLOCKWISE";
  const std::string offCall = coolantTorch ? "FLOOD_ON" : "STOP_SPINDLE_TURNING";
  for (const auto& c : canonicalCalls(run.output)) {
    if (c.name == onCall) {
      // A later broken rule overwrites an earlier one, so error names the last one found. The
      // replay goes on after an error, and callers must look at error before they use the numbers.
      if (on) r.error = "torch switched on twice";
      on = true;
      ++r.cuts;
    } else if (c.name == offCall) {
      // Switching off a torch that is already off is accepted, so a program may send its off word
      // at the start or the end as well.
      on = false;
    } else if (c.name == "STRAIGHT_TRAVERSE") {
      if (on) r.error = "rapid move with the torch on";
      x = c.args.at(0) * scale;
      y = c.args.at(1) * scale;
    } else if (c.name == "STRAIGHT_FEED") {
      if (!on) r.error = "feed move with the torch off";
      const double nx = c.args.at(0) * scale, ny = c.args.at(1) * scale;
      r.feedLength += std::hypot(nx - x, ny - y);
      // The start point is added as well as the end: the rapid that led to it was not counted, so
      // this is where the first point of a cut enters the extents.
      include(r, x, y);
      include(r, nx, ny);
      x = nx;
      y = ny;
    } else if (c.name == "ARC_FEED") {
      if (!on) r.error = "arc move with the torch off";
      // The arguments are read as end x, end y, centre x, centre y and the turning direction,
      // positive for counter-clockwise. The start is wherever the previous move ended.
      const double ex = c.args.at(0) * scale, ey = c.args.at(1) * scale;
      const double cx = c.args.at(2) * scale, cy = c.args.at(3) * scale;
      const bool ccw = c.args.at(4) > 0;
      const double radius = std::hypot(x - cx, y - cy);
      double a0 = std::atan2(y - cy, x - cx), a1 = std::atan2(ey - cy, ex - cx);
      double sweep = ccw ? a1 - a0 : a0 - a1;
      // atan2 gives angles from -180 to 180 degrees, so a raw difference can be negative:
      // counter-clockwise from 90 to -90 gives -180, which becomes 180. An arc that ends where it
      // starts gives 0 and becomes a full turn, which is how a whole circle keeps its length.
      while (sweep <= 1e-12)
        sweep += 2 * std::numbers::pi;
      r.feedLength += radius * sweep;
      include(r, x, y);
      include(r, ex, ey);
      // An arc can reach further than both its ends, but only where it crosses one of the four
      // axis directions. Counter-clockwise from 45 to 135 degrees, the sweep is 90 and the
      // direction 90 lies 45 into it, so the top of the circle is added; direction 0 lies 315 into
      // it and is left out.
      for (int k = 0; k < 4; ++k) {
        const double axis = k * std::numbers::pi / 2;
        double d = ccw ? axis - a0 : a0 - axis;
        // Both loops are needed to bring d into one turn: counter-clockwise, direction 0 from a
        // start at 45 degrees gives -45, while direction 270 from a start at -180 gives 450.
        while (d < 0)
          d += 2 * std::numbers::pi;
        while (d >= 2 * std::numbers::pi)
          d -= 2 * std::numbers::pi;
        if (d < sweep) include(r, cx + radius * std::cos(axis), cy + radius * std::sin(axis));
      }
      x = ex;
      y = ey;
    }
  }
  // Checked only when nothing else went wrong, so that an earlier message is not hidden by this
  // one.
  if (on && r.error.empty()) r.error = "torch left on at the end";
  return r;
}

// rs274 reports coordinates in the program's unit; an inch program says so with its G20 line.
void fixUnits(Replayed& r, bool inch) {
  // A 200 mm edge read as 7.8740 becomes 199.9996 here. Limits and length are scaled together, so
  // that callers compare in mm only.
  if (!inch) return;
  r.minX *= 25.4;
  r.minY *= 25.4;
  r.maxX *= 25.4;
  r.maxY *= 25.4;
  r.feedLength *= 25.4;
}

// The lines LinuxCNC cannot read, and nothing else, replaced by what those controllers bring themselves: the
// feed of their cut chart or material table.
std::string forLinuxCnc(std::string text) {
  // Replaces the first line that equals `from` as a whole. The line breaks on both sides are part
  // of the search, so the same letters inside a longer line are not touched; at + 2 steps over the
  // leading CR LF, which stays in place.
  const auto swap = [&](const std::string& from, const std::string& to) {
    const auto at = text.find("\r\n" + from + "\r\n");
    if (at != std::string::npos) text.replace(at + 2, from.size(), to);
  };
  // Any positive feed would do: the replay judges positions and lengths, never the speed.
  swap("G84", "F1200");
  swap("F#<_hal[plasmac.cut-feed-rate]>", "F1200");
  return text;
}

// A job to post: `args` is pasted into the command line after `post` or `trial`, so it is either a
// fitting's key or a path in quotes.
struct Input {
  std::string name, args;
  geo::Bounds part; // the CUT extents, mm
};

// Builds the jobs and their expected extents. For the fittings these come from an exported DXF,
// not from a machine program, so an error in the program writer cannot shift both sides of the
// comparison.
std::vector<Input> inputs(const fs::path& dir) {
  std::vector<Input> in;
  for (const char* key : {"t1", "t2", "t3"}) {
    const fs::path dxf = dir / (std::string(key) + ".dxf");
    const auto r = plyforge(std::string("export ") + key +
                            " --manufacturing auto --format dxf --dxf-unit mm --out '" + dxf.string() + "'");
    // EXPECT and not ASSERT, because googletest's ASSERT macros return without a value and this
    // function has one to return.
    EXPECT_EQ(r.code, 0) << r.err;
    const auto doc = geo::parseDxfR12(geo::decodeDxfBytes(test::fileBytes(dxf)));
    std::vector<geo::Entity> cut;
    // The other layers are left out, since the torch path is compared with the CUT contours alone.
    for (const auto& e : doc.entities)
      if (e.layer == "CUT") cut.push_back(e);
    in.push_back({key, key, geo::bounds(cut)});
  }
  // A 200 x 100 plate with a round hole, away from the drawing's origin.
  geo::PlacedPart plate;
  plate.id = "plate";
  const auto line = [](geo::Point a, geo::Point b) {
    geo::Entity e;
    e.layer = "CUT";
    e.points = {a, b};
    return e;
  };
  // Four lines from corner to corner: 230 - 30 = 200 wide and 140 - 40 = 100 high, so a kerf of 2
  // must give feed extents of 202 x 102. The hole reaches only from 105 to 155 across and does not
  // change them.
  plate.entities = {line({30, 40}, {230, 40}), line({230, 40}, {230, 140}), line({230, 140}, {30, 140}),
                    line({30, 140}, {30, 40})};
  geo::Entity hole;
  hole.type = geo::EntityType::Circle;
  hole.layer = "CUT";
  hole.points = {{130, 90}};
  hole.x = 130;
  hole.y = 90;
  hole.r = 25;
  plate.entities.push_back(hole);
  const fs::path plateFile = dir / "plate.dxf";
  // The temporary stream closes at the end of this statement, so the file is complete before
  // plyforge opens it.
  std::ofstream(plateFile, std::ios::binary) << geo::layoutDxf(geo::PartsLayout({plate}));
  in.push_back({"plate with a hole", "'" + plateFile.string() + "'", geo::bounds(plate.entities)});
  return in;
}

TEST(MachinePrograms, ANestingProjectIsCutWholeAndRefusedWhenItsPartsOverlap) {
  const fs::path dir = test::scratchDir("machine-project");
  const fs::path project = dir / "job.json";
  const auto nest =
      plyforge("nest --sheet 1500x1500 --spacing 5 --budget-ms 0 --unit mm component:t1:2 component:t2 "
               "--out '" +
               project.string() + "'");
  ASSERT_EQ(nest.code, 0) << nest.err;
  const fs::path program = dir / "sheet.ngc";
  const auto post = plyforge("post '" + project.string() + "' --json --out '" + program.string() + "'");
  ASSERT_EQ(post.code, 0) << post.err;
  const Replayed r = replayWithLinuxCnc(program, false, dir / "home");
  ASSERT_EQ(r.error, "");
  // Each path must be one torch start in the program, no more and no fewer.
  EXPECT_EQ(r.cuts, Json::parse(post.out)["paths"].get<int>());
  EXPECT_GE(r.minX, -1e-3);
  EXPECT_LE(r.maxX, 1500 + 1e-3);
  const auto trial = plyforge("trial '" + project.string() + "' --json");
  ASSERT_EQ(trial.code, 0) << trial.err;
  // The dry run and the interpreter measure the same path separately; 0.1 % leaves 10 mm on a path
  // of 10 m.
  EXPECT_NEAR(Json::parse(trial.out)["cutLength"].get<double>(), r.feedLength, r.feedLength * 0.001);

  // Two parts moved onto each other: the sheet is refused as a whole, and nothing is written.
  Json j = Json::parse(test::fileBytes(project));
  j["parts"][1]["transform"] = j["parts"][0]["transform"];
  const fs::path bad = dir / "overlap.json";
  std::ofstream(bad, std::ios::binary) << j.dump(2);
  const fs::path none = dir / "none.ngc";
  const auto refused = plyforge("post '" + bad.string() + "' --out '" + none.string() + "'");
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(refused.err.rfind("Parts overlap: ", 0), 0u) << refused.err;
  EXPECT_FALSE(fs::exists(none));
  // Code 2 stands for a command line that does not fit the job, here --at with a project, and code
  // 1 for a job that was understood but refused.
  EXPECT_EQ(plyforge("post '" + project.string() + "' --at 1,1 --out '" + none.string() + "'").code, 2);
}

} // namespace

TEST(MachinePrograms, LinuxCncReadsEveryGcodeProgramAndCutsThePartsExtents) {
  const fs::path dir = test::scratchDir("machine-programs");
  const std::vector<Input> parts = inputs(dir);
  struct Case {
    // Points into `parts`, which is const and outlives the cases and the threads, so the pointer
    // stays valid.
    const Input* part;
    std::string profile, extra, corner, unit;
    double kerf;
  };
  std::vector<Case> cases;
  const std::pair<const char*, const char*> profiles[] = {
      {"plasma-generic", ""},
      {"plasma-fangling-f2100", ""},
      {"plasma-qtplasmac", ""},
      {"plasma-qtplasmac", "--arc-center absolute"},
      {"plasma-hypertherm", "--arc-center relative"},
      {"laser-generic", "--power 800 --power-max 1000"},
      {"plasma-custom", "--custom-init 'M52 P1;G4 P0.2' --custom-on M3 --custom-off M5"},
      {"laser-custom", "--custom-on M3 --custom-off M5 --power 50 --power-max 100"},
  };
  // 4 parts, 8 profile lines, 2 kerfs, 2 units and 4 corners make 512 programs, which is why they
  // are shared out among threads.
  for (const auto& part : parts)
    for (const auto& [profile, extra] : profiles)
      for (double kerf : {0.0, 2.0})
        for (const char* unit : {"mm", "in"})
          for (const char* corner : {"bottom-left", "bottom-right", "top-left", "top-right"})
            cases.push_back({&part, profile, extra, corner, unit, kerf});

  // The counter hands each index to one thread only. Each thread writes just failures[i] of the
  // case it holds, so the vector needs no lock as long as it is not resized.
  std::atomic<std::size_t> next{0};
  std::vector<std::string> failures(cases.size());
  std::atomic<int> workers{0};
  const auto work = [&] {
    const fs::path home = dir / ("home" + std::to_string(workers++));
    for (std::size_t i = next++; i < cases.size(); i = next++) {
      const Case& c = cases[i];
      const fs::path file = dir / ("p" + std::to_string(i) + ".nc");
      const std::string label = c.part->name + " " + c.profile + " " + c.extra + " kerf " +
                                std::to_string(c.kerf) + " " + c.unit + " " + c.corner;
      const auto post = plyforge("post " + c.part->args + " --profile " + c.profile + " " + c.extra +
                                 " --kerf " + std::to_string(c.kerf) + " --program-unit " + c.unit +
                                 " --origin " + c.corner + " --out '" + file.string() + "'");
      if (post.code != 0) {
        failures[i] = label + ": post failed: " + post.err;
        continue;
      }
      const fs::path readable = dir / ("r" + std::to_string(i) + ".ngc");
      std::ofstream(readable, std::ios::binary) << forLinuxCnc(test::fileBytes(file));
      // These two profiles switch the torch with the coolant words. With the wrong flag the replay
      // would never see the torch go on and would report its feed moves.
      const bool coolant = c.profile == "plasma-fangling-f2100" || c.profile == "plasma-hypertherm";
      Replayed r = replayWithLinuxCnc(readable, coolant, home);
      fixUnits(r, c.unit == "in");
      if (!r.error.empty()) {
        failures[i] = label + ": " + r.error;
        continue;
      }
      // The torch runs half a kerf outside the part on each side, which adds one whole kerf to
      // each dimension. The corner does not enter the sum: from all four, the path must span 0 to
      // w and 0 to h.
      const double w = c.part->part.maxX - c.part->part.minX + c.kerf,
                   h = c.part->part.maxY - c.part->part.minY + c.kerf;
      const double tol = 0.01;
      if (std::fabs(r.minX) > tol || std::fabs(r.minY) > tol || std::fabs(r.maxX - w) > tol ||
          std::fabs(r.maxY - h) > tol) {
        std::ostringstream s;
        s << label << ": feed extents " << r.minX << ".." << r.maxX << " x " << r.minY << ".." << r.maxY
          << ", the part's " << w << " x " << h;
        failures[i] = s.str();
      }
      // A case that left the loop early keeps its files for a look; one that only missed the
      // extents has said so in numbers, and its files go.
      fs::remove(file);
      fs::remove(readable);
    }
  };
  std::vector<std::thread> pool;
  // hardware_concurrency may return 0 when the count is unknown, and the lower bound then still
  // starts one thread.
  const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 6u);
  for (unsigned k = 0; k < n; ++k)
    pool.emplace_back(work);
  // All threads must be done before `failures` is read; the failures are then reported from the
  // test's own thread.
  for (auto& t : pool)
    t.join();
  std::size_t failed = 0;
  // The count goes on past 25 while the printing stops, so one broken profile does not flood the
  // log and the total below is still right.
  for (const auto& f : failures)
    if (!f.empty() && ++failed <= 25) ADD_FAILURE() << f;
  EXPECT_EQ(failed, 0u) << "of " << cases.size() << " programs";
}

TEST(MachinePrograms, TrialCutLengthIsTheFeedLengthLinuxCncMeasures) {
  const fs::path dir = test::scratchDir("machine-trial");
  for (const auto& part : inputs(dir))
    for (const char* kerf : {"0", "2"}) {
      const fs::path file = dir / "job.ngc";
      const std::string job = part.args + " --kerf " + kerf;
      ASSERT_EQ(plyforge("post " + job + " --out '" + file.string() + "'").code, 0) << part.name;
      const auto trial = plyforge("trial " + job + " --json");
      ASSERT_EQ(trial.code, 0) << trial.err;
      const Json run = Json::parse(trial.out);
      // The job names no unit and the result is not converted, so this comparison also needs post
      // to write mm by default.
      const Replayed r = replayWithLinuxCnc(file, false, dir / "home");
      ASSERT_EQ(r.error, "") << part.name;
      EXPECT_NEAR(run["cutLength"].get<double>(), r.feedLength, r.feedLength * 0.001)
          << part.name << " kerf " << kerf;
      EXPECT_EQ(run["count"].get<int>(), r.cuts) << part.name;
    }
}

TEST(MachineCommands, WriteWholeOrNothingAndSayWhy) {
  const fs::path dir = test::scratchDir("machine-commands");
  const fs::path out = dir / "job.txt";
  // Code 1 is a refused job, code 2 a wrong command line. The 5207 sheet is a boundary: without
  // kerf the part fits at 0,0, but a kerf of 2 moves the path 1 mm outwards, to -1, and it is
  // refused.
  const struct {
    std::string args;
    int code;
    const char* said; // on stderr (refusals) or in the JSON (success)
  } cases[] = {
      {"post t1 --profile plasma-cam-std --json", 0, R"("extension":"txt")"},
      {"post t1 --profile laser-cypcut --json", 0, R"("mime":"application/dxf")"},
      {"post t1 --extension nc --json", 0, R"("paths":1)"},
      {"post t1 --profile plasma-hypertherm", 1,
       "Explicitly select the arc center mode to match Phoenix EIA I/J settings"},
      {"post t1 --kerf 0.001", 1, "Non-zero kerf must be between 0.002 and 1000000mm"},
      {"post t1 --profile plasma-cam-std --program-unit in", 1, "always written in millimeters"},
      {"post t1 --sheet 100x100", 1, "Cut path is outside the sheet; move the parts or use a larger sheet"},
      {"post t1 --sheet 6000x2000 --at 10,10 --json", 0, R"("paths":1)"},
      {"post t1 --sheet 6000x2000 --at 900,10", 1,
       "Cut path is outside the sheet; move the parts or use a larger sheet"},
      {"post t1 --sheet 5207x2000 --at 0,0 --json", 0, R"("paths":1)"},
      {"post t1 --sheet 5207x2000 --at 0,0 --kerf 2", 1,
       "Compensated cut path is outside the sheet; move the parts or use a larger sheet"},
      {"post t1 --profile laser-generic", 1, "Laser output requires the controller maximum power"},
      {"post t1 --profile plasma-custom --custom-on 'G1 X10'", 1,
       "Custom commands only support M/T/S and G4 dwell"},
      {"post t1 --speed 0", 1, "Speed must be greater than zero"},
      {"post t1 --sheet big", 2, "--sheet takes WxH"},
      {"post t1 --origin middle", 2, ""},
      {"post nosuchfitting", 2, ""},
  };
  for (const auto& c : cases) {
    // Removed before each run, so that the check for the file below speaks of this case alone.
    fs::remove(out);
    const auto r = plyforge(c.args + " --out '" + out.string() + "'");
    EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
    EXPECT_NE((c.code == 0 ? r.out : r.err).find(c.said), std::string::npos) << c.args << "\n"
                                                                             << r.out << r.err;
    EXPECT_EQ(fs::exists(out), c.code == 0) << c.args;
  }
  // The profile's own corner when none is chosen: the relative dialect starts from the top-left corner.
  ASSERT_EQ(plyforge("post t1 --profile plasma-cam-std --out '" + out.string() + "'").code, 0);
  EXPECT_NE(test::fileBytes(out).find("(ORIGIN=TOP LEFT)\r\n"), std::string::npos);

  const auto trial = plyforge("trial t1 --profile plasma-qtplasmac --speed 2000 --pierce 1 --json");
  ASSERT_EQ(trial.code, 0) << trial.err;
  const Json run = Json::parse(trial.out);
  EXPECT_EQ(run["feed"], 2000);
  EXPECT_EQ(run["pierceSeconds"], 1);
  EXPECT_EQ(run["count"], 1);
  // Length over feed gives minutes, times 60 seconds, plus one pierce of 1 s. The text below, 392
  // s, therefore means 391 s of cutting, about 13033 mm at 2000 mm/min. Rapid moves add nothing to
  // this total.
  EXPECT_NEAR(run["total"].get<double>(), run["cutLength"].get<double>() / 2000 * 60 + 1, 1e-9);
  EXPECT_EQ(run["totalText"], "6 min 32 s");
  EXPECT_NE(run["speedNote"].get<std::string>().find("2000 mm/min"), std::string::npos);
  const auto refused = plyforge("trial t1 --profile plasma-hypertherm");
  EXPECT_EQ(refused.code, 1);
  // The same reason that post gives, behind a sentence that names the dry run.
  EXPECT_EQ(refused.err, "Unable to start TXT dry run: Explicitly select the arc center mode to match "
                         "Phoenix EIA I/J settings\n");
  const auto text = plyforge("trial t1 --rapid 0");
  EXPECT_EQ(text.err, "Rapid speed must be greater than zero\n");
}
