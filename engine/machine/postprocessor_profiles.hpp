#pragma once
// The fixed postprocessor profiles: what each controller is told at the start, how the torch or beam is
// switched and how the program ends.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

struct PostprocessorProfile {
  std::string key;
  std::string name;
  std::string machineType; // "plasma" or "laser"
  std::string dialect;     // "gcode" or "cam-std" (relative coordinates in tenths of a millimetre)
  std::string on, off;
  std::vector<std::string> header;
  std::string end;
};

extern const std::vector<PostprocessorProfile> PROFILES;

// The fixed profile of a key, if there is one (the custom and DXF keys have none).
const PostprocessorProfile* fixedProfile(std::string_view key);

} // namespace pf
