/*
 * Checks NestingLayout as an editable model and the project text it is saved as. The first test
 * covers ids, moves, mirroring and refused edits. The others write a fully populated layout with
 * serialize and read it back with deserialize, or change its JSON first to see which sentence
 * refuses it or which default replaces the bad value. A refused call throws UserError, and the
 * tests compare its message word for word.
 */
#include "base/error.hpp"
#include "geometry/dxf_writer.hpp"
#include "nest_test_support.hpp"
#include "nesting/nesting_layout.hpp"
#include "nesting/project_file.hpp"

#include <gtest/gtest.h>

namespace pf::nest {
namespace {

using test::addShape;
using test::rectangle;

// Gives entities as DXF text, which is the form addDxf reads. The id "p" serves only the writer:
// the layout assigns its own id, as the part-1 and part-2 checks show.
std::string dxfOf(const std::vector<geo::Entity>& entities) {
  return geo::layoutDxf(geo::PartsLayout({geo::PlacedPart{"p", entities, std::nullopt, std::nullopt}}));
}

// Returns an empty string when nothing was thrown, so a call that is wrongly accepted fails the
// comparison with the expected sentence. Exceptions of other types pass through and fail the test.
std::string messageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const UserError& e) {
    return e.what();
  }
  return "";
}

// A layout with every member set: machine, common edge, spacing, cut order, a component set, sheet and
// tray parts with labels, materials, thicknesses, sources, arcs, circles and polylines with bulges.
NestingLayout fullLayout() {
  NestingLayout l(Stock{1500, 3000});
  l.setMachine(MachineConfig(Json{{"kerf", 1.5}}));
  l.setCommonEdge(true);
  l.setGap(2.5);
  // The order names parts that are not added yet; setCutOrder checks the form of the list and not
  // whether the ids exist.
  l.setCutOrder(std::vector<std::string>{"part-2", "part-1"});
  // Added before the part whose source names it through ci-1 and snap-1, so the reference already
  // has its target.
  ComponentInstance ci;
  ci.componentInstanceId = "ci-1";
  ci.componentSnapshotId = "snap-1";
  ci.workgroupId = "wg";
  ci.requiredPieceCount = 2;
  l.addComponentInstance(ci);
  PartRecord a;
  a.id = "part-1";
  a.entities = test::plateWithHole(100, 60, 12.5);
  // Starts as a circle to get layer, centre and radius, and becomes an arc below. It is entity 2,
  // after the plate's outline (0) and hole (1); later tests address all three by these indexes, so
  // the order must stay.
  geo::Entity arc = ::pf::test::circleEntity("CUT", {200, 30}, 20);
  arc.type = geo::EntityType::Arc;
  arc.a0 = 30;
  arc.a1 = 250;
  arc.clockwise = true;
  a.entities.push_back(arc);
  // Characters outside ASCII show that the label survives writing and reading as UTF-8.
  a.label = "Tee — branch «A»";
  a.material = "304";
  a.thickness = 0.8;
  ComponentSource s;
  s.componentSnapshotId = "snap-1";
  s.componentInstanceId = "ci-1";
  s.cutPieceId = "branch";
  s.requiredPieceCount = 2;
  a.source = s;
  a.transform = geo::Transform{10.25, 20.125, 90, true, false};
  l.addPart(a);
  PartRecord b;
  b.id = "part-2";
  b.entities = {test::closedPolyline({{0, 0}, {50, 0}, {50, 40}, {0, 40}})};
  // One bulge per vertex, each for the edge that starts there. A bulge is the tangent of a quarter
  // of the arc's angle, so 0.4142 = tan 22.5° makes a quarter circle, and the negative value
  // curves the closing edge the other way.
  b.entities[0].bulges = {0, 0.4142135623730951, 0, -0.25};
  b.entities.push_back(::pf::test::lineEntity("BEND", {5, 5}, {45, 5}));
  l.addPart(b);
  // Moved after it was added, so the saved project has one part on the sheet and one in the tray.
  l.moveToTray("part-2");
  return l;
}

