/*
 * Posts a desktop notification and keeps the key of an activated one until it is fetched.
 * postAppNotice sends the key as the target of the notice's action; the slot in PendingNotice sits
 * under a lock, so put and take may come from different threads.
 */
#include "desktop/app_notice.hpp"

#include "desktop/gobject_handles.hpp"
#include "desktop/host_rules.hpp"

#include <gio/gio.h>

namespace pf::desktop {

// Overwrites a key not yet taken, so only the latest notice is kept.
void PendingNotice::put(std::string key) {
  std::lock_guard guard(lock_);
  key_ = std::move(key);
}

std::string PendingNotice::take() {
  std::lock_guard guard(lock_);
  std::string out = key_.value_or("");
  key_.reset();
  return out;
}

namespace {

// GNotification hands the notice to whichever server runs and reports nothing back, so "shown" is taken
// to mean: the program is on the session bus and a notification server owns its name there.
bool notificationServerRuns(GApplication* app) {
  GDBusConnection* bus = g_application_get_dbus_connection(app);
  if (!bus) return false;
  for (const char* name : {"org.freedesktop.Notifications", "org.gtk.Notifications"}) {
    GError* error = nullptr;
    // Blocks the calling thread for up to 2000 ms per name, so about 4 s at worst for both; a
    // failed call just moves on to the next name.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &error);
    ErrorPtr owned(error);
    if (!reply) continue;
    gboolean has = FALSE;
    g_variant_get(reply, "(b)", &has);
    g_variant_unref(reply);
    if (has) return true;
  }
  return false;
}

} // namespace

bool postAppNotice(GApplication* app, const std::string& id, const std::string& revision,
                   const std::string& title, const std::string& body) {
  if (!validNotice(id, revision, title, body) || !app || !notificationServerRuns(app)) return false;
  std::string key = id + ":" + revision;
  GObjectPtr<GNotification> n(g_notification_new(escapeMarkup(title).c_str()));
  g_notification_set_body(n.get(), escapeMarkup(body).c_str());
  std::string action = std::string("app.") + NOTICE_ACTION;
  g_notification_set_default_action_and_target(n.get(), action.c_str(), "s", key.c_str());
  // The key is part of the notification's id, so "update:3" sent again replaces the earlier
  // "notice-update:3" instead of adding a second one.
  g_application_send_notification(app, ("notice-" + key).c_str(), n.get());
  return true;
}

} // namespace pf::desktop
