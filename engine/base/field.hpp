#pragma once
// One input field of a component type as its family declares it: what the value measures (length, count,
// angle, ratio, text), its default and choices, and the entry aids it takes part in. The family's
// declaration is the one source of these facts; nothing here infers them from an id.
#include "base/json.hpp"
#include "base/units.hpp"

#include <string>
#include <vector>

namespace pf {

// What a value is. A field declares one of Length, Count, Angle, Ratio or Text; Choice is the kind a
// field with choices is shown as, whatever it measures.
enum class Measure { Choice, Angle, Ratio, Count, Text, Length };

struct Field {
  std::string id;    // globally unique, beginning with the component key and "_"
  std::string label; // shown before the input
  std::string hint;  // help text after the label
  Json def;          // default: a number, a choice text, or null for none
  std::string type;  // "" for numbers, "txt" for a free-text entry box
  Measure measure = Measure::Length;
  std::vector<std::string> choices{}; // the options of a choice field, in order
  bool quickFill = false;             // a circumference the pipe-and-insulation quick fill can write
  bool checked = true;                // a typed value must read as a number (choices and free text never do)
  bool lengthList = false;            // a comma list of lengths, each number converted on a unit switch
  bool defaultInMm = false;           // def is millimetres; the default in the current unit is def ÷ mmScale
  bool tabs = false;                  // the choice is shown as a row of tabs instead of a select
  std::vector<std::string> keptChoices{}; // older option texts still shown as they were stored

  bool isChoice() const { return !choices.empty(); }
  const std::vector<std::string>& options() const { return choices; }
};

// Whether a field holds a length (and so is rescaled when the unit changes): a declared length that is
// not a choice.
bool isLength(const Field& f);
// The measure kind of a field: Choice for a field with choices, else its declared measure.
Measure fieldMeasure(const Field& f);
// The word of a measure kind: "choice", "angle", "ratio", "count", "text", "length".
const char* measureKindName(Measure m);
// The hint as the page and the field listing carry it: a choice's options as "sel:a,b,c", else the help text.
std::string hintText(const Field& f);
// The unit hint printed after the label: "°" for angles, "int" for counts, the unit text for lengths,
// nothing for the others.
std::string measureHint(const Field& f, int unitIndex);
// Whether the entry box of a field takes free text: every non-numeric field, and in inches every length
// (so fractions can be typed); in mm and cm length, count, angle and ratio boxes take numbers only.
bool entryAcceptsText(const Field& f, int unitIndex);
inline std::string measureHint(const Field& f, Unit u) {
  return measureHint(f, unitIndex(u));
}
inline bool entryAcceptsText(const Field& f, Unit u) {
  return entryAcceptsText(f, unitIndex(u));
}
// Shown when the entry box itself refuses what was typed (at most once per 6 s for the same text).
inline const char* const INVALID_ENTRY_NOTICE =
    "That value isn't valid. Enter numbers only; no deliverable will be generated until it's fixed";

// The default of a field as text: a number in its shortest form, a text as is, nothing as "".
std::string defaultText(const Json& def);

} // namespace pf
