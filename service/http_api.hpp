#pragma once
// The HTTP face of the service: the endpoints the app calls, each answering JSON (a refusal as {"err": …}).
#include "service.hpp"

#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace pf::service {

struct ListenOptions {
  std::string host = "127.0.0.1";
  int port = 0; // 0: any free port, named in the log
  std::string tlsCert;
  std::string tlsKey;
  bool behindProxy = false;
  std::size_t maxBodyBytes = 4 * 1024 * 1024;
  unsigned threads = 8; // requests served at once
};

bool isLoopbackHost(const std::string& host);

class HttpApi {
public:
  // Throws UserError when the options are refused (plain http on a public address without a proxy in
  // front, an unreadable certificate).
  HttpApi(Service& service, ServiceLog& log, ListenOptions options);
  ~HttpApi();
  // Binds the socket and returns the port; throws UserError when the address cannot be bound.
  int bind();
  // Serves until stop() is called from another thread.
  void serve();
  void stop();

private:
  Service& service_;
  ServiceLog& log_;
  ListenOptions options_;
  std::unique_ptr<httplib::Server> http_;
  int listenSocket_ = -1;
};

} // namespace pf::service
