#pragma once
// The HTTP server behind `plyforge serve`: the asset table and the engine's command channel for a browser on
// the same machine, and with LAN addresses for tablets on the shop's network too. On 127.0.0.1 a per-run
// token, handed out in the start URL, is exchanged there for an HttpOnly SameSite=Strict cookie that every
// later request must carry. On a LAN address the start token is good for one device only (DeviceSessions).
// The Host and Origin headers must name a served origin; no CORS headers are ever sent.
#include "app/command_table.hpp"
#include "host/asset_table.hpp"
#include "server/device_sessions.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace pf::server {

struct ServeOptions {
  int port = 0;      // 0: any free port
  std::string token; // empty: a fresh random token
  // Hears the asset paths that are not in the table (never a query). Default: a warning on stderr.
  std::function<void(const std::string&)> warn;
  // IPv4 addresses to listen on besides 127.0.0.1 (plyforge serve --lan); empty: this machine only.
  std::vector<std::string> lanAddresses;
  // Hears what the user at the machine should know of the LAN: a device connected or was disconnected, a
  // new start address for the next device. Called on a server thread.
  std::function<void(const std::string&)> announce;
  // Whether 127.0.0.1 is served as well. The desktop window has its page on a scheme of its own and serves
  // only the LAN addresses, so nothing of its own page is on a port.
  bool loopback = true;
  // The program that shows the start addresses, named in the refusals a device's user reads.
  std::string program = "plyforge serve";
  // Commands a LAN device may not call (name prefixes), each with the sentence of its refusal: what belongs
  // to the user at the machine.
  std::vector<std::pair<std::string, std::string>> machineOnly = {
      {"lan.", "Connected devices are managed on the machine that runs plyforge serve."}};
};

inline constexpr const char* TOKEN_COOKIE = "pf_token";

// Whether an Accept-Encoding header lets the answer be Brotli-compressed: "br" (or "*" when br is not
// named) with a weight above zero. Names are case-insensitive.
bool acceptsBrotli(std::string_view acceptEncoding);

// The refusal of a disconnect naming no connected device.
std::string noDeviceSentence(const std::string& id);

// 32 random bytes from OpenSSL as 64 lowercase hexadecimal digits.
std::string newToken();

class ChannelServer {
public:
  ChannelServer(const app::CommandTable& commands, assets::AssetSet assets, ServeOptions options);
  ~ChannelServer();
  ChannelServer(const ChannelServer&) = delete;
  ChannelServer& operator=(const ChannelServer&) = delete;

  // Binds 127.0.0.1 (and the LAN addresses, on the same port) and serves on threads of its own; throws
  // pf::UserError when the port is taken.
  void start();
  void stop();

  int port() const { return port_; }
  std::string origin() const;   // http://127.0.0.1:PORT
  std::string startUrl() const; // origin + /start?token=...
  const std::string& token() const { return token_; }
  // The start address of each LAN address for the next device (empty without LAN addresses).
  std::vector<std::string> lanStartUrls() const;
  // The LAN devices and their sessions; nullptr without LAN addresses.
  DeviceSessions* devices() const { return devices_.get(); }
  // What the settings show: {"lan", "devices": [...], "startUrls": [{"url", "qr": rows of 0 and 1}]}.
  pf::Json lanStatus() const;
  // Ends a device's session; throws pf::UserError when no device has that id.
  pf::Json disconnectDevice(const std::string& id);

private:
  void configure(httplib::Server& http);
  bool lanHost(const std::string& host) const;

  const app::CommandTable& commands_;
  assets::AssetSet assets_;
  ServeOptions options_;
  std::string token_;
  std::string csp_;
  int port_ = 0;
  std::unique_ptr<DeviceSessions> devices_;
  std::vector<std::unique_ptr<httplib::Server>> http_; // one per address, loopback first
  std::vector<std::thread> threads_;
};

} // namespace pf::server
