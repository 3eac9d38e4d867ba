#pragma once
// Short forms for declaring a family's fields: each names what the value measures, so no rule elsewhere
// has to guess it from the id.
#include "base/field.hpp"

#include <string>
#include <vector>

namespace pf {

Field lengthField(std::string id, std::string label, std::string hint, Json def);
// A length the pipe-and-insulation quick fill can write (a circumference over insulation).
Field circumferenceField(std::string id, std::string label, std::string hint, Json def);
Field countField(std::string id, std::string label, std::string hint, Json def);
Field angleField(std::string id, std::string label, std::string hint, Json def);
Field ratioField(std::string id, std::string label, std::string hint, Json def);
// Free text, typed in a text box.
Field textField(std::string id, std::string label, std::string hint, Json def);
// One of the choices; `measure` says what the chosen text stands for (a count of divisions, a view …).
Field choiceField(std::string id, std::string label, std::vector<std::string> choices, Json def,
                  Measure measure = Measure::Text);

} // namespace pf
