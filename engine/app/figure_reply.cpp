#include "app/figure_reply.hpp"

#include "app/command_table.hpp"
#include "app/key_callouts.hpp"
#include "base/content_digest.hpp"
#include "base/error.hpp"
#include "drawing/hot_spot.hpp"

namespace pf::app {

namespace {

std::optional<HeldFigure> heldFigure(const Json& have, const char* which, bool needsId) {
  auto it = have.find(which);
  if (it == have.end() || it->is_null()) return std::nullopt;
  const Json& f = *it;
  const auto text = [&](const char* member) -> std::string {
    auto m = f.is_object() ? f.find(member) : f.end();
    if (!f.is_object() || m == f.end() || !m->is_string())
      throw UserError(std::string("What the page holds of \"") + which + "\" must name its " + member +
                      " as text.");
    return m->get<std::string>();
  };
  return HeldFigure{needsId ? text("id") : std::string(), text("rev")};
}

// Everything the page shows of a drawing goes into its revision: a drawing whose hot spot rows changed while
// its lines did not is still sent again.
std::string revOf(const Drawing& d, const std::string& name, const std::string& scaled) {
  ContentDigest h;
  h.add(d.svg).add(name).add(scaled);
  for (const auto& spot : d.hots) {
    h.add(spot.title);
    for (const auto& s : spot.segs)
      for (double v : s)
        h.add(v);
    for (const auto& p : spot.pts)
      h.add(p.x).add(p.y);
    for (const auto& [k, v] : spot.rows)
      h.add(k).add(v);
  }
  for (const auto& c : d.callouts)
    h.add(static_cast<double>(c.number)).add(c.label);
  return h.text();
}

} // namespace

HeldContent heldContent(const Json& args) {
  HeldContent held;
  if (auto lazy = optBool(args, "lazyHot")) held.lazyHot = *lazy;
  auto it = args.find("have");
  if (it == args.end() || it->is_null()) return held;
  if (!it->is_object()) throw UserError("\"have\" must say what the page holds as an object.");
  held.main = heldFigure(*it, "main", true);
  held.second = heldFigure(*it, "second", true);
  if (auto m = heldFigure(*it, "machine", false)) held.machineRev = m->rev;
  return held;
}

Json figureReply(drawing::ShownDrawings& shown, const FigureHook& hook, FigureRequest req,
                 const std::string& name, const std::optional<HeldFigure>& held, bool lazyHot) {
  if (!hook) return nullptr;
  // Only an id the engine handed out and still keeps is drawn again: the page's figure keeps its id (and the
  // engine keeps no pile of drawings while the user types), and no page can take over another's drawing.
  const bool reuse = held && shown.get(held->id).has_value();
  req.id = reuse ? held->id : shown.nextId();
  Drawing d = hook(req);
  const std::string scaled = req.tau <= 0.5 ? d.scaledNote : std::string();
  const std::string rev = revOf(d, name, scaled);
  // The callouts go with a kept figure too: the key rows are marked from them on every reply.
  if (reuse && held->rev == rev)
    return Json{{"id", d.id}, {"rev", rev}, {"kept", true}, {"callouts", calloutsJson(d.callouts)}};
  Json out{
      {"id", d.id},   {"rev", rev},      {"svg", std::move(d.svg)}, {"callouts", calloutsJson(d.callouts)},
      {"name", name}, {"scaled", scaled}};
  if (!lazyHot) out["hot"] = drawing::hotJson(d.hots);
  shown.put(d.id, std::move(d.hots));
  return out;
}

Json machineReply(const std::string& svg, const std::string& heldRev) {
  const std::string rev = ContentDigest().add(svg).text();
  if (rev == heldRev) return Json{{"rev", rev}, {"kept", true}};
  return Json{{"rev", rev}, {"svg", svg}};
}

} // namespace pf::app
