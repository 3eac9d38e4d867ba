#pragma once
// The fabrication mode: MANUAL (drawings for people) or AUTO (CNC: V marks and notches are cut, nesting and
// machine output are offered). Stored files and the page carry it as the text "MANUAL" or "AUTO".
#include <optional>
#include <string_view>

namespace pf {

enum class FabMode { Manual, Auto };

// "MANUAL" or "AUTO".
std::string_view fabModeText(FabMode m);
// The mode of a stored text, or nothing for any other text.
std::optional<FabMode> fabModeNamed(std::string_view text);

} // namespace pf