TEST(NestingLayout, PartIdsAndTransformsFollowTheRules) {
  NestingLayout l(Stock{1500, 3000});
  EXPECT_EQ(l.addDxf(dxfOf(rectangle(10, 10))).id, "part-1");
  EXPECT_EQ(l.addDxf(dxfOf(rectangle(10, 10))).id, "part-2");
  // Frees number 1. The next id is the lowest free number and not one above the highest, so part-1
  // comes back even though part-3 exists.
  l.remove("part-1");
  addShape(l, rectangle(5, 5), "part-3");
  l.moveToTray("part-3");
  EXPECT_EQ(nextPartId(l), "part-1");
  l.addDxf(dxfOf(rectangle(10, 10)));
  EXPECT_EQ(nextPartId(l), "part-4") << "a tray part's id counts too";
  // The set collects ids already handed out. Without it the second call would return part-4 again,
  // because no part with that id has been added in between.
  std::set<std::string> reserved;
  EXPECT_EQ(nextPartId(l, &reserved), "part-4");
  EXPECT_EQ(nextPartId(l, &reserved), "part-5");

  EXPECT_EQ(messageOf([&] { l.addDxf(dxfOf(rectangle(1, 1)), "part-3"); }), "Part ID is empty or duplicated");
  EXPECT_EQ(messageOf([&] { l.addDxf(dxfOf(rectangle(1, 1)), "   "); }), "Part ID is empty or duplicated");
  // Both refused calls added nothing: only part-2 and the new part-1 are on the sheet, with part-3
  // in the tray.
  EXPECT_EQ(l.parts().size(), 2u);

  // Moving sets an absolute position. If it added up, the second call would end at 20, 40.
  l.move("part-2", 10, 20);
  l.move("part-2", 10, 20);
  EXPECT_EQ(l.part("part-2")->transform.dx, 10);
  EXPECT_EQ(l.part("part-2")->transform.dy, 20);
  // Mirroring toggles, so doing it twice restores the part.
  l.mirror("part-2", "x");
  l.mirror("part-2", "x");
  EXPECT_FALSE(l.part("part-2")->transform.mirrorX);

  // The calls run in this order on one layout. Moving part-3 fails with the same sentence as an
  // unknown id, since move looks only among the parts on the sheet and part-3 is in the tray.
  const struct {
    std::function<void()> f;
    const char* message;
  } refusals[] = {
      {[&] { l.move("nope", 1, 1); }, "Part not found: nope"},
      {[&] { l.move("part-3", 1, 1); }, "Part not found: part-3"},
      {[&] { l.move("part-2", NAN, 1); }, "Transform parameters must be finite numbers"},
      {[&] { l.move("part-2", 2e7, 0); }, "Geometry coordinates out of valid range"},
      {[&] { l.mirror("part-2", "z"); }, "Mirror axis must be x or y"},
      {[&] {
         l.setCutOrder(std::vector<std::string>{"a", ""});
       },
       "Cut order must be a list of part IDs"},
  };
  for (const auto& r : refusals)
    EXPECT_EQ(messageOf(r.f), r.message);
  EXPECT_EQ(l.part("part-2")->transform.dx, 10) << "a refused transform leaves the previous one";

  std::vector<std::string> many;
  for (int i = 0; i < 2500; ++i)
    many.push_back("p" + std::to_string(i));
  l.setCutOrder(many);
  // An overlong order is cut to its first 2000 entries and not refused.
  EXPECT_EQ(l.cutOrder()->size(), 2000u);
}

