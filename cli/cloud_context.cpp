/*
 * Sets up what the cloud subcommands work with and prints their outcome. The constructor opens the
 * application on the chosen folder and prepares the account options; the account itself is built
 * from them on first request and then reused. A command passes its result to report, which picks
 * the stream and the exit code.
 */
#include "cloud_context.hpp"

#include "app/app_info.hpp"
#include "base/error.hpp"
#include "cloud/service_url.hpp"
#include "command_registry.hpp"
#include "store/database.hpp"

#include <cstdlib>
#include <iostream>

namespace pf::cli {

void addCloudOptions(CLI::App& sub, CloudOptions& o, bool withService) {
  sub.add_option("--data-dir", o.dataDir, "Folder of the user's data (default: the XDG data folder)");
  if (withService)
    sub.add_option("--service", o.service,
                   "Base URL of the cloud service (default: PLYFORGE_SERVICE_URL, else the built-in one)");
}

CloudContext::CloudContext(const CloudOptions& o) {
  app::App::Options appOptions;
  if (!o.dataDir.empty()) appOptions.dataDir = o.dataDir;
  app_ = std::make_unique<app::App>(appOptions);
  for (const auto& n : app_->takeStartNotices())
    std::cerr << "warning: " << n.text << "\n";
  if (app_->database()) kv_ = std::make_unique<store::KvStore>(*app_->database());
  cloud::Account::Options& a = accountOptions_;
  service_ = o.service;
  // These are plain pointers to members of this object, so it must stay in place and outlive the
  // account. kv is null when there is no database.
  a.credentials = &credentials_;
  a.deviceKey = &deviceKey_;
  a.kv = kv_.get();
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // An unset or empty XDG_RUNTIME_DIR falls back to the data folder.
  a.lockDir = runtime && *runtime ? std::filesystem::path(runtime) : store::dataDir(appOptions.dataDir);
}

cloud::Account& CloudContext::account() {
  if (!account_) {
    accountOptions_.baseUrl = cloud::serviceUrl(
        service_.empty() ? std::nullopt : std::optional<std::string>(service_), app::cloudBaseUrl());
    account_ = std::make_unique<cloud::Account>(accountOptions_);
    account_->load();
  }
  return *account_;
}

store::ObjectStorage& CloudContext::objects() {
  if (!app_->objects())
    throw UserError("The local object database is unavailable, so nothing can be synced from this folder.");
  return *app_->objects();
}

int report(bool ok, const std::string& message, bool json, Json extra) {
  if (json) {
    // The extra keys are copied last, so one named ok or message would replace the value set here.
    Json out{{"ok", ok}, {"message", message}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
      out[it.key()] = it.value();
    std::cout << out.dump(2) << "\n";
    if (!ok) std::cerr << message << "\n";
  } else {
    (ok ? std::cout : std::cerr) << message << "\n";
  }
  return ok ? EXIT_RESULT : EXIT_ERROR_RESULT;
}

} // namespace pf::cli
