#pragma once
// The window's switch for tablets on the shop's network: the listener of `plyforge serve --lan`, run inside
// this process on the machine's network addresses only. The window's own page stays on its scheme and is
// never on a port; switching off stops listening and ends every device's session. Off until the user
// switches it on, at every start.
#include "app/command_table.hpp"
#include "host/asset_table.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pf::server {
class ChannelServer;
}

namespace pf::desktop {

class LanSwitch {
public:
  // `addresses`: where tablets reach this machine; empty: the machine's network addresses at each switch-on.
  LanSwitch(const app::CommandTable& engine, assets::AssetSet assets, std::vector<std::string> addresses);
  ~LanSwitch();
  LanSwitch(const LanSwitch&) = delete;
  LanSwitch& operator=(const LanSwitch&) = delete;

  // What the settings show; "lan" tells whether it is listening, "switchable" that the page may switch it.
  Json status() const;
  // Starts or stops listening and answers the new status; throws pf::UserError when it cannot listen.
  Json listen(bool on);
  // Ends one device's session; throws pf::UserError when none has that id.
  Json disconnect(const std::string& id);
  // The port tablets reach while listening.
  std::optional<int> port() const;

private:
  const app::CommandTable& engine_;
  assets::AssetSet assets_;
  std::vector<std::string> addresses_;
  std::unique_ptr<server::ChannelServer> server_;
};

} // namespace pf::desktop