TEST(NestingProject, RoundTripGivesTheSameText) {
  const NestingLayout l = fullLayout();
  const std::string text = l.serialize();
  const NestingLayout back = NestingLayout::deserialize(text);
  // Comparing the second text with the first covers every saved member at once; the checks below
  // pick out single values, so that a failure is easier to locate.
  EXPECT_EQ(back.serialize(), text);
  ASSERT_EQ(back.tray().size(), 1u);
  EXPECT_EQ(back.tray()[0].id, "part-2");
  EXPECT_EQ(back.part("part-1")->label, "Tee — branch «A»");
  EXPECT_EQ(back.part("part-1")->source->cutPieceId, "branch");
  EXPECT_TRUE(back.part("part-1")->entities[2].clockwise) << "the exact entity records win over the DXF";
  EXPECT_EQ(back.machine()->kerf, 1.5);
  const Json j = Json::parse(text);
  std::vector<std::string> keys;
  // The written order of the keys is part of the format. This works because Json keeps insertion
  // order; a type that sorts its keys would fail here.
  for (const auto& [k, v] : j.items())
    keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"format", "version", "unit", "stock", "machine", "commonEdge",
                                            "gap", "cutOrder", "componentInstances", "parts", "tray"}));
  std::vector<std::string> transform;
  for (const auto& [k, v] : j["parts"][0]["transform"].items())
    transform.push_back(k);
  EXPECT_EQ(transform, (std::vector<std::string>{"angle", "mirrorX", "mirrorY", "dx", "dy"}));
  // Position 0 holds the opening brace, so the line break before the first key must be at position
  // 1.
  EXPECT_EQ(text.find("\n  \"format\""), 1u) << "two-space indentation";
}

