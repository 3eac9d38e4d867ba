/*
 * Puts the Service's operations behind HTTP. The constructor checks the options, builds a plain or
 * TLS server and registers the routes; after that bind() must run before serve(), which blocks
 * until stop(). A request passes through callerOf, which works out the client's address and bearer
 * text, then through one Service call, and leaves as JSON. Exceptions become {"err": …} answers in
 * the route wrappers, so the Service code can simply throw. The socket callback and bind() share
 * listenSocket_.
 */
#include "http_api.hpp"

#include "base/error.hpp"

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>

namespace pf::service {
namespace {

void sendJson(httplib::Response& res, int status, const std::string& text) {
  res.status = status;
  res.set_content(text, "application/json");
}

// Building the object through Json, not by joining text, escapes quotes and line breaks in the
// message.
void sendErr(httplib::Response& res, int status, const std::string& err) {
  sendJson(res, status, Json{{"err", err}}.dump());
}

// Strips spaces and tabs at both ends. Text made up only of these gives the empty text, which
// callerOf relies on to ignore a blank forwarded address.
std::string trimmed(const std::string& s) {
  auto first = s.find_first_not_of(" \t"), last = s.find_last_not_of(" \t");
  return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

} // namespace

bool isLoopbackHost(const std::string& host) {
  return host == "localhost" || host == "::1" || host == "[::1]" || host.rfind("127.", 0) == 0;
}

// The service and the log are kept by reference and used by the handlers, so both must outlive
// this object.
HttpApi::HttpApi(Service& service, ServiceLog& log, ListenOptions options)
    : service_(service), log_(log), options_(std::move(options)) {
  // Either option alone already counts as TLS, so a forgotten half is refused on the next line
  // instead of silently falling back to plain http.
  const bool tls = !options_.tlsCert.empty() || !options_.tlsKey.empty();
  if (tls && (options_.tlsCert.empty() || options_.tlsKey.empty()))
    throw UserError("--tls-cert and --tls-key are given together.");
  if (!tls && !options_.behindProxy && !isLoopbackHost(options_.host))
    throw UserError("Plain http is served only on a loopback address; give --tls-cert and --tls-key, or "
                    "--behind-proxy when a proxy in front of the service speaks https.");
  if (tls) {
    auto ssl = std::make_unique<httplib::SSLServer>(options_.tlsCert.c_str(), options_.tlsKey.c_str());
    if (!ssl->is_valid()) throw UserError("The TLS certificate or key could not be read.");
    http_ = std::move(ssl);
  } else {
    http_ = std::make_unique<httplib::Server>();
  }

  // A longer body is answered with 413 by the library before a route's operation runs; the error
  // handler below supplies its JSON text.
  http_->set_payload_max_length(options_.maxBodyBytes);
  // The library owns the queue it is handed and deletes it when the server goes.
  http_->new_task_queue = [n = options_.threads] {
    return std::make_unique<httplib::ThreadPool>(n).release();
  };
  http_->set_tcp_nodelay(true);
  // The library's default is SO_REUSEPORT, which would let a second process take half of this port's
  // connections; only a restart despite TIME_WAIT is wanted.
  http_->set_socket_options([this](int sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // Kept because the library does not hand the socket out otherwise; bind() needs it to raise
    // the backlog.
    listenSocket_ = sock;
  });
  http_->set_error_handler(
      httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        // The library calls this for error statuses set by the routes too. A body already present
        // is a message from sendErr and must stay: a 404 thrown as ApiError keeps its own text and
        // does not become "no such endpoint".
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        if (res.status == 404)
          sendErr(res, 404, "There is no such endpoint.");
        else if (res.status == 413)
          sendErr(res, 413, "The request is too large.");
        else
          sendErr(res, res.status, "The request could not be read.");
        return httplib::Server::HandlerResponse::Handled;
      }));
  http_->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    // The path only: no query, header or body reaches the log.
    log_.write(req.remote_addr + " " + req.method + " " + req.path + " " + std::to_string(res.status));
  });

  // Copied by value into the route handlers, since this local is gone once the constructor returns
  // while the handlers live on in http_.
  auto callerOf = [this](const httplib::Request& req) {
    Caller who;
    who.address = req.remote_addr;
    if (options_.behindProxy && req.has_header("X-Forwarded-For")) {
      // The proxy appends the address it saw; anything before that came from the client and is not trusted.
      std::string fwd = req.get_header_value("X-Forwarded-For");
      // With "a, b" the last comma is found and "b" is taken; without a comma the whole value is
      // used. An empty result, or one over 64 characters, leaves the socket's own address in
      // place.
      auto comma = fwd.rfind(',');
      std::string last = trimmed(comma == std::string::npos ? fwd : fwd.substr(comma + 1));
      if (!last.empty() && last.size() <= 64) who.address = last;
    }
    const std::string auth = req.get_header_value("Authorization");
    if (auth.rfind("Bearer ", 0) == 0) who.bearer = trimmed(auth.substr(7));
    return who;
  };

  using Op = std::function<Json(const Json&, const Caller&)>;
  // Wraps an operation for POST. Reading the body and finding the caller happen inside the try, so
  // a failure there is answered like one from the operation. An ApiError's status and text go to
  // the client; the details of other exceptions go only to the log, and the client gets a general
  // 500.
  auto handle = [this, callerOf](Op op) {
    return [this, callerOf, op](const httplib::Request& req, httplib::Response& res) {
      try {
        sendJson(res, 200, op(readJsonObject(req.body), callerOf(req)).dump());
      } catch (const ApiError& e) {
        sendErr(res, e.status(), e.what());
      } catch (const std::exception& e) {
        log_.write("request failed: " + req.method + " " + req.path + ": " + e.what());
        sendErr(res, 500, "The service could not complete the request; please try again.");
      }
    };
  };
  Service& s = service_;
  // Capturing by reference is enough here because post is called only within the constructor; what
  // the server stores is the handler returned by handle, which holds its own copies.
  auto post = [&](const char* path, Op op) { http_->Post(path, handle(std::move(op))); };
  post("/api/auth/sms", [&s](const Json& b, const Caller& w) { return s.sendCode(b, w); });
  post("/api/v2/auth/login", [&s](const Json& b, const Caller& w) { return s.signInWithCode(b, w); });
  // Both login paths run the same operation, so a change to signInWithCode affects both.
  post("/api/auth/login", [&s](const Json& b, const Caller& w) { return s.signInWithCode(b, w); });
  post("/api/auth/password/login",
       [&s](const Json& b, const Caller& w) { return s.signInWithPassword(b, w); });
  post("/api/auth/password/register",
       [&s](const Json& b, const Caller& w) { return s.registerPassword(b, w); });
  post("/api/auth/oauth/google",
       [&s](const Json& b, const Caller& w) { return s.signInWithProvider("google", b, w); });
  post("/api/auth/oauth/apple",
       [&s](const Json& b, const Caller& w) { return s.signInWithProvider("apple", b, w); });
  post("/api/v2/auth/challenge", [&s](const Json& b, const Caller& w) { return s.deviceChallenge(b, w); });
  post("/api/v2/auth/device", [&s](const Json& b, const Caller& w) { return s.deviceSignIn(b, w); });
  post("/api/auth/refresh", [&s](const Json& b, const Caller& w) { return s.refresh(b, w); });
  post("/api/account/delete", [&s](const Json& b, const Caller& w) { return s.deleteAccount(b, w); });
  post("/api/v2/sync", [&s](const Json& b, const Caller& w) { return s.push(b, w); });
  post("/api/app/notices/read", [&s](const Json& b, const Caller& w) { return s.readNotices(b, w); });

  // The GET counterpart of handle. Its operations return finished text, not Json, so the result of
  // pull is sent as it is.
  auto get = [&](const char* path, std::function<std::string(const httplib::Request&, const Caller&)> op) {
    http_->Get(path, [this, callerOf, op](const httplib::Request& req, httplib::Response& res) {
      try {
        sendJson(res, 200, op(req, callerOf(req)));
      } catch (const ApiError& e) {
        sendErr(res, e.status(), e.what());
      } catch (const std::exception& e) {
        log_.write("request failed: " + req.method + " " + req.path + ": " + e.what());
        // A failing health check answers 503, so a monitor can tell "unavailable" from an ordinary
        // request error.
        sendErr(res, req.path == "/health" ? 503 : 500,
                "The service could not complete the request; please try again.");
      }
    });
  };
  // Keeps a missing parameter apart from an empty one: "?cursor=" gives the empty text, no cursor
  // at all gives nullopt.
  auto param = [](const httplib::Request& req, const char* key) -> std::optional<std::string> {
    if (!req.has_param(key)) return std::nullopt;
    return req.get_param_value(key);
  };
  get("/api/v2/sync", [&s, param](const httplib::Request& req, const Caller& w) {
    return s.pull(readPull(param(req, "cursor"), param(req, "limit")), w);
  });
  get("/api/app/notices", [&s](const httplib::Request&, const Caller&) { return s.notices().dump(); });
  get("/api/app/version", [&s](const httplib::Request&, const Caller&) { return s.version().dump(); });
  get("/health", [&s](const httplib::Request&, const Caller&) { return s.health().dump(); });
}

// Defined here because deleting http_ needs the full httplib::Server type, which the header only
// declares.
HttpApi::~HttpApi() = default;

int HttpApi::bind() {
  // The two library calls report differently: one returns the chosen port or a negative number,
  // the other a bool. Both are brought to one form, a port or -1, for the check below.
  int port = options_.port == 0
                 ? http_->bind_to_any_port(options_.host.c_str())
                 : (http_->bind_to_port(options_.host.c_str(), options_.port) ? options_.port : -1);
  if (port <= 0)
    throw UserError("The service could not listen on " + options_.host + ":" + std::to_string(options_.port) +
                    " (the address is in use or not this machine's).");
  // The library listens with a backlog of 5; many app instances connecting at once would then have
  // their connection attempts dropped and retried a second later. Listening again only raises it.
  if (listenSocket_ >= 0) ::listen(listenSocket_, SOMAXCONN);
  return port;
}

void HttpApi::serve() {
  http_->listen_after_bind();
}

void HttpApi::stop() {
  http_->stop();
}

} // namespace pf::service
