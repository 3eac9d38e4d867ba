#pragma once
// The notes the machine step shows under a postprocessor that needs explaining.
#include <string>
#include <string_view>

namespace pf {

// The note of a postprocessor key, or the empty text.
std::string postprocessorNote(std::string_view key);

} // namespace pf
