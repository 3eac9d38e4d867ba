#include "desktop/lan_switch.hpp"

#include "base/error.hpp"
#include "server/channel_server.hpp"
#include "server/lan_addresses.hpp"

#include <iostream>

namespace pf::desktop {

LanSwitch::LanSwitch(const app::CommandTable& engine, assets::AssetSet assets,
                     std::vector<std::string> addresses)
    : engine_(engine), assets_(std::move(assets)), addresses_(std::move(addresses)) {}

LanSwitch::~LanSwitch() = default;

Json LanSwitch::status() const {
  Json out = server_ ? server_->lanStatus()
                     : Json{{"lan", false}, {"devices", Json::array()}, {"startUrls", Json::array()}};
  out["switchable"] = true;
  return out;
}

Json LanSwitch::listen(bool on) {
  if (!on) {
    // Destroying the server joins its threads and drops the device sessions with it.
    server_.reset();
    return status();
  }
  if (server_) return status();
  server::ServeOptions options;
  options.loopback = false;
  options.program = "Plyforge OS";
  options.lanAddresses = addresses_.empty() ? server::lanAddresses() : addresses_;
  if (options.lanAddresses.empty())
    throw pf::UserError("No network address was found on this machine; connect it to the shop's network and "
                        "switch this on again.");
  // The account here signs in with this machine's keyring and device key: a tablet never acts on it.
  options.machineOnly = {
      {"lan.", "Connected devices are managed on the machine that runs Plyforge OS."},
      {"account.", "The account is managed on the machine that runs Plyforge OS; sign in there."}};
  // The start addresses carry the one-time token, so they stay on the screen and out of the log.
  options.announce = [](const std::string& line) {
    if (line.rfind("Next device: ", 0) != 0) std::cerr << "tablets: " << line << "\n";
  };
  auto started = std::make_unique<server::ChannelServer>(engine_, assets_, std::move(options));
  started->start();
  server_ = std::move(started);
  return status();
}

Json LanSwitch::disconnect(const std::string& id) {
  if (!server_) throw pf::UserError(server::noDeviceSentence(id));
  return server_->disconnectDevice(id);
}

std::optional<int> LanSwitch::port() const {
  if (!server_) return std::nullopt;
  return server_->port();
}

} // namespace pf::desktop
