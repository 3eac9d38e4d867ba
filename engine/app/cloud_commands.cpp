/*
 * Registers the account, sync, notice and update commands and carries them out on one shared
 * CloudCommands object. The handlers are registered with CommandLock::offState, and the object
 * enters the command table's state through withState for steps such as merging synced records. The
 * cloud account is created by the first command that needs it, and sign-in results pass through
 * signedIn, which adds the current status to the answer. Sync runs are serialised by a lock and
 * two flags of their own.
 */
#include "app/cloud_commands.hpp"

#include "app/app_info.hpp"
#include "app/sync_apply.hpp"
#include "cloud/notices.hpp"
#include "cloud/service_url.hpp"
#include "cloud/sync_run.hpp"
#include "cloud/update_check.hpp"
#include "store/database.hpp"
#include "store/kv_store.hpp"
#include "store/sync_store.hpp"

#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <mutex>
#include <set>

namespace pf::app {

class CloudCommands {
public:
  CloudCommands(const CommandTable& table, App& app, CloudHost host)
      : table_(table), app_(app), host_(std::move(host)) {
    // Without a database kv_ stays empty, and the code below passes a null pointer wherever it
    // hands on kv_.get().
    if (app_.database()) kv_ = std::make_unique<store::KvStore>(*app_.database());
  }

  cloud::Account& account() {
    // Commands arriving together wait for one load to finish. If creating or loading the account
    // throws, call_once does not count it as done, and the next command tries again.
    std::call_once(loaded_, [this] {
      cloud::Account::Options o;
      o.baseUrl = host_.baseUrl;
      o.credentials = host_.credentials;
      o.deviceKey = host_.deviceKey;
      o.kv = kv_.get();
      o.model = host_.model;
      // An unset or empty variable leaves lockDir at its default.
      const char* runtime = std::getenv("XDG_RUNTIME_DIR");
      if (runtime && *runtime) o.lockDir = runtime;
      account_ = std::make_unique<cloud::Account>(o);
      account_->load();
    });
    return *account_;
  }

  Json status() {
    cloud::Account& a = account();
    cloud::Session s = a.session();
    // The order of the test matters: objects() may be null, and sync is then reported as disabled.
    bool sync = table_.withState([&] { return app_.objects() && app_.objects()->syncEnabled(); });
    return Json{{"signedIn", !s.rt.empty()}, {"account", s.phone},           {"deviceBound", a.deviceBound()},
                {"sessionError", s.error},   {"storeError", a.storeError()}, {"syncEnabled", sync}};
  }

  // Binding comes before status() is built, so the answer describes the device after the sync
  // store was tied to the signed-in account. A failed result skips the binding but still returns
  // the full status with its message.
  Json signedIn(const cloud::AccountResult& r) {
    if (r.ok)
      table_.withState([&] {
        if (app_.database()) store::SyncStore(*app_.database()).bindAccount(account().session().phone);
        return 0;
      });
    Json out = status();
    out["ok"] = r.ok;
    out["message"] = r.message;
    out["dev"] = r.devCode;
    return out;
  }

  // One run at a time; a run asked for meanwhile makes exactly one more afterwards.
  Json sync(bool show) {
    {
      // If two more requests arrive during a run, both return "queued" at once and set the same
      // flag, so the running caller makes one further run for both. The answer and the `show`
      // setting are those of the caller that started the run.
      std::lock_guard g(runLock_);
      if (running_) {
        wanted_ = true;
        return Json{{"queued", true}};
      }
      running_ = true;
    }
    Json out;
    for (;;) {
      out = runOnce(show);
      // The test of wanted_ and the clearing of running_ share one lock. Split apart, a request
      // arriving between them would set wanted_ with no run left to notice it.
      std::lock_guard g(runLock_);
      if (!wanted_) {
        running_ = false;
        break;
      }
      wanted_ = false;
    }
    return out;
  }