TEST(NestingProject, RefusesBrokenFilesWithTheirSentence) {
  const Json good = Json::parse(fullLayout().serialize());
  using Edit = std::function<void(Json&)>;
  // Each edit breaks one thing in an otherwise good project, so the message shows which check
  // caught it. Some rely on values set in fullLayout: ordinal 3 is refused where the set has 2
  // pieces, x = 100.01 no longer agrees with the 100 in the DXF, and removing one bulge leaves
  // fewer bulges than points.
  const struct {
    const char* name;
    Edit edit;
    const char* message;
  } cases[] = {
      {"version 1", [](Json& j) { j["version"] = 1; }, "Unsupported nesting project format or version"},
      {"inches", [](Json& j) { j["unit"] = "in"; }, "Unsupported nesting project format or version"},
      {"no parts", [](Json& j) { j.erase("parts"); }, "Unsupported nesting project format or version"},
      {"tray", [](Json& j) { j["tray"] = 1; }, "Invalid staging tray format in nesting project"},
      {"instances", [](Json& j) { j["componentInstances"] = Json::object(); },
       "Invalid component instance format in nesting project"},
      {"no machine", [](Json& j) { j.erase("machine"); }, "Machine settings missing from nesting project"},
      {"zero sheet", [](Json& j) { j["stock"]["width"] = 0; }, "Invalid sheet size in nesting project"},
      {"common edge", [](Json& j) { j["commonEdge"] = "yes"; },
       "Invalid common-line setting in nesting project"},
      {"gap", [](Json& j) { j["gap"] = -1; }, "Invalid part spacing in nesting project"},
      {"cut order", [](Json& j) { j["cutOrder"] = Json::array({1}); },
       "Invalid cut order in nesting project"},
      {"instance", [](Json& j) { j["componentInstances"][0]["requiredPieceCount"] = 501; },
       "Invalid component instance in nesting project"},
      {"instance twice", [](Json& j) { j["componentInstances"].push_back(j["componentInstances"][0]); },
       "Duplicate component instance in nesting project"},
      {"part without dxf", [](Json& j) { j["parts"][0].erase("dxf"); },
       "Invalid part data in nesting project"},
      {"transform", [](Json& j) { j["parts"][0]["transform"].erase("mirrorY"); },
       "Incomplete transform data in nesting project"},
      {"mirror", [](Json& j) { j["parts"][0]["transform"]["mirrorX"] = 1; },
       "Mirror parameters must be boolean"},
      {"source", [](Json& j) { j["parts"][0]["source"]["pieceOrdinal"] = 3; },
       "Invalid component source in nesting project"},
      {"entities moved", [](Json& j) { j["parts"][0]["entities"][0]["points"][1]["x"] = 100.01; },
       "Original entities in nesting project do not match DXF"},
      {"entity type", [](Json& j) { j["parts"][0]["entities"][0]["type"] = "SPLINE"; },
       "Invalid nesting project geometry entity"},
      {"bulges", [](Json& j) { j["parts"][0]["entities"][0]["bulges"].erase(0); },
       "Invalid nesting project polyline"},
      {"arc centre", [](Json& j) { j["parts"][0]["entities"][1]["points"][0]["x"] = 1; },
       "Invalid nesting project arc"},
      {"arc angle", [](Json& j) { j["parts"][0]["entities"][2]["a0"] = "30"; },
       "Invalid arc angle in nesting project"},
      {"same id in tray", [](Json& j) { j["tray"][0]["id"] = "part-1"; }, "Part ID is empty or duplicated"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, so that no edit carries over to the next.
    Json j = good;
    c.edit(j);
    EXPECT_EQ(messageOf([&] { NestingLayout::deserialize(j.dump(2)); }), c.message);
  }
  EXPECT_EQ(messageOf([] { NestingLayout::deserialize("{nope"); }), "Nesting project is not valid JSON");
}

TEST(NestingProject, ReadsLeniencesAndLimits) {
  Json j = Json::parse(fullLayout().serialize());
  // 200 two-byte characters: cut to 180 characters, never inside one.
  std::string label;
  for (int i = 0; i < 200; ++i)
    label += "é";
  j["parts"][0]["label"] = label;
  // Optional details are read leniently: a negative thickness is dropped, and a null source means
  // none, while the part itself is kept.
  j["parts"][0]["thickness"] = -1;
  j["parts"][0]["source"] = nullptr;
  // A later writer may print numbers differently: geometry within 1e-6 mm still matches.
  j["parts"][0]["entities"][0]["points"][1]["x"] = 100.0000004;
  // Without entity records the geometry has to come from the part's DXF text alone.
  j["tray"][0].erase("entities");
  j["tray"][0].erase("id");
  const NestingLayout l = NestingLayout::deserialize(j.dump(2));
  const PartRecord& p = *l.part("part-1");
  // The size counts bytes: 180 characters of two bytes each make 360.
  EXPECT_EQ(p.label->size(), 360u);
  EXPECT_FALSE(p.thickness);
  EXPECT_FALSE(p.source);
  EXPECT_EQ(l.tray()[0].id, "part-2") << "a missing id is the next free one";
  // Once the lenient values have been settled, writing and reading again changes nothing more.
  EXPECT_EQ(NestingLayout::deserialize(l.serialize()).serialize(), l.serialize());

  Json big = Json::parse(fullLayout().serialize());
  // Gives 1 part on the sheet and 501 in the tray. The added ones also repeat an id, so the
  // expected sentence shows that the count is checked before the ids.
  for (int i = 0; i < 500; ++i)
    big["tray"].push_back(big["tray"][0]);
  EXPECT_EQ(messageOf([&] { NestingLayout::deserialize(big.dump()); }),
            "A nesting project holds at most 500 parts");
  // Blanks alone are not valid JSON either; the message about the size shows that the length is
  // checked before parsing.
  EXPECT_EQ(messageOf([] { NestingLayout::deserialize(std::string(21 * 1024 * 1024, ' ')); }),
            "Nesting project file is larger than 20 MB");
}

TEST(NestingProject, WritesOnlyWhatReadsBack) {
  NestingLayout noSheet;
  addShape(noSheet, rectangle(10, 10));
  EXPECT_EQ(messageOf([&] { noSheet.serialize(); }), "Enter the sheet size (width and height) first");
  NestingLayout empty(Stock{100, 100});
  // A part without entities can be added to a layout but not saved, because reading the file back
  // would refuse it.
  PartRecord p;
  p.id = "e";
  empty.addPart(p);
  EXPECT_EQ(messageOf([&] { empty.serialize(); }), "Invalid nesting project geometry entity");
  NestingLayout noMachine(Stock{100, 100});
  // A missing machine is written as null, and the key stays in the file: a project without the key
  // is refused on reading.
  EXPECT_TRUE(Json::parse(noMachine.serialize())["machine"].is_null());
}

} // namespace
} // namespace pf::nest
