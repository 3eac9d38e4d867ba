#pragma once
// What the account, sync, records and notices subcommands share: --data-dir and --service, the one
// application object on that folder, and the account on the desktop's keyring (one sign-in for both).
#include "app/app.hpp"
#include "cloud/account.hpp"
#include "desktop/keyring_credentials.hpp"
#include "store/kv_store.hpp"

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <string>

namespace pf::cli {

struct CloudOptions {
  std::string dataDir;
  std::string service;
  bool json = false;
};

// --data-dir, and --service when withService.
void addCloudOptions(CLI::App& sub, CloudOptions& o, bool withService = true);

class CloudContext {
public:
  explicit CloudContext(const CloudOptions& o);
  app::App& app() { return *app_; }
  // Made (and its session read from the keyring) on first use: the record commands never ask the keyring.
  cloud::Account& account();
  store::ObjectStorage& objects();
  store::KvStore* kv() { return kv_.get(); }

private:
  std::unique_ptr<app::App> app_;
  std::unique_ptr<store::KvStore> kv_;
  desktop::KeyringCredentials credentials_;
  desktop::KeyringDeviceKey deviceKey_;
  std::string service_;
  cloud::Account::Options accountOptions_;
  std::unique_ptr<cloud::Account> account_;
};

// Prints a result: its sentence (stdout when ok, stderr otherwise) or, with --json, the record; 0 or 1.
int report(bool ok, const std::string& message, bool json, Json extra = Json::object());

} // namespace pf::cli