  Json notices() {
    auto all = cloud::fetchNotices(account().baseUrl());
    if (!all) return Json{{"ok", false}};
    auto shown = cloud::shownNotices(*all);
    cloud::SeenMap seen(kv_.get());
    Json items = Json::array(), pending = Json::array();
    for (const auto& n : shown) {
      Json j = cloud::toJson(n);
      // The items carry their own unseen mark, while `pending` is a separate selection from the
      // same shown list.
      j["unseen"] = seen.unseen(n);
      items.push_back(std::move(j));
    }
    for (const auto& n : cloud::pendingNotices(shown, seen))
      pending.push_back(cloud::toJson(n));
    return Json{{"ok", true}, {"items", items}, {"pending", pending}};
  }

  Json markSeen() {
    auto all = cloud::fetchNotices(account().baseUrl());
    if (!all) return Json{{"ok", false}};
    auto shown = cloud::shownNotices(*all);
    // Pinned notices are left out of the local seen marks, but reportRead below receives the full
    // shown list.
    std::vector<cloud::ServiceNotice> unpinned;
    for (const auto& n : shown)
      if (!n.pinned) unpinned.push_back(n);
    cloud::SeenMap(kv_.get()).markSeen(unpinned);
    cloud::reportRead(account(), shown, readSent_);
    return Json{{"ok", true}};
  }

  Json update() {
    const std::string running(APP_VERSION);
    return cloud::toJson(cloud::updCheck(kv_.get(), account().baseUrl(), app_.now(), running), running);
  }

  void skipUpdate(const std::string& version) {
    // Without a database there is nowhere to keep the choice, so nothing is stored.
    if (kv_) kv_->set("pf_upd_skip", version);
  }

private:
  // Turns one sync into the answer for the page: switched off, complete, complete with conflict
  // copies, or failed. Errors thrown by the sync or the merge become an answer with ok false
  // instead of leaving the function, so the loop in sync can go on to a queued run.
  Json runOnce(bool show) {
    cloud::Account& a = account();
    try {
      store::ObjectStorage* objects = app_.objects();
      // Throwing here sends missing storage down the same path as a failed sync.
      if (!objects) throw cloud::SyncError("Storage unavailable");
      cloud::SyncResult r = cloud::syncNow(a, *objects);
      if (r.disabled)
        return Json{{"ok", true},
                    {"disabled", true},
                    {"status", "Cloud sync is off. Data on this device is not affected"}};
      std::vector<Json> log, tpl;
      // The exchange with the service happens before this point, outside withState; merging its
      // result changes the application's collections and therefore runs inside it.
      table_.withState([&] {
        applyCollections(app_, r.records, r.templates, r.removed);
        return 0;
      });
      std::string status = r.conflicts > 0
                               ? "Sync complete, kept " + std::to_string(r.conflicts) + " conflict copies"
                               : "Synced · " + clock();
      Json out{{"ok", true}, {"status", status}, {"pushed", r.pushed}, {"conflicts", r.conflicts}};
      if (show)
        out["notice"] =
            r.conflicts > 0 ? "Sync complete; conflicting changes saved as copies" : "Cloud sync complete";
      return out;
    } catch (const std::exception& e) {
      // The cause is passed on only when `show` is set; a background run reports just the retry
      // status.
      std::string text = e.what();
      Json out{{"ok", false}, {"status", "Not synced yet. Will retry automatically when back online"}};
      if (show) out["error"] = text.empty() ? "Cloud sync failed. Data on this device is not affected" : text;
      return out;
    }
  }

