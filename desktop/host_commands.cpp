/*
 * Binds command names to the functions that do the work: each handler takes its arguments from the
 * JSON, calls one function and turns the result into JSON. An absent result, such as a cancelled
 * save or a missing entry, becomes null. Errors are not caught here and pass to whoever runs the
 * command.
 */
#include "desktop/host_commands.hpp"

#include "desktop/device_key.hpp"
#include "desktop/secure_store.hpp"

namespace pf::desktop {

// The handlers copy the save dialog's callbacks but keep only plain pointers to the pending slot,
// the application and the LAN switch, so those three must outlive every command run from the
// table.
void registerHostCommands(app::CommandTable& table, HostServices s) {
  using app::argBytes;
  using app::argText;
  table.add("save_file", [ui = s.saveUi](const Json& a) -> Json {
    const std::string& name = argText(a, "name");
    Bytes bytes = argBytes(a, "bytes");
    (void)argText(a, "mime"); // accepted and not used
    auto path = saveFile(name, bytes, ui);
    return path ? Json(*path) : Json(nullptr);
  });
  // The keyring commands need no window; the host runs them off its main loop (they may wait on a prompt).
  const auto keyring = app::CommandLock::offState;
  // This tag sets the keyring commands apart from the others, which are added with the default
  // lock.
  table.add(
      "secure_get",
      [](const Json& a) -> Json {
        auto v = secureGet(argText(a, "key"));
        return v ? Json(*v) : Json(nullptr);
      },
      keyring);
  table.add(
      "secure_set",
      [](const Json& a) -> Json {
        secureSet(argText(a, "key"), argText(a, "value"));
        return nullptr;
      },
      keyring);
  table.add(
      "secure_delete",
      [](const Json& a) -> Json {
        secureDelete(argText(a, "key"));
        return nullptr;
      },
      keyring);
  table.add(
      "device_public_key", [](const Json&) -> Json { return devicePublicKey(); }, keyring);
  table.add(
      "device_id_v2", [](const Json&) -> Json { return deviceIdV2(); }, keyring);
  table.add(
      "sign_device_challenge",
      [](const Json& a) -> Json { return signDeviceChallenge(argText(a, "message")); }, keyring);
  table.add("post_app_notice", [app = s.app](const Json& a) -> Json {
    return postAppNotice(app, argText(a, "id"), argText(a, "revision"), argText(a, "title"),
                         argText(a, "body"));
  });
  if (s.lan) {
    table.add("lan.devices", [lan = s.lan](const Json&) -> Json { return lan->status(); });
    table.add("lan.listen",
              [lan = s.lan](const Json& a) -> Json { return lan->listen(app::argBool(a, "on")); });
    table.add("lan.disconnect",
              [lan = s.lan](const Json& a) -> Json { return lan->disconnect(argText(a, "id")); });
  }
  // Added even without a slot, so the pointer is tested on each call.
  table.add("take_app_notice",
            [pending = s.pending](const Json&) -> Json { return pending ? pending->take() : ""; });
}

} // namespace pf::desktop
