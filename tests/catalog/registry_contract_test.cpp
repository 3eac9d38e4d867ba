// The contract every registered component type keeps, checked over the registry (a new family adds its
// descriptor and reference cases and is checked here without a test of its own for these rules): the
// catalog holds the 22 types in page order; every mode's field ids equal its step ids; ids and defaults are
// declared consistently; defaults and reference cases compute in every unit and fabrication mode, with
// finite geometry within the size limit (a type that waits for its values gives a pending note for its
// defaults); a type that is not built computes to "Fitting not available yet".
#include "catalog/component_flow.hpp"
#include "catalog/component_registry.hpp"
#include "catalog/compute.hpp"
#include "catalog/field_lookup.hpp"
#include "catalog/saved_values.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace pf {
namespace {

std::vector<std::string> idsOf(const std::vector<Field>& fields) {
  std::vector<std::string> ids;
  for (const auto& f : fields)
    ids.push_back(f.id);
  return ids;
}

bool built(const ComponentType& t) {
  return t.fields && t.run;
}

Values withMode(const ComponentType& t, const std::string& mode, Values v = {}) {
  if (!mode.empty()) v[t.page.key + "_mode"] = mode;
  return v;
}

bool finite(const std::vector<DrawPrim>& prims) {
  for (const auto& p : prims)
    for (const auto& q : p.points)
      if (!std::isfinite(q.x) || !std::isfinite(q.y) || std::fabs(q.x) > HUGE_V || std::fabs(q.y) > HUGE_V)
        return false;
  return true;
}

// What every successful result of a type must hold.
void expectSoundResult(const ComponentType& t, const Result& r) {
  ASSERT_TRUE(r.ok()) << (r.err ? r.err->title + ": " + r.err->message : "pending");
  EXPECT_FALSE(hugeOut(r));
  EXPECT_FALSE(r.key.empty());
  EXPECT_TRUE(finite(r.cutGeo));
  EXPECT_TRUE(finite(r.nestingGeo));
  EXPECT_FALSE(r.cutPieces.empty());
  std::set<std::string> pieceIds;
  for (const auto& p : r.cutPieces) {
    EXPECT_TRUE(pieceIds.insert(p.id).second) << "piece id " << p.id << " twice";
    EXPECT_FALSE(p.geo.empty()) << p.id;
    EXPECT_TRUE(finite(p.geo)) << p.id;
  }
  const auto& kinds = t.figureKinds;
  for (const FigureData* data : {&r.figData, &r.fig2Data}) {
    if (data->empty()) continue;
    const std::string kind(data->kind());
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << "undeclared figure " << kind;
  }
}

TEST(RegistryContract, EveryTypeOfTheCatalogIsRegisteredInPageOrder) {
  const std::vector<std::string> keys{"t1", "t2", "t3", "r1", "r2", "r3", "r5", "r7", "s1", "s2", "e1",
                                      "e2", "e3", "e4", "e5", "h1", "h2", "v1", "v4", "v5", "v6", "v7"};
  std::vector<std::string> registered;
  for (const ComponentType* t : componentTypes())
    registered.push_back(t->page.key);
  EXPECT_EQ(registered, keys);
  EXPECT_EQ(CVComponentFlow::keys(), keys);
  for (const ComponentType* t : componentTypes()) {
    SCOPED_TRACE(t->page.key);
    EXPECT_EQ(componentType(t->page.key), t);
    EXPECT_EQ(pageOf(t->page.key), &t->page);
    EXPECT_FALSE(categoryTitle(t->page.cat).empty());
    EXPECT_FALSE(t->page.name.empty());
    EXPECT_FALSE(t->page.icon.empty());
    EXPECT_TRUE(t->groups) << "every type declares its input steps";
    EXPECT_EQ(static_cast<bool>(t->fields), static_cast<bool>(t->run)) << "fields and run come together";
  }
  EXPECT_EQ(componentType("q9"), nullptr);
}

TEST(RegistryContract, FieldIdsEqualStepIdsAndAreDeclaredOnce) {
  for (const ComponentType* t : componentTypes()) {
    if (!built(*t)) continue;
    for (const auto& mode : modeIds(t->page)) {
      SCOPED_TRACE(t->page.key + " " + mode);
      for (int unit : {0, 1, 2}) {
        const Values v = withMode(*t, mode);
        const auto fields = t->fields(mode, CalcInput{v, unitAt(unit), FabMode::Manual});
        const auto ids = idsOf(fields);
        EXPECT_EQ(CVComponentFlow::mismatch(t->page.key, mode, ids), std::nullopt);
        auto steps = CVComponentFlow::steps(t->page.key, mode, ids);
        ASSERT_TRUE(steps);
        EXPECT_LE(steps->size(), 2u);
        for (const auto& f : fields) {
          SCOPED_TRACE(f.id);
          const auto prefixes = valuePrefixes(t->page.key);
          EXPECT_TRUE(std::any_of(prefixes.begin(), prefixes.end(),
                                  [&](const std::string& p) { return f.id.rfind(p, 0) == 0; }));
          const Field* known = declaredField(f.id);
          ASSERT_NE(known, nullptr) << "every listed field is among the type's known fields";
          EXPECT_EQ(known->measure, f.measure);
          EXPECT_EQ(isLengthField(f.id), isLength(f));
          EXPECT_FALSE(f.label.empty());
          EXPECT_FALSE(f.hint.rfind("sel:", 0) == 0) << "choices are declared, not written into the hint";
          if (f.isChoice()) {
            const std::string def = defaultText(f.def);
            EXPECT_NE(std::find(f.choices.begin(), f.choices.end(), def), f.choices.end())
                << "the default is one of the choices";
          } else if (f.measure != Measure::Text && !f.lengthList) {
            // A field the type leaves optional (nothing checks its text) may have no default at all.
            EXPECT_TRUE(f.def.is_number() || (!f.checked && f.def.is_null()))
                << "a numeric field has a numeric default";
          }
          if (f.quickFill) {
            EXPECT_TRUE(isLength(f)) << "the quick fill writes lengths only";
          }
          EXPECT_FALSE(fieldProblem(f, CalcInput{v, unitAt(unit), FabMode::Manual}));
        }
      }
    }
  }
}

TEST(RegistryContract, DefaultsComputeInEveryUnitAndFabricationMode) {
  int computed = 0;
  for (const ComponentType* t : componentTypes()) {
    for (const auto& mode : modeIds(t->page)) {
      for (int unit : {0, 1, 2}) {
        for (const char* fab : {"MANUAL", "AUTO"}) {
          SCOPED_TRACE(t->page.key + " " + mode + " unit " + std::to_string(unit) + " " + fab);
          const Values v = withMode(*t, mode);
          const Result r = calcOutput(
              t->page.key, CalcInput{v, unitAt(unit), fabModeNamed(fab).value_or(FabMode::Manual)});
          if (!built(*t)) {
            ASSERT_TRUE(r.err);
            EXPECT_EQ(r.err->title, "Fitting not available yet");
            continue;
          }
          if (t->pendingUntilEntered) {
            // Nothing is entered yet: a note that says what to enter, neither an error nor a piece.
            EXPECT_FALSE(r.err);
            ASSERT_TRUE(r.note);
            EXPECT_FALSE(r.note->title.empty());
            EXPECT_TRUE(r.cutGeo.empty());
            EXPECT_TRUE(r.figData.empty());
            continue;
          }
          const auto refused =
              std::find_if(t->refusedDefaults.begin(), t->refusedDefaults.end(),
                           [&](const RefusedDefault& d) { return d.mode == mode && d.unit == unitAt(unit); });
          if (refused != t->refusedDefaults.end()) {
            ASSERT_TRUE(r.err);
            EXPECT_EQ(r.err->title, refused->title);
            continue;
          }
          expectSoundResult(*t, r);
          ++computed;
        }
      }
    }
  }
  EXPECT_GT(computed, 0);
}

TEST(RegistryContract, ReferenceCasesCompute) {
  for (const ComponentType* t : componentTypes()) {
    if (built(*t)) {
      EXPECT_FALSE(t->referenceCases.empty()) << t->page.key << " names its reference cases";
    }
    for (const auto& c : t->referenceCases) {
      SCOPED_TRACE(t->page.key + ": " + c.name);
      for (const auto& [id, value] : c.vals)
        EXPECT_NE(declaredField(id), nullptr) << id << " is one of the type's fields";
      for (const char* fab : {"MANUAL", "AUTO"}) {
        const Values v = withMode(*t, c.mode, c.vals);
        expectSoundResult(
            *t, calcOutput(t->page.key, CalcInput{v, c.unit, fabModeNamed(fab).value_or(FabMode::Manual)}));
      }
    }
  }
}

} // namespace
} // namespace pf
