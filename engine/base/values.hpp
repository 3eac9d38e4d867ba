#pragma once
// The typed input values of the components: field id -> the raw value exactly as the user entered it
// (normally a JSON string; a JSON number is accepted). An absent id means the field's default applies.
// Values are never normalised on entry; every reader parses them again.
#include "base/json.hpp"

#include <map>
#include <string>

namespace pf {

using Values = std::map<std::string, Json>;

} // namespace pf
