// The nesting page's view sent as what changed: a page that applies every reply's delta to the view it holds
// has, after any action or undo, the view a fresh host computes from scratch for the same job — parts, the
// cut-order list and numbers, the kerf paths, the status and summary texts. The kept path facts never answer
// for a state, cut order or machine they were not computed from.
#include "app/app.hpp"
#include "app/nesting_host.hpp"
#include "app/nesting_view_delta.hpp"

#include "../nesting/nest_test_support.hpp"
#include "app_fixture.hpp"

#include <gtest/gtest.h>

namespace pf::app {
namespace {

// What the page does with a reply (ui/js/nesting_view_delta.js).
Json applied(const Json& view, const Json& delta) {
  EXPECT_EQ(view["revision"], delta["base"]);
  Json next = view;
  for (const auto& [k, v] : delta["set"].items())
    next[k] = v;
  for (const auto& k : delta["unset"])
    next.erase(k.get<std::string>());
  const Json lists = delta.value("runs", Json::object());
  for (const auto& [k, runs] : lists.items()) {
    Json rows = Json::array();
    for (const auto& run : runs) {
      if (!run.is_array()) {
        rows.push_back(run);
        continue;
      }
      for (std::size_t i = 0; i < run[1].get<std::size_t>(); ++i) {
        Json row = view[k][run[0].get<std::size_t>() + i];
        const auto n = rows.size() + 1;
        if (row.contains("text")) {
          const std::string t = row["text"];
          row["text"] = std::to_string(n) + t.substr(std::to_string(row["n"].get<std::size_t>()).size());
        }
        row["n"] = n;
        rows.push_back(row);
      }
    }
    next[k] = rows;
  }
  if (delta.contains("parts")) {
    std::map<std::string, Json> byId;
    for (const auto& p : view["parts"])
      byId[p["id"]] = p;
    for (const auto& p : delta["parts"]["put"])
      byId[p["id"]] = p;
    Json parts = Json::array();
    for (const auto& id : delta["parts"]["order"])
      parts.push_back(byId.at(id));
    next["parts"] = parts;
  }
  next["revision"] = delta["revision"];
  next["notices"] = delta["notices"];
  return next;
}

// The members a host computes from the job alone, without its page or the autosave.
Json jobMembers(Json view) {
  for (const char* k : {"revision", "notices", "undoSteps", "saveState", "saveText", "library", "running"})
    view.erase(k);
  return view;
}

class NestingViewDelta : public ::testing::Test {
protected:
  NestingViewDelta() : app_(test::optionsAt(test::freshDataDir("nesting-delta"))), host_(app_) {
    SessionState s;
    s.layout.setStock({600, 400});
    for (int i = 0; i < 6; ++i) {
      nest::PartRecord p;
      p.id = "p" + std::to_string(i + 1);
      p.entities = nest::test::plateWithHole(80, 60, 12);
      p.transform.dx = (i % 3) * 100.0;
      p.transform.dy = (i / 3) * 100.0;
      s.layout.addPart(std::move(p));
    }
    host_.newSession(CURRENT_PROJECT_TAG, std::move(s));
  }

  // The page's next request: it names the view it holds and applies the reply.
  void show() {
    Json out;
    putView(host_, out, held_.is_null() ? std::nullopt : std::optional<std::string>(held_["revision"]));
    if (held_.is_null()) {
      ASSERT_TRUE(out.contains("view"));
      held_ = out["view"];
    } else {
      ASSERT_TRUE(out.contains("viewDelta")) << "a page holding the last view gets what changed";
      held_ = applied(held_, out["viewDelta"]);
    }
  }

  // The same job on a host that has shown nothing.
  Json truth() {
    NestingHost fresh(app_);
    fresh.newSession(CURRENT_PROJECT_TAG, host_.current().state());
    return nestingView(fresh);
  }

  App app_;
  NestingHost host_;
  Json held_;
};

TEST_F(NestingViewDelta, ThePageHoldsTheWholeViewAfterEveryActionAndUndo) {
  show();
  const Json kerf = MachineConfig(Json{{"kerf", 1.5}}).toJson();
  const struct {
    const char* what;
    const char* type; // "undo" for an undo
    Json args;
  } steps[] = {
      {"a move", "move", {{"id", "p2"}, {"dx", 350}, {"dy", 250}}},
      {"a turn", "rotate", {{"id", "p4"}, {"angle", 90}}},
      {"a deletion", "delete", {{"id", "p5"}}},
      {"the deletion undone", "undo", nullptr},
      {"a manual cut order", "cut-order", {{"order", {"p6", "p5", "p4", "p3", "p2", "p1"}}}},
      {"the turn undone under the manual order", "undo", nullptr},
      {"a kerf", "machine", {{"machine", kerf}}},
      {"a smaller sheet", "stock", {{"stock", {{"width", 250}, {"height", 400}}}}},
      {"the sheet undone", "undo", nullptr},
      {"the kerf undone", "undo", nullptr},
      {"the move undone", "undo", nullptr},
  };
  for (const auto& s : steps) {
    if (std::string(s.type) == "undo")
      ASSERT_TRUE(host_.current().undo()) << s.what;
    else
      host_.current().act(s.type, s.args);
    show();
    EXPECT_EQ(jobMembers(held_), jobMembers(truth())) << s.what;
  }
  EXPECT_EQ(held_["cutRows"][0]["partId"], "p6") << "the manual order outlived the undos";
}

TEST_F(NestingViewDelta, AnUndoCarriesOnlyThePartsItPutBack) {
  show();
  host_.current().act("move", Json{{"id", "p3"}, {"dx", 450}, {"dy", 250}});
  show();
  host_.current().undo();
  Json out;
  putView(host_, out, std::optional<std::string>(held_["revision"]));
  const Json& delta = out["viewDelta"];
  ASSERT_EQ(delta["parts"]["put"].size(), 1u);
  EXPECT_EQ(delta["parts"]["put"][0]["id"], "p3");
  EXPECT_EQ(delta["parts"]["put"][0]["dx"], 200);
  EXPECT_FALSE(delta["set"].contains("sheet"));
  // The cut rows renumbered by the part put back go as runs of the held list, not as a new list.
  EXPECT_FALSE(delta["set"].contains("cutRows"));
  ASSERT_TRUE(delta["runs"].contains("cutRows"));
  EXPECT_LT(delta["runs"]["cutRows"].size(), held_["cutRows"].size());

  // A view sent to another caller in between does not cost the page its delta; a view the host no longer
  // keeps, or one of another run, is answered whole.
  const std::string shown = held_["revision"];
  Json other;
  putView(host_, other, std::nullopt);
  const auto reply = [&](const std::string& since) {
    Json r;
    putView(host_, r, since);
    return r;
  };
  EXPECT_TRUE(reply(shown).contains("viewDelta"));
  EXPECT_TRUE(reply("another-run-1").contains("view"));
  for (std::size_t i = 0; i < SentView::KEPT; ++i)
    reply("another-run-1");
  const Json late = reply(shown);
  EXPECT_TRUE(late.contains("view"));
  EXPECT_FALSE(late.contains("viewDelta"));
}

} // namespace
} // namespace pf::app
