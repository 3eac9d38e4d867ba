#pragma once
// The descriptor of one component type: everything the catalog, the pages and the exports know about it,
// declared once in the family's own file (see README.md). A type whose family is not built yet has its page
// entry and its input steps but no field list and no run; it computes to "Fitting not available yet".
#include "base/field.hpp"
#include "base/values.hpp"
#include "catalog/calc_input.hpp"
#include "catalog/pages.hpp"
#include "catalog/result.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

// A named group of input fields; the groups of a mode list every field of its field list exactly once.
struct FieldGroup {
  std::string name;
  std::vector<std::string> fields;
  friend bool operator==(const FieldGroup&, const FieldGroup&) = default;
};

// A set of typed values the type must compute and export (besides its defaults): the contract suite runs
// every reference case of every type.
struct ReferenceCase {
  std::string name;
  std::string mode; // "" for the current (first) mode
  Unit unit = Unit::In;
  Values vals;
};

// A mode whose defaults are refused in one unit by design (a fixed millimetre default that the unit-free
// defaults cannot take there), with the title it is refused with; the contract suite checks that title.
struct RefusedDefault {
  std::string mode;
  Unit unit = Unit::In;
  std::string title;
};

using FieldList = std::vector<Field>;
using FieldsFn = std::function<FieldList(const std::string& mode, const CalcInput& in)>;
using GroupsFn = std::function<std::optional<std::vector<FieldGroup>>(
    std::string_view mode, const std::vector<std::string>& fieldIds)>;
using RunFn = std::function<Result(const std::string& mode, const CalcInput& in)>;

struct ComponentType {
  PageInfo page;    // the catalog entry: key, category, names, icon, flags, modes
  int position = 0; // place in the catalog (page) order, from 1
  // The field list of a mode ("" for a type without modes) for the current values and unit, defaults
  // resolved in that unit. Empty while the family is not built.
  FieldsFn fields;
  // The field list of a mode for the current values as the family keeps it built (withModeFields sets it;
  // a family whose list follows the values may too): the same ids, kinds and checks in the same order as
  // `fields` gives, so the input check reads it without building a list; labels and defaults may be the
  // declared ones. Empty, or nullptr for a mode, where there is none.
  std::function<const FieldList*(std::string_view mode, const CalcInput& in)> declaredFields;
  // The input step groups of a mode, given the ids of its current field list.
  GroupsFn groups;
  // The computation: reports invalid input as an error result and may throw a UserError (the driver maps
  // its code). It never changes the values. Empty while the family is not built.
  RunFn run;
  // Mode ids not offered at present (optional).
  std::function<std::vector<std::string>(const CalcInput& in)> hideModes;
  // Every field id the type may store, as declared (for the ones a field list may not show at the moment
  // too), so a stored value can be classified by its id alone (unit switch). Ids not listed are lengths.
  FieldList knownFields;
  // The id prefixes of the type's stored values; "<key>_" when empty.
  std::vector<std::string> valuePrefixes;
  // The figure kinds of its results' figure records (Result::figData / fig2Data).
  std::vector<std::string> figureKinds;
  std::vector<ReferenceCase> referenceCases;
  std::vector<RefusedDefault> refusedDefaults;
  // The subtitle of a mode for the current values, when it names them (optional; else the page entry's).
  std::function<std::string(const ModeInfo& mode, const CalcInput& in)> modeSubtitle;
  // The type's defaults hold no values: it computes once values are entered, and until then its result is a
  // pending note (the triangle solver).
  bool pendingUntilEntered = false;
  // Whether the quick fill writes the total OD itself into this field instead of a circumference.
  std::function<bool(std::string_view fieldId, const CalcInput& in)> quickFillTakesDiameter;
};

// The fields and groups of one mode, declared as constants.
struct ModeFields {
  std::string mode; // "" for a type without modes
  FieldList fields; // in list order
  std::vector<FieldGroup> groups;
};

// A type whose field lists are the same whatever the values: fields, groups and knownFields from the
// declarations (physical defaults resolved in the current unit when a list is built).
ComponentType withModeFields(ComponentType type, std::vector<ModeFields> modes);

// A type whose family is not built yet: its page entry, its input steps (the groups of `modes`) and the
// declarations of the stored ids that are not plain lengths. It has no field list and no run.
ComponentType plannedType(PageInfo page, int position, std::vector<ModeFields> modes,
                          FieldList knownFields = {});

// The division prefix ("e1_12_") of the first field id of the form <key>_<digits>_…, or "": the families
// whose field set follows a chosen division count name their fields so.
std::string divisionPrefix(std::string_view key, const std::vector<std::string>& fieldIds);

// The groups with their field ids, for declarations that list fields by id.
FieldGroup group(std::string name, const std::vector<const Field*>& fields);

} // namespace pf
