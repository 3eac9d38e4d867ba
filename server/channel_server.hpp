#pragma once
// The loopback HTTP server behind `plyforge serve`: the asset table and the engine's command channel for a
// browser on the same machine. It listens on 127.0.0.1 only. A per-run token, handed out once in the start
// URL, is exchanged there for an HttpOnly SameSite=Strict cookie that every later request must carry; the
// Host and Origin headers must name the served origin; no CORS headers are ever sent.
#include "app/command_table.hpp"
#include "host/asset_table.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace httplib {
class Server;
}

namespace pf::server {

struct ServeOptions {
  int port = 0;      // 0: any free port
  std::string token; // empty: a fresh random token
  // Hears the asset paths that are not in the table (never a query). Default: a warning on stderr.
  std::function<void(const std::string&)> warn;
};

inline constexpr const char* TOKEN_COOKIE = "pf_token";

// Whether an Accept-Encoding header lets the answer be Brotli-compressed: "br" (or "*" when br is not
// named) with a weight above zero. Names are case-insensitive.
bool acceptsBrotli(std::string_view acceptEncoding);

// 32 random bytes from OpenSSL as 64 lowercase hexadecimal digits.
std::string newToken();

class ChannelServer {
public:
  ChannelServer(const app::CommandTable& commands, assets::AssetSet assets, ServeOptions options);
  ~ChannelServer();
  ChannelServer(const ChannelServer&) = delete;
  ChannelServer& operator=(const ChannelServer&) = delete;

  // Binds 127.0.0.1 and serves on a thread of its own; throws pf::UserError when the port is taken.
  void start();
  void stop();

  int port() const { return port_; }
  std::string origin() const;   // http://127.0.0.1:PORT
  std::string startUrl() const; // origin + /start?token=...
  const std::string& token() const { return token_; }

private:
  const app::CommandTable& commands_;
  assets::AssetSet assets_;
  ServeOptions options_;
  std::string token_;
  std::string csp_;
  int port_ = 0;
  std::unique_ptr<httplib::Server> http_;
  std::thread thread_;
};

} // namespace pf::server
