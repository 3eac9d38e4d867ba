// `plyforge account send-code|sign-in|status|refresh|sign-out|delete`: the cloud account on the desktop's
// keyring. No subcommand prints a token, a password or a code.
#include "cloud_context.hpp"
#include "command_registry.hpp"
#include "store/sync_store.hpp"

#include <iostream>

namespace pf::cli {
namespace {

// One instance serves all the account subcommands, so send-code and sign-in write the same email
// field. A string left empty or a flag left false means the option was not given, and signIn picks
// its method on that basis.
struct AccountArgs {
  CloudOptions cloud;
  std::string email, code, password, setPassword, provider, ref, confirm;
  bool deviceKey = false;
};

// Reads the account as it stands at the time of the call, so callers run their operation first and
// build this afterwards. A store error hides the session's own error, and missing values become
// JSON null instead of empty strings.
Json statusJson(CloudContext& c) {
  cloud::Session s = c.account().session();
  auto id = c.account().knownDeviceId();
  std::string error = !c.account().storeError().empty() ? c.account().storeError() : s.error;
  return Json{{"signedIn", !s.rt.empty()},
              {"account", s.phone.empty() ? Json(nullptr) : Json(s.phone)},
              {"deviceId", id ? Json(*id) : Json(nullptr)},
              {"deviceBound", c.account().deviceBound()},
              {"sessionError", error.empty() ? Json(nullptr) : Json(error)}};
}

// Being signed out is an answer, not a failure: the exit code is 0 either way, and a session error
// is printed without changing it.
int status(const AccountArgs& a) {
  CloudContext c(a.cloud);
  Json j = statusJson(c);
  if (a.cloud.json) {
    std::cout << j.dump(2) << "\n";
    return EXIT_RESULT;
  }
  if (j["signedIn"] == true)
    std::cout << "Signed in as " << j["account"].get<std::string>() << "\n";
  else
    std::cout << "Signed out"
              << (j["account"].is_string() ? " (last account " + j["account"].get<std::string>() + ")" : "")
              << "\n";
  if (j["sessionError"].is_string()) std::cout << j["sessionError"].get<std::string>() << "\n";
  return EXIT_RESULT;
}

int sendCode(const AccountArgs& a) {
  CloudContext c(a.cloud);
  cloud::AccountResult r = c.account().sendCode(a.email);
  return report(r.ok, r.message, a.cloud.json, Json{{"dev", r.devCode}});
}

int signIn(const AccountArgs& a) {
  // With --set-password, --code stops being a sign-in method of its own and becomes a required
  // companion.
  const bool registration = !a.setPassword.empty();
  const int others = !a.password.empty() + !a.provider.empty() + a.deviceKey;
  // Each test counts as 0 or 1. --code with --password gives 1 + 1 = 2 and is refused, no method
  // at all gives 0 and is refused, and --code with --set-password passes through the first branch
  // because others is 0.
  const bool valid = registration ? (!a.code.empty() && others == 0) : (!a.code.empty() + others == 1);
  if (!valid) {
    std::cerr << "Choose one way to sign in: --code, --password, --set-password with --code, --provider or "
                 "--device-key.\n";
    return EXIT_USAGE;
  }
  // Made only after the options are checked, so a usage mistake opens neither the data folder nor
  // the account.
  CloudContext c(a.cloud);
  cloud::Account& account = c.account();
  cloud::AccountResult r;
  // Registration has to be tested before the final else: its password field is empty, so it would
  // otherwise end up as a plain code sign-in and the new password would be dropped.
  if (a.deviceKey)
    r = account.signInWithDeviceKey(a.email);
  else if (!a.provider.empty())
    r = account.signInWithProvider(a.provider, a.email, a.ref);
  else if (registration)
    r = account.signIn(cloud::SignInMode::registration, a.email, a.code, a.setPassword, a.ref);
  else if (!a.password.empty())
    r = account.signIn(cloud::SignInMode::password, a.email, "", a.password, a.ref);
  else
    r = account.signIn(cloud::SignInMode::code, a.email, a.code, "", a.ref);
  // The sync state now belongs to this account: another account's queue is never pushed into it.
  if (r.ok && c.app().database()) store::SyncStore(*c.app().database()).bindAccount(account.session().phone);
  // Without a local database the binding is skipped and the sign-in still counts. The status is
  // read after the attempt, so it shows the resulting session.
  return report(r.ok, r.message, a.cloud.json, statusJson(c));
}

int refresh(const AccountArgs& a) {
  CloudContext c(a.cloud);
  bool ok = c.account().refreshSession();
  std::string error = c.account().lastRefreshError();
  // A refresh can return true and still leave an error behind; that case is reported as a failure,
  // with the error as its message and exit code 1.
  if (ok && !error.empty()) return report(false, error, a.cloud.json, statusJson(c));
  return report(ok, ok ? "Session renewed" : error, a.cloud.json, statusJson(c));
}

int signOut(const AccountArgs& a) {
  CloudContext c(a.cloud);
  cloud::AccountResult r = c.account().signOut();
  return report(r.ok, r.message, a.cloud.json, statusJson(c));
}

int deleteAccount(const AccountArgs& a) {
  CloudContext c(a.cloud);
  // The --confirm text is not compared here; it is handed over as typed.
  cloud::AccountResult r = c.account().deleteAccount(a.confirm);
  return report(r.ok, r.message, a.cloud.json, statusJson(c));
}

const CliCommand cmd{
    "account", "The cloud account: send a code, sign in, status, refresh, sign out, delete",
    [](CLI::App& sub) {
      // The options below keep references into this object and are filled in during parsing, after
      // this function has returned. The returned action holds a shared pointer to it, which keeps
      // those references valid.
      auto a = std::make_shared<AccountArgs>();
      // Exactly one subcommand must be given, so one of the parsed() tests in the action matches
      // and the last return is only a fallback.
      sub.require_subcommand(1);
      auto common = [a](CLI::App* s) {
        addCloudOptions(*s, a->cloud);
        s->add_flag("--json", a->cloud.json, "Print the result as JSON");
      };
      auto* send = sub.add_subcommand("send-code", "Send a sign-in code to the e-mail address");
      common(send);
      send->add_option("--email", a->email, "The account's e-mail address")->required();
      auto* in =
          sub.add_subcommand("sign-in", "Sign in with a code, a password, a provider or the device key");
      common(in);
      in->add_option("--email", a->email, "The account's e-mail address")->required();
      in->add_option("--code", a->code, "The 6-digit code from the e-mail");
      in->add_option("--password", a->password, "The account's password");
      in->add_option("--set-password", a->setPassword, "Set (or reset) the password, with --code");
      in->add_option("--provider", a->provider, "google or apple")->check(CLI::IsMember({"google", "apple"}));
      in->add_flag("--device-key", a->deviceKey, "Sign in with this device's key");
      in->add_option("--ref", a->ref, "Referral code (optional)");
      auto* st = sub.add_subcommand("status", "Whether this device is signed in, and as whom");
      common(st);
      auto* rf = sub.add_subcommand("refresh", "Renew the session");
      common(rf);
      auto* out = sub.add_subcommand("sign-out", "Sign out on this device");
      common(out);
      auto* del = sub.add_subcommand("delete", "Delete the cloud account and its synced data");
      common(del);
      del->add_option("--confirm", a->confirm, "Type DELETE to confirm")->required();
      // The subcommand pointers are plain pointers owned by sub, so the action may run only while
      // the CLI app exists.
      return std::function<int()>([a, send, in, st, rf, out, del] {
        if (send->parsed()) return sendCode(*a);
        if (in->parsed()) return signIn(*a);
        if (st->parsed()) return status(*a);
        if (rf->parsed()) return refresh(*a);
        if (out->parsed()) return signOut(*a);
        if (del->parsed()) return deleteAccount(*a);
        return EXIT_USAGE;
      });
    }};
// The table stores the address of cmd, so cmd needs static lifetime. It is defined above reg
// because objects in one source file are initialised in order.
const RegisterCommand reg{cmd};

} // namespace
} // namespace pf::cli
