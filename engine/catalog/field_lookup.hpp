#pragma once
// Classifying a stored value by its id alone, from the field declarations of every registered type (a unit
// switch converts the values of every component, not only of the open one).
#include <string_view>

namespace pf {

// Whether a stored id holds a length: not a type's mode (<key>_mode), not declared otherwise by its type.
// An id no type declares counts as a length.
bool isLengthField(std::string_view id);
// Whether a stored id holds a comma list of lengths (each number converted on its own).
bool isLengthList(std::string_view id);

} // namespace pf
