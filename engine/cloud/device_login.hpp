#pragma once
// The one text the device key signs: "qkrtz-device-login-v2|" + challenge id + "|" + challenge. A key that
// signed whatever it was handed would sign anything a script put in front of it.
#include <string>
#include <string_view>

namespace pf::cloud {

inline constexpr std::string_view DEVICE_LOGIN_PREFIX = "qkrtz-device-login-v2|";

std::string deviceLoginMessage(std::string_view challengeId, std::string_view challenge);
// The prefix, a challenge id of digits, "|", and a challenge of printable ASCII without "|" (1 to 512).
bool isDeviceLoginMessage(std::string_view message);

} // namespace pf::cloud
