#pragma once
// Native notifications: post_app_notice shows one through GNotification under the application id; when the
// user activates it, its key ("id:revision") goes into the pending slot, the window comes forward and the
// page hears `plyforgeos-notice`; take_app_notice empties the slot.
#include <mutex>
#include <optional>
#include <string>

typedef struct _GApplication GApplication;

namespace pf::desktop {

class PendingNotice {
public:
  void put(std::string key);
  std::string take(); // "" when empty

private:
  std::mutex lock_;
  std::optional<std::string> key_;
};

// The action the notifications activate; its target is the notice key.
inline constexpr const char* NOTICE_ACTION = "notice-activated";

// True when the notification was handed to a running notification server.
bool postAppNotice(GApplication* app, const std::string& id, const std::string& revision,
                   const std::string& title, const std::string& body);

} // namespace pf::desktop
