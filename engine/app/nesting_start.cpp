// Opening the nesting page: a job of the current component (asking before an old job is continued, restoring
// its draft once, adding the component's set only once), or a job of an external DXF file.
#include "app/nesting_start.hpp"
#include "app/app.hpp"
#include "app/app_info.hpp"

#include "base/base64.hpp"
#include "base/error.hpp"
#include "base/js_number.hpp"
#include "base/units.hpp"
#include "catalog/compute.hpp"
#include "catalog/pages.hpp"
#include "drawing/sheet_drawing_adapter.hpp"
#include "geometry/dxf_reader.hpp"
#include "geometry/primitives.hpp"
#include "nesting/project_file.hpp"
#include "store/uuid.hpp"

#include <algorithm>
#include <set>

namespace pf::app {

namespace {

// Checked against the decoded bytes, not the base64 text. The value is 20,971,520 bytes, and a
// file of exactly that size still passes.
constexpr std::size_t DXF_BYTES_LIMIT = 20 * 1024 * 1024;

// Goes through unsigned char because toupper is undefined for the negative values a plain char can
// hold. Serves both the file extension test and the layer names.
std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

// A job counts as holding work even when its sheet is empty: parts waiting in the tray or a
// recorded component instance are enough to ask before it is replaced.
bool hasParts(const nest::NestingLayout& l) {
  return !l.parts().empty() || !l.tray().empty() || !l.componentInstances().empty();
}

// The sheet size is named only when both sides are above zero, so a draft without a usable stock
// record gives a question with the item count alone.
std::string startQuestion(std::size_t parts, const std::optional<nest::Stock>& stock) {
  std::string text = "Previous nesting detected: " + std::to_string(parts) + " items";
  if (stock && stock->width > 0 && stock->height > 0)
    text += " · Sheet " + jsNumber(stock->width) + " × " + jsNumber(stock->height) + " mm";
  return text +
         ". Choose whether to continue, so the current component is not added to an old project by mistake.";
}

// Answering with this changes nothing in the host. The intent of the chosen button is what
// openForComponent expects on the second call.
Json askToStart(std::size_t parts, const std::optional<nest::Stock>& stock) {
  return Json{
      {"ask",
       {{"title", "Choose how to start this nesting"},
        {"text", startQuestion(parts, stock)},
        {"buttons", Json::array({{{"label", "Continue previous nesting"}, {"intent", "continue"}},
                                 {{"label", "New nesting, current parameters only"}, {"intent", "new"}}})}}}};
}

} // namespace

// Computes the component again from the page's current values instead of taking a displayed
// result. Its cut pieces become DXF texts in millimetres, are validated as a set, and are then
// frozen in a snapshot. Each refusal is a UserError raised before anything in the job is touched.
DeclaredComponent declareCurrentComponent(App& app) {
  const AppState& s = app.state();
  if (!s.cur) throw UserError("Complete a valid unfolding calculation first");
  const PageInfo* page = pageOf(*s.cur);
  if (!page) throw UserError("Complete a valid unfolding calculation first");
  const CalcInput in{s.vals, unitAt(s.unit), FabMode::Auto};
  const Result r = calcOutput(page->key, in);
  if (r.manufacturingError) throw UserError(*r.manufacturingError);
  if (r.err) throw UserError("Complete a valid unfolding calculation first");
  // One factor from the page's unit to millimetres, used for the listed pieces and for the
  // fallback piece alike, so both reach the nesting at the same scale.
  const double scale = mmScale(s.unit);
  Json pieces = Json::array();
  for (const auto& piece : r.cutPieces) {
    const geo::SheetGeometry g = drawing::adapter::toSheet(piece.geo, scale);
    pieces.push_back({{"id", piece.id},
                      {"label", piece.label},
                      {"dxf", nest::projectDxf(g.entities())},
                      {"perComponent", piece.perComponent}});
  }
  // Fallback for a result that lists no cut pieces: the whole drawing becomes a single piece, once
  // per component. If that gives no geometry either, the next check refuses the component.
  if (pieces.empty()) {
    if (auto g = drawing::adapter::autoSourceGeometry(r, scale, page->nestCutOnly))
      pieces.push_back({{"id", "piece"},
                        {"label", page->name},
                        {"dxf", nest::projectDxf(g->entities())},
                        {"perComponent", 1}});
  }
  if (pieces.empty()) throw UserError("The current component has no complete cut piece definitions");
  const std::vector<DeclaredPiece> declared = validatePieces(pieces);
  checkSetSize(piecesPerSet(declared));

  // Joins the non-empty names with a dot: project "Job A" and page "Elbow" give "Job A · Elbow",
  // while an empty project name leaves just "Elbow".
  std::string label;
  for (const std::string& part : {s.projectName, page->name})
    if (!part.empty()) label += (label.empty() ? "" : " · ") + part;
  // rfind with start position 0 is a prefix test. The piece's label is added only when that single
  // piece stands for the full set.
  if (declared.size() == 1 && declared.front().label.rfind("Full set", 0) == 0)
    label += " · " + declared.front().label;
  const Json thickness = s.machine ? Json(s.machine->thickness) : Json(nullptr);
  Json params = Json::object();
  for (const auto& [id, v] : s.vals)
    params[id] = v;
  Json record{{"id", store::randomUuid()},
              {"componentKey", page->key},
              {"shapeMode", nullptr},
              {"label", label},
              {"material", s.material},
              {"thickness", thickness},
              {"inputUnit", std::string(unitText(s.unit))},
              {"parameters", params},
              {"calculationVersion", std::string(APP_VERSION)},
              {"pieces", pieces}};
  DeclaredComponent out;
  out.snapshot = createSnapshot(record);
  out.name = page->name;
  // Identifies the component by what is cut. The random id, the label and the parameters stay out,
  // so opening the page again with unchanged pieces, material and thickness gives the same tag,
  // and openForComponent does not add the set twice.
  out.tag = Json::array({page->key, s.material, thickness, toJson(out.snapshot)["pieces"]}).dump();
  return out;
}

// Works in up to two calls. With an empty intent and old work present it returns the question and
// changes nothing; called again with "continue" or "new" it opens the job. Without old work the
// first call goes straight through.
Json openForComponent(NestingHost& host, const std::string& intent) {
  ManufacturingStore& store = host.manufacturing();
  store.readWorkgroups(); // a corrupt document stops here, before any draft is touched
  const DeclaredComponent component = declareCurrentComponent(host.app);
  // False as well when the open session belongs to an external DXF import; the stored draft of the
  // current project is then the old job to ask about.
  const bool jobInMemory = host.session && host.session->sourceTag() == CURRENT_PROJECT_TAG;
  if (intent.empty()) {
    if (jobInMemory && hasParts(host.session->layout())) {
      const auto& l = host.session->layout();
      return askToStart(l.parts().size() + l.tray().size(), l.stock());
    }
    if (!jobInMemory) {
      // Reads just the counts and the sheet from the draft record. The project text inside it is
      // not parsed until the user has chosen to continue.
      if (auto d = store.readDraft(CURRENT_PROJECT_TAG)) {
        std::optional<nest::Stock> stock;
        if (d->contains("stock") && (*d)["stock"].is_object())
          stock = nest::Stock{(*d)["stock"].value("width", 0.0), (*d)["stock"].value("height", 0.0)};
        return askToStart(static_cast<std::size_t>(d->value("parts", 0)), stock);
      }
    }
  }
  // Continuing a job in memory keeps its session and its undo steps. Otherwise an empty session
  // with this tag is opened, which readLast below needs to find the right draft.
  if (!jobInMemory || intent == "new") host.newSession(CURRENT_PROJECT_TAG);
  NestingSession& session = host.current();
  Json notices = Json::array();
  bool restored = false;
  // A draft is restored only into an empty job, so continuing one that already has parts in memory
  // cannot replace them with the stored copy.
  if (intent != "new" && !hasParts(session.layout())) {
    try {
      if (auto d = session.readLast()) {
        SessionState s = stateOfDraft(*d);
        if (!s.layout.machine()) s.layout.setMachine(host.machine());
        host.newSession(CURRENT_PROJECT_TAG, std::move(s));
        restored = true;
      }
    } catch (const std::exception& e) {
      throw UserError(std::string("Unable to restore nesting autosave; original data was not overwritten: ") +
                      e.what());
    }
  }
  // Fetched again because the restore above may have replaced the session object, which would
  // leave the earlier reference dangling.
  NestingSession& job = host.current();
  const auto& tags = job.state().sourceTags;
  // A restored draft or an imported project is opened as it is, without adding the current
  // component. Otherwise the component is added unless its tag is already recorded.
  if (!restored && !job.state().projectImported &&
      std::find(tags.begin(), tags.end(), component.tag) == tags.end()) {
    // Adding the parts, recording the tag and resetting autoRan form one transaction: one undo
    // removes them together, and a failed add leaves no tag behind.
    job.transact([&](SessionState& s) {
      Json args{{"snapshot", toJson(component.snapshot)},
                {"quantity", 1},
                {"groupId", ""},
                {"nestOptions", {{"gap", s.layout.gap()}, {"rotations", Json::array({0, 90, 180, 270})}}}};
      ActionEnv env;
      env.maxMs = host.budgetMs;
      applyAction(s, "add-component", args, env);
      s.sourceTags.push_back(component.tag);
      // The first add still starts at the material step, where the real sheet is entered.
      s.autoRan = false;
    });
  }
  host.page.external = false;
  host.page.step = job.state().autoRan ? "2" : "1";
  if (!job.layout().parts().empty()) host.page.selected = job.layout().parts().front().id;
  return Json{{"opened", true}, {"notices", notices}};
}

// Null sends the user to the layer review. Layers "cut" and "Bend" map to CUT and BEND; "BEND"
// with "MARK" gives null for want of a cut layer, and "CUT" with "Frame" gives null because one
// name is unknown.
Json autoLayerMap(const geo::DxfDocument& doc) {
  if (!doc.unitsDeclared) return nullptr;
  std::vector<std::string> layers;
  for (const auto& e : doc.entities)
    if (std::find(layers.begin(), layers.end(), e.layer) == layers.end()) layers.push_back(e.layer);
  Json map = Json::object();
  // A lone layer is taken as the cutting outline whatever its name is, even one called BEND. A
  // file without entities does not come here and ends as null below.
  if (layers.size() == 1) {
    map[layers.front()] = "CUT";
    return map;
  }
  static const std::set<std::string> known{"CUT", "BEND", "CENTER", "MARK"};
  bool cut = false;
  for (const auto& l : layers) {
    const std::string u = upper(l);
    if (!known.count(u)) return nullptr;
    cut = cut || u == "CUT";
    // The key keeps the file's own spelling, so that it still matches the entities; only the
    // purpose is in upper case.
    map[l] = u;
  }
  return cut ? map : Json(nullptr);
}

// Lists the layers in the order they first appear, with their entity counts. A name that matches
// one of the four purposes, ignoring case, is offered as the preset.
Json dxfReview(const std::string& name, const geo::DxfDocument& doc) {
  Json layers = Json::array();
  std::vector<std::pair<std::string, int>> counts;
  for (const auto& e : doc.entities) {
    auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == e.layer; });
    if (it == counts.end())
      counts.emplace_back(e.layer, 1);
    else
      ++it->second;
  }
  static const std::set<std::string> known{"CUT", "BEND", "CENTER", "MARK"};
  for (const auto& [layer, n] : counts) {
    const std::string u = upper(layer);
    layers.push_back({{"layer", layer},
                      {"count", n},
                      {"text", layer + " · " + std::to_string(n) + " entities"},
                      {"preset", known.count(u) ? Json(u) : Json("")}});
  }
  return Json{
      {"name", name},
      {"note", "Loaded \"" + name +
                   "\". Confirm the purpose of each layer: only CUT goes into the cutting path; the rest are "
                   "reference only or ignored."},
      {"warnings", geo::dxfSummaryJson(doc).value("warnings", Json(""))},
      {"unitsDeclared", doc.unitsDeclared},
      {"layers", layers}};
}

