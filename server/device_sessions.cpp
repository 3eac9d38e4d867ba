/*
 * Keeps the sessions of LAN devices and the single start token that admits the next one. redeem()
 * trades that token for a session cookie, admits() checks the cookie on later requests, and
 * disconnect() ends a session by erasing it. Server threads share this state, so the methods lock
 * mutex_.
 */
#include "server/device_sessions.hpp"

#include "server/channel_server.hpp"

#include <openssl/crypto.h>

#include <algorithm>

namespace pf::server {

namespace {

bool sameSecret(const std::string& a, const std::string& b) {
  return a.size() == b.size() && !a.empty() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// The text comes from the client, so its stored length is capped.
constexpr std::size_t USER_AGENT_MAX = 200;

} // namespace

DeviceSessions::DeviceSessions(Clock clock) : clock_(std::move(clock)), startToken_(newToken()) {}

std::string DeviceSessions::startToken() {
  std::lock_guard lock(mutex_);
  return startToken_;
}

std::optional<std::pair<std::string, Device>>
DeviceSessions::redeem(const std::string& token, const std::string& address, const std::string& userAgent) {
  std::lock_guard lock(mutex_);
  if (!sameSecret(token, startToken_)) return std::nullopt;
  // Replaced under the same lock as the comparison, so of two devices sending one token only the
  // first gets in.
  startToken_ = newToken();
  const std::int64_t now = clock_();
  Session s{newToken(), Device{"device-" + std::to_string(nextDevice_++), address,
                               userAgent.substr(0, USER_AGENT_MAX), now, now}};
  sessions_.push_back(s);
  return std::make_pair(s.cookie, s.device);
}

bool DeviceSessions::admits(const std::string& cookie, const std::string& address) {
  std::lock_guard lock(mutex_);
  for (auto& s : sessions_)
    if (sameSecret(cookie, s.cookie)) {
      // A cookie sent from another address is refused, and lastSeenMs stays unchanged.
      if (s.device.address != address) return false;
      s.device.lastSeenMs = clock_();
      return true;
    }
  return false;
}

std::vector<Device> DeviceSessions::devices() const {
  std::lock_guard lock(mutex_);
  std::vector<Device> out;
  for (const auto& s : sessions_)
    out.push_back(s.device);
  return out;
}

bool DeviceSessions::disconnect(const std::string& deviceId) {
  std::lock_guard lock(mutex_);
  const auto it = std::find_if(sessions_.begin(), sessions_.end(),
                               [&](const Session& s) { return s.device.id == deviceId; });
  if (it == sessions_.end()) return false;
  sessions_.erase(it);
  return true;
}

} // namespace pf::server
