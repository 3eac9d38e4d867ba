/*
 * Maps the fabrication mode to its stored text and back; matching is exact, so "auto" gives
 * nothing.
 */
#include "base/fab_mode.hpp"

namespace pf {

std::string_view fabModeText(FabMode m) {
  return m == FabMode::Auto ? "AUTO" : "MANUAL";
}

std::optional<FabMode> fabModeNamed(std::string_view text) {
  if (text == "MANUAL") return FabMode::Manual;
  if (text == "AUTO") return FabMode::Auto;
  return std::nullopt;
}

} // namespace pf
