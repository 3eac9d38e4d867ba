#pragma once
// The channel commands of the cloud account, sync, notices and the update check (account.*, sync.*,
// notices.*, update.*). They wait on the network without the state lock and take their results into the
// state as one short step. The host gives the account its credential store and device key; the keyring is
// first asked when one of these commands runs, never at start.
#include "app/app.hpp"
#include "app/command_table.hpp"
#include "cloud/account.hpp"

#include <memory>

namespace pf::app {

struct CloudHost {
  cloud::CredentialStore* credentials = nullptr; // the Secret Service on the desktop, memory for a browser
  cloud::DeviceKey* deviceKey = nullptr;         // the desktop's device key; none in a browser
  std::string baseUrl;                           // checked service address (PLYFORGE_SERVICE_URL or build)
  std::string model = "windows";
};

// The service address: PLYFORGE_SERVICE_URL when set and usable, else the build's (a refused variable is
// reported on standard error and the build's address used).
std::string cloudServiceUrl();

// Keeps the account and the run state; lives as long as the table.
class CloudCommands;
std::shared_ptr<CloudCommands> registerCloudCommands(CommandTable& table, App& app, CloudHost host);

} // namespace pf::app
