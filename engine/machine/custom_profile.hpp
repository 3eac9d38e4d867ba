#pragma once
// A user-defined postprocessor profile. Its commands are limited to M/T/S words and G4 dwell with P/S/T/F
// parameters: geometry, plane, distance and unit modes stay owned by the program writer, so no motion,
// coordinate or unit command can be injected through a profile.
#include <string>
#include <vector>

#include "base/json.hpp"

namespace pf {

struct CustomProfile {
  std::string name;
  std::vector<std::string> header;
  std::string on, off, end;
};

// Validates a stored or typed profile record; throws pf::UserError with the first rule broken.
CustomProfile customProfile(const Json& value);
Json toJson(const CustomProfile& p);

} // namespace pf
