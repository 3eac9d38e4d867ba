/*
 * Serves the asset table and the command channel over HTTP, with one listener and thread per
 * address, all on the same port. A request first passes the pre-routing handler, which checks Host
 * and Origin, then the start address or the session cookie, and answers asset requests itself.
 * Only POST requests under /ipc/ go on to the routes, where the command table or the device list
 * answers. Loopback requests are checked against token_, LAN requests against the DeviceSessions
 * object. The constructor fills in the defaults, start() binds and launches the threads, and
 * stop() must join them before the members they use go away.
 */
#include "server/channel_server.hpp"

#include "base/error.hpp"
#include "base/hex.hpp"
#include "host/channel_wait.hpp"
#include "server/qr_code.hpp"

#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <sys/socket.h>

namespace pf::server {

namespace {

constexpr const char* LOOPBACK = "127.0.0.1";

// The length check comes first because CRYPTO_memcmp needs two buffers of equal size; its time
// does not depend on where they differ. Two empty strings do not match, so a missing cookie or
// token, read as "", is refused.
bool sameSecret(const std::string& a, const std::string& b) {
  return a.size() == b.size() && !a.empty() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// The value of one cookie in a Cookie header, or "" when it is not there.
std::string cookieValue(const std::string& header, const std::string& name) {
  size_t pos = 0;
  while (pos < header.size()) {
    size_t end = header.find(';', pos);
    if (end == std::string::npos) end = header.size();
    std::string part = header.substr(pos, end - pos);
    size_t first = part.find_first_not_of(' ');
    if (first != std::string::npos) {
      part = part.substr(first);
      // The character after the name must be '=', so looking for pf_token does not pick up a
      // cookie called pf_token2. The size test keeps that index inside the part.
      if (part.size() > name.size() && part.compare(0, name.size(), name) == 0 && part[name.size()] == '=')
        return part.substr(name.size() + 1);
    }
    pos = end + 1;
  }
  return "";
}

void refuse(httplib::Response& res, int status, const std::string& sentence, bool json) {
  res.status = status;
  if (json)
    res.set_content(pf::Json{{"error", sentence}}.dump(), "application/json");
  else
    res.set_content(sentence + "\n", "text/plain; charset=utf-8");
}

std::string lowerTrimmed(std::string_view s) {
  size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  // Text of only blanks gives npos for both positions, so it must become an empty string before
  // substr is reached.
  std::string out = b == std::string_view::npos ? std::string() : std::string(s.substr(b, e - b + 1));
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

} // namespace

bool acceptsBrotli(std::string_view header) {
  // Keeping "not named" apart from "refused" lets an explicit br outrank the wildcard. For
  // "br;q=0, *" br ends at 0 and any at 1, so the result is false; for "gzip, *" br stays -1 and
  // the wildcard decides.
  int br = -1, any = -1; // -1 not named, 0 refused, 1 accepted
  size_t pos = 0;
  while (pos <= header.size()) {
    // find returns npos, the largest size_t, when no comma is left, so min turns it into the
    // header's end. pos then becomes size + 1, which ends the loop.
    size_t end = std::min(header.find(',', pos), header.size());
    std::string_view item = header.substr(pos, end - pos);
    size_t semi = item.find(';');
    std::string name = lowerTrimmed(item.substr(0, semi));
    bool weighted = true;
    for (std::string_view rest = semi == std::string_view::npos ? "" : item.substr(semi + 1);
         !rest.empty();) {
      size_t next = std::min(rest.find(';'), rest.size());
      std::string param = lowerTrimmed(rest.substr(0, next));
      if (param.rfind("q=", 0) == 0) {
        // A weight of zero in any spelling (0, 0.0, 0.000) refuses the coding.
        std::string q = param.substr(2);
        // "0.5" holds a character other than 0 and the point, so it counts as accepted; "0.000"
        // does not, and neither does an empty weight.
        weighted = q.find_first_not_of("0.") != std::string::npos;
      }
      rest = next < rest.size() ? rest.substr(next + 1) : std::string_view{};
    }
    if (name == "br") br = weighted ? 1 : 0;
    if (name == "*") any = weighted ? 1 : 0;
    pos = end + 1;
  }
  return br == 1 || (br == -1 && any == 1);
}

std::string noDeviceSentence(const std::string& id) {
  return "There is no connected device \"" + id + "\".";
}

std::string newToken() {
  unsigned char bytes[32];
  if (RAND_bytes(bytes, sizeof bytes) != 1)
    throw pf::UserError("The system could not supply random numbers for the access token.");
  return lowerHex(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

// Members are initialised in the order the class declares them. token_ reads options_ and csp_
// reads assets_, after both arguments have been moved from, so those two members must stay
// declared ahead of their readers.
ChannelServer::ChannelServer(const app::CommandTable& commands, assets::AssetSet assets, ServeOptions options)
    : commands_(commands), assets_(std::move(assets)), options_(std::move(options)),
      token_(options_.token.empty() ? newToken() : options_.token),
      csp_(assets::contentSecurityPolicy({}, assets_.scriptHashes)) {
  // devices_ stays null without LAN addresses. lanHost() matches only listed addresses, so a
  // request treated as LAN always has a DeviceSessions object to call.
  if (!options_.lanAddresses.empty())
    devices_ = std::make_unique<DeviceSessions>([] {
      // Wall-clock milliseconds since the epoch, not a steady clock, because lanStatus() hands
      // these times out as points in time.
      return std::chrono::duration_cast<std::chrono::milliseconds>(
                 std::chrono::system_clock::now().time_since_epoch())
          .count();
    });
  // Both callbacks get a default here, since later code calls them without a check and an empty
  // std::function would throw.
  if (!options_.announce) options_.announce = [](const std::string& line) { std::cout << line << std::endl; };
  if (!options_.warn)
    options_.warn = [](const std::string& path) {
      std::cerr << "warning: " << path << " is not in the asset table; answered with the start page\n";
    };
}

// The server threads run handlers that use this object's members, so they have to be joined before
// those are destroyed.
ChannelServer::~ChannelServer() {
  stop();
}

std::string ChannelServer::origin() const {
  return "http://" + std::string(LOOPBACK) + ":" + std::to_string(port_);
}

std::string ChannelServer::startUrl() const {
  return origin() + "/start?token=" + token_;
}

std::vector<std::string> ChannelServer::lanStartUrls() const {
  std::vector<std::string> out;
  if (!devices_) return out;
  // The token is read once and shared by the start addresses. A device that redeems it through one
  // of them uses it up for the others too.
  const std::string token = devices_->startToken();
  for (const auto& a : options_.lanAddresses)
    out.push_back("http://" + a + ":" + std::to_string(port_) + "/start?token=" + token);
  return out;
}

// Compares the whole Host value, port included, so the right address with another port is no
// match. port_ must be set by then, which start() does before it launches a listener's thread.
bool ChannelServer::lanHost(const std::string& host) const {
  const std::string port = ":" + std::to_string(port_);
  return std::any_of(options_.lanAddresses.begin(), options_.lanAddresses.end(),
                     [&](const std::string& a) { return host == a + port; });
}

void ChannelServer::configure(httplib::Server& http) {
  // 64 << 20 is 67,108,864 bytes, or 64 MiB, the largest request body taken.
  http.set_payload_max_length(64u << 20);
  // The page sends its calls one after another over one connection; the library's default closes it after
  // five requests.
  http.set_keep_alive_max_count(100000);
  // Replies are small and the page waits on each one; without this every reply waits for a delayed ACK.
  http.set_tcp_nodelay(true);
  // The library's default is SO_REUSEPORT, which lets a second server bind the same port and take half of
  // the connections; only SO_REUSEADDR (a restart despite TIME_WAIT) is wanted.
  http.set_socket_options([](int sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  // Returning Handled ends the request with what res holds, while Unhandled passes it on to the
  // POST routes. The order of the checks matters: the cookie is looked at only after Host and
  // Origin have passed.
  http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    const std::string path = assets::requestPath(req.target);
    // Calls under /ipc/ get their refusals as JSON, other paths as plain text.
    const bool channel = path.rfind("/ipc/", 0) == 0;
    // Set before the first check, so refusals carry these headers as well.
    res.set_header("Cache-Control", "no-store");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Referrer-Policy", "no-referrer");

    // A page of another site reaching this port through a name that resolves to loopback sends its own
    // Host; a page of another origin sends its Origin. Neither is served.
    const std::string port = std::to_string(port_);
    const std::string host = req.get_header_value("Host");
    std::string servedOrigin;
    const bool lan = lanHost(host);
    // A LAN address is served only by its own listener, so a name pointed at loopback cannot reach it.
    if (host == std::string(LOOPBACK) + ":" + port || host == "localhost:" + port)
      servedOrigin = req.local_addr == LOOPBACK ? "http://" + host : "";
    else if (lan && host == req.local_addr + ":" + port)
      servedOrigin = "http://" + host;
    if (servedOrigin.empty()) {
      refuse(res, 403, "This address is not served by " + options_.program + ".", channel);
      return httplib::Server::HandlerResponse::Handled;
    }
    if (req.has_header("Origin") && req.get_header_value("Origin") != servedOrigin) {
      refuse(res, 403, "Requests from another site are refused.", channel);
      return httplib::Server::HandlerResponse::Handled;
    }

    // The token leaves the address bar at once; the page's own parameters go on.
    std::string query;
    // Rebuilds the query without the token for the redirect: "/start?token=T&view=2" leads to
    // "/?view=2". Parameters arrive decoded, so they are encoded again.
    if (path == "/start")
      for (const auto& [key, value] : req.params)
        if (key != "token")
          query += (query.empty() ? "?" : "&") + httplib::detail::encode_query_param(key) + "=" +
                   httplib::detail::encode_query_param(value);
    if (lan) {
      if (path == "/start") {
        // A successful redeem() has already replaced the start token, which is why new addresses
        // are announced further down. A failed one leaves the current token usable.
        auto opened = devices_->redeem(req.get_param_value("token"), req.remote_addr,
                                       req.get_header_value("User-Agent"));
        if (!opened) {
          refuse(res, 403,
                 "This start address has been used already; open the new one that " + options_.program +
                     " shows.",
                 false);
          return httplib::Server::HandlerResponse::Handled;
        }
        res.set_header("Set-Cookie", std::string(SESSION_COOKIE) + "=" + opened->first +
                                         "; Path=/; HttpOnly; SameSite=Strict");
        // 303 makes the browser fetch the next address with GET, now carrying the cookie instead
        // of the token.
        res.set_redirect("/" + query, 303);
        options_.announce("Connected: " + opened->second.address + " (" + opened->second.id + ", " +
                          (opened->second.userAgent.empty() ? "unknown browser" : opened->second.userAgent) +
                          ")");
        for (const auto& url : lanStartUrls())
          options_.announce("Next device: " + url);
        return httplib::Server::HandlerResponse::Handled;
      }
      // This also records the time the device was last seen, so it should run once for a request.
      if (!devices_->admits(cookieValue(req.get_header_value("Cookie"), SESSION_COOKIE), req.remote_addr)) {
        refuse(res, 403,
               "This device is not connected; open the start address that " + options_.program +
                   " shows for the next device.",
               channel);
        return httplib::Server::HandlerResponse::Handled;
      }
      // The prefix is matched right behind "/ipc/", so "lan." covers /ipc/lan.devices and
      // /ipc/lan.disconnect. Loopback requests never enter this branch.
      for (const auto& [prefix, sentence] : options_.machineOnly)
        if (path.rfind("/ipc/" + prefix, 0) == 0) {
          refuse(res, 403, sentence, true);
          return httplib::Server::HandlerResponse::Handled;
        }
    } else if (path == "/start") {
      // Unlike a LAN start token, token_ stays the same for the life of this object, so the
      // loopback start address can be opened again, for instance in a second browser.
      if (!sameSecret(req.get_param_value("token"), token_)) {
        refuse(res, 403, "This start address is not valid for this run of plyforge serve.", false);
        return httplib::Server::HandlerResponse::Handled;
      }
      res.set_header("Set-Cookie",
                     std::string(TOKEN_COOKIE) + "=" + token_ + "; Path=/; HttpOnly; SameSite=Strict");
      res.set_redirect("/" + query, 303);
      return httplib::Server::HandlerResponse::Handled;
    }

    // LAN requests were admitted above by their own session cookie and do not carry this one.
    if (!lan && !sameSecret(cookieValue(req.get_header_value("Cookie"), TOKEN_COOKIE), token_)) {
      refuse(
          res, 403,
          "Open the start address that plyforge serve printed; this request carries no valid access token.",
          channel);
      return httplib::Server::HandlerResponse::Handled;
    }

    if (channel) {
      if (req.method != "POST") {
        refuse(res, 405, "Commands are sent with POST.", true);
        return httplib::Server::HandlerResponse::Handled;
      }
      // The request body is read only after this handler; the POST route below dispatches the command.
      return httplib::Server::HandlerResponse::Unhandled;
    }

    if (req.method != "GET" && req.method != "HEAD") {
      refuse(res, 405, "Only GET and HEAD serve the interface's files.", false);
      return httplib::Server::HandlerResponse::Handled;
    }
    try {
      const bool br = acceptsBrotli(req.get_header_value("Accept-Encoding"));
      // The asset comes back with its own brotli flag, and Content-Encoding follows that flag
      // rather than br, which only says what the client accepts.
      assets::ServedAsset a = assets::serveAsset(assets_.entries, req.target, options_.warn,
                                                 br ? assets::AssetBody::Brotli : assets::AssetBody::Plain);
      if (a.contentType.rfind("text/html", 0) == 0) res.set_header("Content-Security-Policy", csp_);
      res.status = 200;
      // The same address can answer with different bytes depending on Accept-Encoding, and Vary
      // states that even when the body is sent plain.
      res.set_header("Vary", "Accept-Encoding");
      if (a.brotli) res.set_header("Content-Encoding", "br");
      // A body of known length handed over through a provider goes out byte for byte: set as plain content,
      // the HTTP library would compress every text file again on each request.
      if (a.body.empty()) {
        res.set_content("", a.contentType.c_str());
        return httplib::Server::HandlerResponse::Handled;
      }
      // The library calls the provider after this handler has returned, so the lambda shares
      // ownership of the body. A reference to the local asset would dangle by then.
      auto body = std::make_shared<const std::string>(std::move(a.body));
      res.set_content_provider(body->size(), a.contentType.c_str(),
                               [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                 return sink.write(body->data() + offset, length);
                               });
    } catch (const std::exception& e) {
      refuse(res, 500, e.what(), false);
    }
    return httplib::Server::HandlerResponse::Handled;
  });

  // Routes are tried in the order they were added. Both lan routes must stay ahead of the
  // catch-all below, or their calls would go to the command table.
  http.Post(R"(/ipc/lan\.devices)", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(lanStatus().dump(), "application/json; charset=utf-8");
  });
  http.Post(R"(/ipc/lan\.disconnect)", [this](const httplib::Request& req, httplib::Response& res) {
    // With exceptions turned off, malformed JSON yields a discarded value that is not an object.
    // It ends up as an empty id, as does a missing or non-string one, and since device ids begin
    // with "device-" the answer is 422.
    const Json args = Json::parse(req.body, nullptr, false);
    const std::string id = args.is_object() && args.contains("id") && args["id"].is_string()
                               ? args["id"].get<std::string>()
                               : "";
    try {
      res.set_content(disconnectDevice(id).dump(), "application/json; charset=utf-8");
    } catch (const pf::UserError& e) {
      refuse(res, 422, e.what(), true);
    }
  });
  http.Post(R"(/ipc/.*)", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string path = assets::requestPath(req.target);
    const auto started = std::chrono::steady_clock::now();
    const auto wait = host::mayWaitForState(req.get_header_value(host::NOW_HEADER)) ? app::StateWait::wait
                                                                                    : app::StateWait::refuse;
    // substr(5) cuts off "/ipc/", leaving the bare command name; the route's pattern makes sure
    // those five characters are there.
    app::Reply reply = commands_.dispatch(path.substr(5), req.body, wait);
    // The engine's share of the round trip, for the page's own timing (the keystroke benchmark reads it).
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    res.set_header("Server-Timing", "engine;dur=" + std::to_string(ms));
    res.status = app::httpStatus(reply.kind);
    // With this exact type the HTTP library leaves the reply uncompressed: squeezing every reply with the
    // strongest Brotli setting costs far more than sending it over loopback.
    res.set_content(reply.json, "application/json; charset=utf-8");
  });
}

// Without LAN addresses the result is lan false with two empty lists. The start addresses hold a
// live token, so reading this status is enough to connect a device.
Json ChannelServer::lanStatus() const {
  Json list = Json::array();
  if (devices_)
    for (const auto& d : devices_->devices())
      list.push_back({{"id", d.id},
                      {"address", d.address},
                      {"userAgent", d.userAgent},
                      {"connectedMs", d.connectedMs},
                      {"lastSeenMs", d.lastSeenMs}});
  // Each start address with its QR modules, one text of 0 and 1 per row, for the page to draw.
  Json urls = Json::array();
  for (const auto& u : lanStartUrls()) {
    Json rows = Json::array();
    const QrCode qr = qrCode(u);
    for (int y = 0; y < qr.size; ++y) {
      // A row is one text of qr.size characters, with x running along it and y choosing the row.
      std::string row;
      for (int x = 0; x < qr.size; ++x)
        row += qr.at(x, y) ? '1' : '0';
      rows.push_back(row);
    }
    urls.push_back({{"url", u}, {"qr", rows}});
  }
  return Json{{"lan", devices_ != nullptr}, {"devices", list}, {"startUrls", urls}};
}

Json ChannelServer::disconnectDevice(const std::string& id) {
  // The null test comes first, so without LAN addresses any id gets the same error as an unknown
  // one. The pending start token is left alone, and the device may connect again with it.
  if (!devices_ || !devices_->disconnect(id)) throw pf::UserError(noDeviceSentence(id));
  options_.announce("Disconnected: " + id);
  return Json{{"disconnected", id}};
}

// Binds the addresses one after another, and the first one settles the port for the rest. With
// port 0 the system might give 50123 to the first address, and the second must then bind 50123
// too.
void ChannelServer::start() {
  if (options_.port < 0 || options_.port > 65535)
    throw pf::UserError("The port must be a whole number from 0 to 65535.");
  std::vector<std::string> addresses;
  if (options_.loopback) addresses.push_back(LOOPBACK);
  for (const auto& a : options_.lanAddresses)
    if (a != LOOPBACK && std::find(addresses.begin(), addresses.end(), a) == addresses.end())
      addresses.push_back(a);
  if (addresses.empty()) throw pf::UserError("There is no address to listen on.");
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    auto http = std::make_unique<httplib::Server>();
    configure(*http);
    const std::string& address = addresses[i];
    if (i == 0 && options_.port == 0) {
      port_ = http->bind_to_any_port(address);
      if (port_ <= 0) throw pf::UserError("No free port could be opened on " + address + ".");
    } else {
      const int port = i == 0 ? options_.port : port_;
      if (!http->bind_to_port(address, port)) {
        // Listeners for earlier addresses may be serving already, so they are shut down before the
        // error leaves.
        stop();
        throw pf::UserError(address == LOOPBACK
                                ? "Port " + std::to_string(port) +
                                      " on 127.0.0.1 is already in use; choose another with --port."
                                : "Port " + std::to_string(port) + " on " + address +
                                      " is already in use or the address is not this machine's; choose "
                                      "another with --port or --lan-address.");
      }
      // Set before this listener's thread starts, since the handlers compare Host with it.
      port_ = port;
    }
    // The reference stays good after the move: the vector holds pointers, and its growth moves
    // those, not the servers.
    httplib::Server& server = *http;
    http_.push_back(std::move(http));
    // Tells the waiting loop below that the listener has returned. If listening fails at once,
    // is_running() may never be seen true and the loop would not end. It is shared because the
    // thread outlives this pass of the loop.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    threads_.emplace_back([&server, finished] {
      server.listen_after_bind();
      *finished = true;
    });
    // stop() is only heard once the accept loop runs; a stop that came earlier would be lost and join hang.
    while (!server.is_running() && !*finished)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Asks all listeners to stop before joining any thread. Clearing threads_ leaves nothing to join
// on a second call, such as the destructor's after an explicit stop(). It must not be called on a
// server thread, which would then wait for itself.
void ChannelServer::stop() {
  for (auto& h : http_)
    h->stop();
  for (auto& t : threads_)
    if (t.joinable()) t.join();
  threads_.clear();
}

} // namespace pf::server
