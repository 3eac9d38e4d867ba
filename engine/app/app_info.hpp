#pragma once
// The application record: the identity the desktop host, `plyforge serve` and the page agree on.
#include <string_view>

namespace pf::app {

inline constexpr std::string_view APP_ID = "com.plyforge.unfold";
inline constexpr std::string_view PRODUCT_NAME = "Corvane Plyforge";
inline constexpr std::string_view WINDOW_TITLE = "Plyforge OS";
inline constexpr std::string_view APP_VERSION = "3.22.4";

// The cloud service's base URL, fixed when the program is built (CMake setting PLYFORGE_CLOUD_BASE_URL).
// A development build points it at a local endpoint explicitly; nothing falls back to one on its own.
std::string_view cloudBaseUrl();

} // namespace pf::app