  std::string clock() const {
    // now() is divided by 1000 because time_t counts seconds here. Hour 9 and minute 5 in local
    // time give "09:05", which fits the buffer with its terminator.
    std::time_t t = static_cast<std::time_t>(app_.now() / 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d:%02d", tm.tm_hour, tm.tm_min);
    return buf;
  }

  const CommandTable& table_;
  App& app_;
  CloudHost host_;
  // Declared before account_, which is given this object's raw pointer: members are destroyed in
  // reverse order, so the store outlives the account.
  std::unique_ptr<store::KvStore> kv_;
  std::once_flag loaded_;
  std::unique_ptr<cloud::Account> account_;
  // Guards running_ and wanted_ only; it is not held while a sync is running.
  std::mutex runLock_;
  bool running_ = false, wanted_ = false;
  // Lives as long as this object, so each markSeen call hands reportRead the same set.
  std::set<std::int64_t> readSent_;
};

// When the configured address is refused, a warning is printed and the built-in one is used. That
// address is checked too, and an exception from this second check reaches the caller.
std::string cloudServiceUrl() {
  try {
    return cloud::serviceUrl(std::nullopt, cloudBaseUrl());
  } catch (const std::exception& e) {
    std::cerr << "warning: " << e.what() << " The built-in address is used.\n";
    return cloud::checkedServiceUrl(cloudBaseUrl());
  }
}

// The handlers capture a raw pointer, so the caller must keep the returned shared_ptr for as long
// as the table can run these commands.
std::shared_ptr<CloudCommands> registerCloudCommands(CommandTable& t, App& app, CloudHost host) {
  auto c = std::make_shared<CloudCommands>(t, app, std::move(host));
  const auto off = CommandLock::offState;
  CloudCommands* cc = c.get();
  t.add(
      "account.status", [cc](const Json&) { return cc->status(); }, off);
  t.add(
      "account.sendCode",
      [cc](const Json& a) { return cc->signedIn(cc->account().sendCode(argText(a, "email"))); }, off);
  t.add(
      "account.signIn",
      [cc](const Json& a) {
        // A missing mode, or one other than "pwd" and "reg", means sign-in by code.
        const std::string mode = optText(a, "mode").value_or("otp");
        cloud::SignInMode m = mode == "pwd"   ? cloud::SignInMode::password
                              : mode == "reg" ? cloud::SignInMode::registration
                                              : cloud::SignInMode::code;
        return cc->signedIn(cc->account().signIn(m, argText(a, "email"), optText(a, "code").value_or(""),
                                                 optText(a, "password").value_or(""),
                                                 optText(a, "ref").value_or("")));
      },
      off);
  t.add(
      "account.provider",
      [cc](const Json& a) {
        return cc->signedIn(cc->account().signInWithProvider(argText(a, "provider"), argText(a, "email"),
                                                             optText(a, "ref").value_or("")));
      },
      off);
  t.add(
      "account.deviceSignIn",
      [cc](const Json& a) { return cc->signedIn(cc->account().signInWithDeviceKey(argText(a, "email"))); },
      off);
  t.add(
      "account.signOut",
      [cc](const Json&) {
        // Signing out builds its answer directly instead of through signedIn, which would bind the
        // sync store to an account on success.
        cloud::AccountResult r = cc->account().signOut();
        Json out = cc->status();
        out["ok"] = r.ok;
        out["message"] = r.message;
        return out;
      },
      off);
  t.add(
      "account.delete",
      [cc](const Json& a) {
        cloud::AccountResult r = cc->account().deleteAccount(argText(a, "confirm"));
        Json out = cc->status();
        out["ok"] = r.ok;
        out["message"] = r.message;
        return out;
      },
      off);
  t.add(
      "sync.run", [cc](const Json& a) { return cc->sync(optBool(a, "show").value_or(false)); }, off);
  t.add(
      "notices.load", [cc](const Json&) { return cc->notices(); }, off);
  t.add(
      "notices.seen", [cc](const Json&) { return cc->markSeen(); }, off);
  t.add(
      "update.check", [cc](const Json&) { return cc->update(); }, off);
  t.add(
      "update.skip",
      [cc](const Json& a) {
        cc->skipUpdate(argText(a, "version"));
        return Json(true);
      },
      off);
  return c;
}

} // namespace pf::app