DxfUpload readDxfUpload(const std::string& name, const std::string& base64) {
  if (name.empty()) throw UserError("No file selected");
  // The length test comes first because substr would otherwise start from a wrapped-around
  // position for names under four characters.
  if (name.size() < 4 || upper(name.substr(name.size() - 4)) != ".DXF")
    throw UserError("Select a DXF file (.dxf extension)");
  const auto bytes = decodeBase64(base64);
  if (!bytes) throw UserError("The file's data did not arrive whole; choose the file again.");
  if (bytes->size() > DXF_BYTES_LIMIT)
    throw UserError("DXF file exceeds 20 MB; clean up or split it in CAD first");
  try {
    DxfUpload u;
    u.text = geo::decodeDxfBytes(*bytes);
    u.doc = geo::parseDxfR12(u.text);
    return u;
  } catch (const std::exception& e) {
    throw UserError(std::string("Failed to import external file: ") + e.what());
  }
}

// The file is decoded and parsed, and the workgroups are read, before newSession. A bad file or a
// corrupt document therefore leaves the job that was open untouched.
Json openExternalDxf(NestingHost& host, const std::string& name, const std::string& base64) {
  const DxfUpload upload = readDxfUpload(name, base64);
  const geo::DxfDocument& doc = upload.doc;
  host.manufacturing().readWorkgroups();
  host.newSession(EXTERNAL_IMPORT_TAG);
  host.page.external = true;
  host.page.fileName = name.empty() ? "External DXF" : name;
  host.page.step = "1";
  const Json map = autoLayerMap(doc);
  if (!map.is_null()) {
    // act runs as a transaction, so a refused add-dxf leaves the new job empty for the review.
    // Exceptions other than UserError are passed on to the caller.
    try {
      Json args{{"text", upload.text}, {"layerMap", map}};
      const Json r = host.current().act("add-dxf", args);
      if (!host.current().layout().parts().empty())
        host.page.selected = host.current().layout().parts().front().id;
      const std::size_t shapes = geo::mapDxfLayers(doc, map).entities.size();
      return Json{
          {"opened", true},
          {"notices", Json::array({{{"text", "Imported " + std::to_string(shapes) + " shapes (" + name +
                                                 "): confirm the sheet width and height first, then click "
                                                 "\"Next\" to auto nest"},
                                    {"error", false}}})}};
    } catch (const UserError&) {
      // The layer review below lets the user choose instead.
    }
  }
  host.page.step = "import";
  return Json{{"opened", true}, {"review", dxfReview(name, doc)}};
}

} // namespace pf::app
