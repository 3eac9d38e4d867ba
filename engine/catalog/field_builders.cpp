/*
 * Builds field declarations for the component families. The public functions pass their texts and
 * default on to make, which sets what the field measures; a few then add a property of their own,
 * such as the quick fill flag, the text box type or the list of choices. Properties not set here
 * keep the defaults of Field, and callers may change the returned value further.
 */
#include "catalog/field_builders.hpp"

#include <utility>

namespace pf {
namespace {
// Takes its arguments by value and moves them on, so a temporary string is not copied.
Field make(std::string id, std::string label, std::string hint, Json def, Measure m) {
  Field f;
  f.id = std::move(id);
  f.label = std::move(label);
  f.hint = std::move(hint);
  f.def = std::move(def);
  f.measure = m;
  return f;
}
} // namespace

Field lengthField(std::string id, std::string label, std::string hint, Json def) {
  return make(std::move(id), std::move(label), std::move(hint), std::move(def), Measure::Length);
}

Field circumferenceField(std::string id, std::string label, std::string hint, Json def) {
  Field f = lengthField(std::move(id), std::move(label), std::move(hint), std::move(def));
  f.quickFill = true;
  return f;
}

Field countField(std::string id, std::string label, std::string hint, Json def) {
  return make(std::move(id), std::move(label), std::move(hint), std::move(def), Measure::Count);
}

Field angleField(std::string id, std::string label, std::string hint, Json def) {
  return make(std::move(id), std::move(label), std::move(hint), std::move(def), Measure::Angle);
}

Field ratioField(std::string id, std::string label, std::string hint, Json def) {
  return make(std::move(id), std::move(label), std::move(hint), std::move(def), Measure::Ratio);
}

Field textField(std::string id, std::string label, std::string hint, Json def) {
  Field f = make(std::move(id), std::move(label), std::move(hint), std::move(def), Measure::Text);
  f.type = "txt";
  return f;
}

Field choiceField(std::string id, std::string label, std::vector<std::string> choices, Json def,
                  Measure measure) {
  // Choice fields carry no hint, and the default is not checked against the choices.
  Field f = make(std::move(id), std::move(label), "", std::move(def), measure);
  f.choices = std::move(choices);
  return f;
}

} // namespace pf
