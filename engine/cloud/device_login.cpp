/*
 * Builds the text that the device key signs at login and checks such a text for its exact form
 * before it is signed.
 */
#include "cloud/device_login.hpp"

#include <algorithm>

namespace pf::cloud {

std::string deviceLoginMessage(std::string_view challengeId, std::string_view challenge) {
  return std::string(DEVICE_LOGIN_PREFIX) + std::string(challengeId) + "|" + std::string(challenge);
}

bool isDeviceLoginMessage(std::string_view message) {
  if (message.substr(0, DEVICE_LOGIN_PREFIX.size()) != DEVICE_LOGIN_PREFIX) return false;
  std::string_view rest = message.substr(DEVICE_LOGIN_PREFIX.size());
  auto bar = rest.find('|');
  // The id must have 1 to 20 characters, so an empty one fails here.
  if (bar == std::string_view::npos || bar == 0 || bar > 20) return false;
  std::string_view id = rest.substr(0, bar), challenge = rest.substr(bar + 1);
  if (!std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  if (challenge.empty() || challenge.size() > 512) return false;
  // Ruling out a second '|' leaves only one way to split the text.
  return std::all_of(challenge.begin(), challenge.end(),
                     [](char c) { return c > ' ' && c < 127 && c != '|'; });
}

} // namespace pf::cloud
