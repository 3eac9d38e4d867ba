// The nesting page's view: everything it draws and says about the open job, computed in one place.
#include "app/app.hpp"
#include "app/nesting_host.hpp"
#include "app/workgroup_commands.hpp"

#include "base/error.hpp"
#include "base/js_number.hpp"
#include "base/number_format.hpp"
#include "geometry/primitives.hpp"
#include "geometry/sheet_geometry.hpp"
#include "machine/machine_export.hpp"
#include "nesting/machine_overlap.hpp"
#include "nesting/overlap_report.hpp"

#include <algorithm>
#include <cmath>

namespace pf::app {

namespace {

// In millimetres, the same slack sweepOutside is declared with, so the view and the sweep agree on
// which parts are outside.
constexpr double OUTSIDE_SLACK = 0.001;

// One decimal place: 12.34 becomes 123.4, rounds to 123 and gives 12.3.
std::string tenth(double v) {
  return jsNumber(std::round(v * 10) / 10);
}

const char* saveText(const std::string& state) {
  if (state == "saving") return "Autosaving…";
  if (state == "saved") return "Nesting autosaved";
  if (state == "failed") return "Autosave failed. Retry or export a nesting project backup";
  return "Nesting not saved yet";
}

// Leaves out bend and other reference layers, so the difference between two calls is purely
// cutting length.
double cutLength(const std::vector<geo::Path>& paths) {
  double total = 0;
  for (const auto& p : paths)
    if (p.layer == "CUT")
      for (const auto& s : p.segments)
        total += geo::segmentLength(s);
  return total;
}

// An open-line finding is measured by its length, any other by its area. A finding without a kind
// is therefore reported as an area overlap.
std::string overlapText(const std::vector<nest::Overlap>& overlaps) {
  if (overlaps.empty()) return "No closed-solid overlap or cross-group open-line intrusion found.";
  std::string list;
  for (const auto& o : overlaps) {
    if (!list.empty()) list += ", ";
    list +=
        o.partA + " / " + o.partB + " (approx. " +
        (o.kind && *o.kind == "open" ? fmt(o.length, 2) + " mm open line" : fmt(o.area, 2) + " mm² overlap") +
        ")";
  }
  return "Cut interference: " + list + ". ";
}

// The drawing data of one placed part and its placed box.
Json partView(const nest::PartRecord& p, geo::Bounds& box) {
  // The path data is built from transformed entities, so it is already in sheet coordinates; dx,
  // dy and the angle go along as information and must not be applied to it again. Only CUT and
  // BEND are drawn, but the box spans the entities of all layers.
  std::string d;
  std::vector<geo::Entity> placed;
  for (const auto& e : p.entities)
    placed.push_back(geo::transformEntity(e, p.transform));
  for (const auto& e : placed)
    if (e.layer == "CUT" || e.layer == "BEND") d += geo::svgPathData(e);
  box = geo::bounds(placed);
  return Json{{"id", p.id},
              {"label", p.label.value_or("")},
              {"d", d},
              {"box", {{"minX", box.minX}, {"minY", box.minY}, {"maxX", box.maxX}, {"maxY", box.maxY}}},
              {"dx", p.transform.dx},
              {"dy", p.transform.dy},
              {"angle", p.transform.angle},
              {"mirrorX", p.transform.mirrorX},
              {"mirrorY", p.transform.mirrorY},
              {"set", p.source ? Json(p.source->componentInstanceId) : Json(nullptr)}};
}

// What the machine paths and the overlap report say about a layout: the cut-order list and numbers, the
// kerf paths, the part sequence, the overlap and offset findings, the utilization. They cost most of a view
// on a full sheet and depend only on the state, its manual cut order and the machine, so they are kept for
// the last states shown: an undo goes back to one of them.
Json computePathFacts(const nest::NestingLayout& l, const MachineConfig& machine) {
  // The machine paths give the cut-order numbers, the list and the program's PATH lines alike.
  MachineJob job = nest::layoutMachineJob(l, machine);
  // The machine paths run the overlap report of the plain paths first; the status line says the same
  // findings, so they are kept instead of being computed a second time.
  std::optional<std::vector<nest::Overlap>> overlaps;
  // Keeps the findings of the first call and lets later calls pass without replacing them. It
  // captures a local by reference, so the job must not be used after this function returns.
  job.overlapReport = [&overlaps](const std::vector<geo::Path>& paths, bool shared) {
    nest::OverlapOptions o;
    o.allowSharedEdges = shared;
    std::vector<nest::Overlap> found = nest::overlapReport(paths, o);
    std::vector<OverlapFinding> out;
    for (const auto& f : found)
      out.push_back(OverlapFinding{f.partA, f.partB, f.kind && *f.kind == "open"});
    // Moved only after the loop above has copied what the machine job needs from it.
    if (!overlaps) overlaps = std::move(found);
    return out;
  };
  Json cutRows = Json::array();
  Json numbers = Json::array();
  Json kerfPaths = Json::array();
  std::string offsetError;
  std::vector<std::string> partSequence;
  Json facts = Json::object();
  // With an empty sheet, overlapLine and commonEdgeSaving are not set at all, so readers have to
  // test for parts or for the member first.
  if (!l.parts().empty()) {
    try {
      const auto paths = machinePaths(MachineLayout(l), job);
      int n = 0;
      for (const auto& p : paths) {
        // Skipped paths take no number, which keeps the cut order consecutive: CUT, BEND, CUT is
        // numbered 1 and 2.
        if (p.layer != "CUT" || p.segments.empty()) continue;
        ++n;
        double len = 0;
        for (const auto& s : p.segments)
          len += geo::segmentLength(s);
        // True when the part differs from that of the previous row. Rows of parts A, A, B, A give
        // true, false, true, true and the sequence A, B, A, so a part that is cut in two visits
        // appears twice.
        const bool first = partSequence.empty() || partSequence.back() != p.partId;
        if (first) partSequence.push_back(p.partId);
        cutRows.push_back(
            {{"n", n},
             {"partId", p.partId},
             {"first", first},
             {"text", std::to_string(n) + " · " + p.partId + " · " +
                          (p.closed ? "Closed outline" : "Open line") + " · " + fmt(len, 2) + " mm"}});
        // The number is placed where the cut begins, at the start of the path's first segment.
        numbers.push_back({{"n", n}, {"x", p.segments.front().start.x}, {"y", p.segments.front().start.y}});
        if (machine.kerf > 0) {
          std::string d;
          for (const auto& s : p.segments)
            d += geo::svgPathData(geo::segmentEntity(s, "CUT"));
          kerfPaths.push_back(d);
        }
      }
    } catch (const std::exception& e) {
      // A failed offset does not end the view: its message is kept for the status line, and the
      // overlap check below still runs on the plain paths.
      offsetError = e.what();
    }
    std::string overlapLine;
    try {
      geo::OrderedPathsConfig plain;
      // The plain paths have two uses: the baseline of the common-edge saving, and the overlap
      // report when the machine paths failed before making one. When neither applies, the work is
      // skipped.
      const auto without =
          l.commonEdge() || !overlaps ? geo::orderedPaths(l, plain) : std::vector<geo::Path>{};
      if (l.commonEdge()) {
        geo::OrderedPathsConfig shared;
        shared.commonEdge = true;
        // Plain cutting length less the length with shared edges cut once: 1200 mm against 1100 mm
        // gives a saving of 100 mm.
        facts["commonEdgeSaving"] = fmt(cutLength(without) - cutLength(geo::orderedPaths(l, shared)), 3);
      }
      nest::OverlapOptions oo;
      // Has to follow the layout's own setting, or edges that are shared on purpose would be
      // judged by the rules for separate parts.
      oo.allowSharedEdges = l.commonEdge();
      overlapLine = overlapText(overlaps ? *overlaps : nest::overlapReport(without, oo));
    } catch (const std::exception& e) {
      overlapLine = std::string(" Outline check: ") + e.what();
    }
    facts["overlapLine"] = overlapLine;
  }
  // With no machine paths, because they failed or held no cuts, the sequence falls back to the
  // parts in sheet order.
  if (partSequence.empty())
    for (const auto& p : l.parts())
      partSequence.push_back(p.id);
  // These members are set for an empty sheet too, because keptView and wholeView read them without
  // testing whether they exist.
  facts["cutRows"] = std::move(cutRows);
  facts["cutNumbers"] = std::move(numbers);
  facts["kerfPaths"] = std::move(kerfPaths);
  facts["partSequence"] = partSequence;
  facts["offsetError"] = offsetError;
  const nest::Utilization u = l.utilization();
  facts["utilization"] = {{"area", u.area}, {"sheet", u.sheet}, {"ratio", u.ratio}, {"onSheet", u.onSheet}};
  return facts;
}

// The layout passed in must be the current session's, since the key takes that session's stamp to
// stand for its content. Callers share the result, which stays valid for them even after it is
// dropped from the cache.
std::shared_ptr<const PathFacts> pathFacts(NestingHost& host, const nest::NestingLayout& l,
                                           const MachineConfig& machine) {
  std::string key = std::to_string(host.current().state().stamp) + "|" + machine.toJson().dump();
  // The manual cut order is not part of an undo step, so the stamp alone cannot be relied on to
  // tell two orders apart; the ids are added to the key in their order.
  if (const auto& order = l.cutOrder())
    for (const auto& id : *order)
      key += "|" + id;
  auto& kept = host.viewCache.paths;
  for (auto it = kept.begin(); it != kept.end(); ++it)
    if (it->first == key) {
      // The newest last, so that the states an undo goes back to are the ones kept.
      std::rotate(it, std::next(it), kept.end());
      return kept.back().second;
    }
  kept.emplace_back(std::move(key),
                    std::make_shared<const PathFacts>(PathFacts{computePathFacts(l, machine), {}}));
  while (kept.size() > NestingViewCache::PATH_FACTS_KEPT)
    kept.pop_front();
  return kept.back().second;
}

} // namespace

ManufacturingStore& NestingHost::manufacturing() {
  if (!store) store = std::make_unique<ManufacturingStore>(app.objects());
  return *store;
}

DraftWriter& NestingHost::drafts() {
  if (!writer) writer = std::make_unique<DraftWriter>(manufacturing(), app.database()->path());
  return *writer;
}

// Drops the running job and the old notices, replaces the session and resets the page. References
// to the former session are dangling afterwards, and page settings have to be made after this
// call, as the opening functions do. The callbacks hold this host, so it must outlive the session.
NestingSession& NestingHost::newSession(const std::string& tag, SessionState initial) {
  job.reset();
  saveNotices.clear();
  NestingSession::Options o;
  o.sourceTag = tag;
  o.repository = &drafts();
  o.clock = [this] { return app.now(); };
  o.onSaveError = [this](const std::string& message) {
    saveNotices.push_back(
        Notice::failure("Autosave failed: " +
                        (message.empty() ? std::string("Free up local storage space and export a nesting "
                                                       "project backup")
                                         : message)));
  };
  // Asked while the former session is still in place, so a machine set on that job's layout is
  // taken before the application's own.
  if (!initial.layout.machine()) initial.layout.setMachine(machine());
  session = std::make_unique<NestingSession>(std::move(o), std::move(initial));
  page = NestingPage{};
  return *session;
}

NestingSession& NestingHost::current() {
  if (!session) throw UserError("Open the nesting page first");
  return *session;
}

// The open job's machine comes first, then the application's, then one built from the material and
// start corner alone. Passing true skips the job's machine.
MachineConfig NestingHost::machine(bool application) const {
  if (!application && session && session->layout().machine()) return *session->layout().machine();
  const AppState& s = app.state();
  if (s.machine) return *s.machine;
  Json o = Json::object();
  if (!s.material.empty()) o["material"] = s.material;
  if (!s.cutStartCorner.empty()) o["startCorner"] = s.cutStartCorner;
  return MachineConfig(o);
}

// With rotation switched off, 0 degrees is the one angle the nesting may try. Without a session
// the gap is 0.
Json pageNestOptions(const NestingHost& host) {
  Json rotations = host.page.rotate ? Json::array({0, 90, 180, 270}) : Json::array({0});
  return Json{{"gap", host.session ? host.session->layout().gap() : 0.0}, {"rotations", rotations}};
}

// Fills the places that keptView holds with nulls by copying the shared parts and path facts in,
// which gives one self-contained JSON value.
Json wholeView(const KeptView& view) {
  Json out = view.members;
  Json& parts = out["parts"] = Json::array();
  for (const auto& p : view.parts)
    parts.push_back(*p);
  for (const char* member : PATH_FACT_MEMBERS)
    out[member] = view.paths->facts[member];
  return out;
}

Json nestingView(NestingHost& host) {
  return wholeView(keptView(host));
}

// Builds the view from two caches, part drawings by id and path facts by state, so a small edit
// redraws just the parts it changed. Texts and flags are made anew on each call. The call has side
// effects: it drains the drafts, trims the part cache and uses up the pending notices.
KeptView keptView(NestingHost& host) {
  NestingSession& session = host.current();
  // Comes before the save state and the notices are read below, so that whatever it settles shows
  // in this view.
  host.drafts().drain();
  const nest::NestingLayout& l = session.layout();
  const nest::Stock st = l.stock();
  KeptView kept;
  kept.parts.reserve(l.parts().size());
  std::vector<std::string> outside;
  std::optional<geo::Bounds> net;
  auto& cached = host.viewCache.parts;
  for (const auto& p : l.parts()) {
    auto it = cached.find(p.id);
    // The id alone is not enough, because a part keeps its id when it is moved; the stored record
    // has to equal the present one as well.
    if (it == cached.end() || !samePart(it->second.part, p)) {
      NestingViewCache::Part fresh{p, nullptr, {}};
      // partView also writes the box into the fresh entry, so the entry must be complete before it
      // is moved into the cache.
      fresh.json = std::make_shared<const Json>(partView(p, fresh.box));
      it = cached.insert_or_assign(p.id, std::move(fresh)).first;
    }
    const geo::Bounds& b = it->second.box;
    // On a sheet 1500 wide, a box ending at 1500.0005 is still inside and one ending at 1500.002
    // is outside.
    if (b.minX < -OUTSIDE_SLACK || b.minY < -OUTSIDE_SLACK || b.maxX > st.width + OUTSIDE_SLACK ||
        b.maxY > st.height + OUTSIDE_SLACK)
      outside.push_back(p.id);
    // Grows into the box around all placed parts, the net size in the summary. It has no value
    // while the sheet is empty, which the summary tests for.
    if (!net)
      net = b;
    else {
      net->minX = std::min(net->minX, b.minX);
      net->minY = std::min(net->minY, b.minY);
      net->maxX = std::max(net->maxX, b.maxX);
      net->maxY = std::max(net->maxY, b.maxY);
    }
    kept.parts.push_back(it->second.json);
  }
  // Parts no longer on the sheet are forgotten once they outnumber the ones drawn.
  if (cached.size() > 2 * l.parts().size() + 16)
    for (auto it = cached.begin(); it != cached.end();)
      it = l.part(it->first) ? std::next(it) : cached.erase(it);
  Json tray = Json::array();
  for (const auto& p : l.tray())
    tray.push_back({{"id", p.id}, {"label", p.label.value_or("")}});

  const MachineConfig machine = host.machine();
  kept.paths = pathFacts(host, l, machine);
  const Json& facts = kept.paths->facts;
  // A reference into the shared facts; it stays valid because kept.paths holds them.
  const std::string& offsetError = facts["offsetError"].get_ref<const std::string&>();

  // The status line.
  std::string status =
      "On sheet: " + std::to_string(l.parts().size()) +
      " pcs · Unplaced: " + std::to_string(l.tray().size()) + " pcs. " +
      (outside.empty() ? std::string("All parts on the sheet are within the sheet boundary")
                       : std::to_string(outside.size()) +
                             " pcs outside the sheet boundary; move them to the unplaced tray") +
      ". ";
  const Json& used = facts["utilization"];
  nest::Utilization u;
  u.area = used["area"];
  u.sheet = used["sheet"];
  u.ratio = used["ratio"];
  u.onSheet = used["onSheet"];
  const int total = static_cast<int>(l.parts().size() + l.tray().size());
  // Present only when common-edge cutting is on and both path lengths could be computed.
  if (facts.contains("commonEdgeSaving"))
    status += "Common-line cutting saves duplicate cutting of " +
              facts["commonEdgeSaving"].get_ref<const std::string&>() + " mm. ";
  // With 10 parts counted on the sheet and 2 in the tray this reads "Nested 10/12 pcs". Areas are
  // divided by 1e6 from mm² to m²: 1500 × 3000 mm gives 4.500 m². Without a sheet size, the
  // percentage is replaced by a request to enter it.
  if (total > 0)
    status +=
        " Nested " + std::to_string(u.onSheet) + "/" + std::to_string(total) + " pcs, utilization " +
        (st.width > 0 && st.height > 0 ? toFixed(u.ratio * 100, 1) + "% (sample " + toFixed(u.area / 1e6, 3) +
                                             " m² / sheet " + toFixed(u.sheet / 1e6, 3) + " m²)"
                                       : std::string("enter material size")) +
        ".";
  // The same condition under which computePathFacts sets overlapLine; reading it for an empty
  // sheet would find no such member.
  if (!l.parts().empty()) {
    status += " " + facts["overlapLine"].get<std::string>();
    status +=
        " Arc chord error check ≤0.002 mm; intersections are evaluated on a 0.0001 mm grid, and open-line "
        "intrusion ≤0.002 mm is ignored; you still need to verify that open lines suit your own process.";
    if (!offsetError.empty()) status += " Offset check: " + offsetError;
    if (machine.kerf > 0)
      status +=
          " Colored lines are the kerf-offset paths; sheet-boundary status is based on the net outline, "
          "and the offset boundary is checked separately on export.";
  }

  // The summary.
  Json summary = Json::array();
  if (!l.parts().empty() && net) {
    summary.push_back("Nested " + std::to_string(l.parts().size()) + " pcs · Utilization " +
                      toFixed(u.ratio * 100, 1) + "% · Net " + tenth(net->maxX - net->minX) + " × " +
                      tenth(net->maxY - net->minY) + " mm" +
                      (st.width > 0 ? " (area used on sheet " + toFixed(u.area / 1e6, 3) + " m² / sheet " +
                                          jsNumber(st.width) + "×" + jsNumber(st.height) + ")"
                                    : std::string()));
  }
  if (!outside.empty() && u.onSheet == static_cast<int>(l.parts().size()))
    summary.push_back(std::to_string(outside.size()) +
                      " pcs outside the sheet boundary; the cutter cannot reach them. Use \"Re-nest "
                      "automatically\" to adjust, or change the sheet size.");
  if (!l.tray().empty())
    summary.push_back("Unplaced parts: " + std::to_string(l.tray().size()) +
                      " pcs. Adjust the sheet or part positions, then place them again below.");
  const ProductionSummary sets = productionSummary(l);
  // A job with no component sets, such as a plain DXF import, gets no line about assemblies.
  if (sets.complete + sets.waiting + sets.incomplete > 0)
    summary.push_back("Complete assemblies: ready to cut " + std::to_string(sets.complete) +
                      " sets · unplaced " + std::to_string(sets.waiting) + " sets" +
                      (sets.incomplete > 0 ? " · missing pieces " + std::to_string(sets.incomplete) + " sets"
                                           : std::string()));
  if (!host.page.approx.empty())
    summary.push_back(std::to_string(host.page.approx.size()) +
                      " pcs have open cut lines only and no closed outline; auto-nesting estimates them by "
                      "bounding box. Please double-check their positions");
  // Looks on the sheet only, so a selected tray part is not named here; selectedSet further down
  // searches the tray as well.
  if (const nest::PartRecord* sel = l.part(host.page.selected); sel && sel->label && !sel->label->empty())
    summary.push_back("Selected: " + *sel->label);

  // The parts and the path facts' members are kept as shared pieces; their places are held by nulls, so that
  // the whole view reads in this order.
  Json out{{"sheet", {{"width", st.width}, {"height", st.height}}},
           {"gap", l.gap()},
           {"commonEdge", l.commonEdge()},
           {"kerf", machine.kerf},
           {"parts", nullptr},
           {"tray", tray},
           {"outside", outside},
           {"selected", host.page.selected},
           {"picked", host.page.picked},
           {"pickMode", host.page.pickMode},
           {"step", host.page.step},
           {"rotate", host.page.rotate},
           {"external", host.page.external},
           {"fileName", host.page.fileName},
           {"tag", session.sourceTag()},
           {"undoSteps", session.undoSteps()},
           {"autoRan", session.state().autoRan},
           {"projectImported", session.state().projectImported},
           {"saveState", session.saveState()},
           {"saveText", saveText(session.saveState())},
           {"status", status},
           {"summary", summary},
           {"cutRows", nullptr},
           {"cutNumbers", nullptr},
           {"kerfPaths", nullptr},
           {"partSequence", nullptr},
           {"manualOrder", l.cutOrder() && !l.cutOrder()->empty()},
           {"utilization", u.ratio},
           {"onSheet", u.onSheet},
           {"running", host.job != nullptr}};
  if (const nest::PartRecord* sel = l.anyPart(host.page.selected); sel && sel->source)
    out["selectedSet"] = sel->source->componentInstanceId;
  // A workgroup library that cannot be read must not take the layout view down with it: the lists
  // are then empty and the message becomes the hint.
  try {
    out["library"] = workgroupLibrary(host);
  } catch (const std::exception& e) {
    out["library"] = Json{{"groups", Json::array()}, {"rows", Json::array()}, {"hint", e.what()}};
  }
  // Copied before they are cleared, so each notice is delivered once. A second view taken right
  // after this one no longer contains them.
  Json notices = toJson(host.saveNotices);
  host.saveNotices.clear();
  out["notices"] = notices;
  kept.members = std::move(out);
  return kept;
}

} // namespace pf::app
