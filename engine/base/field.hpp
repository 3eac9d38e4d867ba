#pragma once
// One input field of a component type and its classification (length, angle, count, choice, text).
#include "base/json.hpp"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

struct Field {
  std::string id;    // globally unique, prefixed with the component key (t1_Cm, e1_12_C)
  std::string label; // shown before the input
  std::string hint;  // help text; "sel:a,b,c" makes the field a choice of a, b, c
  Json def;          // default: a number, a choice text, or null for none
  std::string type;  // "" for numbers, "txt" for free text

  bool isChoice() const { return hint.rfind("sel:", 0) == 0; }
  // The options of a choice field (the comma-separated rest of the hint).
  std::vector<std::string> options() const;
};

// The field ids that are not lengths although their id does not say so.
extern const std::set<std::string, std::less<>> NON_LENGTH_FIELDS;

// Whether a field holds a length (and so is rescaled when the unit changes).
bool isLengthField(std::string_view id);

enum class Measure { Choice, Angle, Ratio, Count, Text, Length };

// The measure kind of a field: the first of choice, angle, ratio, count, text, length that applies.
Measure fieldMeasure(const Field& f);
// The word of a measure kind: "choice", "angle", "ratio", "count", "text", "length".
const char* measureKindName(Measure m);
// The unit hint printed after the label: "°" for angles, "int" for counts, the unit text for lengths,
// nothing for the others.
std::string measureHint(const Field& f, int unitIndex);
// Whether the entry box of a field takes free text: every non-numeric field, and in inches every length
// (so fractions can be typed); in mm and cm length, count, angle and ratio boxes take numbers only.
bool entryAcceptsText(const Field& f, int unitIndex);
// Shown when the entry box itself refuses what was typed (at most once per 6 s for the same text).
inline const char* const INVALID_ENTRY_NOTICE =
    "That value isn't valid. Enter numbers only; no deliverable will be generated until it's fixed";

// The default of a field as text: a number in its shortest form, a text as is, nothing as "".
std::string defaultText(const Json& def);

} // namespace pf
