#pragma once
// Who may use `plyforge serve --lan` from another device. A start address for the shop's network carries a
// one-time token: the first device to open it gets a session of its own (an HttpOnly cookie bound to the
// address it came from) and the token is spent, so a photographed or forwarded address opens nothing. The
// machine's own user sees the connected devices and can disconnect any of them.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pf::server {

inline constexpr const char* SESSION_COOKIE = "pf_session";

struct Device {
  std::string id;        // public handle for listing and disconnecting; never the cookie value
  std::string address;   // the remote address the session was opened from
  std::string userAgent; // as the device's browser sent it, cut to 200 bytes
  std::int64_t connectedMs = 0;
  std::int64_t lastSeenMs = 0;
};

class DeviceSessions {
public:
  using Clock = std::function<std::int64_t()>;
  explicit DeviceSessions(Clock clock);

  // The token of the start address to show now; a fresh one once the current one is spent.
  std::string startToken();
  // Spends the start token: the new session's cookie value and the device it names, or nothing when the
  // token is not the current one (spent, never issued, or from an earlier run).
  std::optional<std::pair<std::string, Device>> redeem(const std::string& token, const std::string& address,
                                                       const std::string& userAgent);
  // True when the cookie names a live session opened from this address; notes the device as seen.
  bool admits(const std::string& cookie, const std::string& address);
  std::vector<Device> devices() const;
  // Ends the device's session; false when there is none with that id.
  bool disconnect(const std::string& deviceId);

private:
  struct Session {
    std::string cookie;
    Device device;
  };
  Clock clock_;
  mutable std::mutex mutex_;
  std::string startToken_;
  std::vector<Session> sessions_;
  int nextDevice_ = 1;
};

} // namespace pf::server
