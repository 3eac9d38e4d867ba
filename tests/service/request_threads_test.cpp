#include "service_harness.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <vector>

using namespace pf::test;

namespace {

// A connection that says nothing: the service keeps a request thread reading it until its read times out
// and it closes the connection.
class SilentConnection {
public:
  explicit SilentConnection(int port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = fd_ >= 0 && connect(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
  }
  ~SilentConnection() {
    if (fd_ >= 0) close(fd_);
  }
  SilentConnection(const SilentConnection&) = delete;
  SilentConnection& operator=(const SilentConnection&) = delete;

  bool connected() const { return connected_; }
  // True while the service has neither closed the connection nor written to it.
  bool stillOpen() const {
    char byte = 0;
    const ssize_t n = recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }

private:
  int fd_;
  bool connected_ = false;
};

std::vector<std::unique_ptr<SilentConnection>> openSilent(const ServiceProcess& s, int count) {
  std::vector<std::unique_ptr<SilentConnection>> out;
  for (int i = 0; i < count; ++i) {
    out.push_back(std::make_unique<SilentConnection>(s.port()));
    EXPECT_TRUE(out.back()->connected()) << "connection " << i;
  }
  return out;
}

int stillOpen(const std::vector<std::unique_ptr<SilentConnection>>& connections) {
  int open = 0;
  for (const auto& c : connections)
    open += c->stillOpen() ? 1 : 0;
  return open;
}

} // namespace

// Many more clients than processors are connected at once (each push on SQLite keeps its thread until its
// group commit): a request that arrives after a hundred others is answered while they all still hold
// their connections, not after some of them were dropped to free a thread.
TEST(ServiceRequestThreads, ByDefaultARequestIsAnsweredWhileAHundredOthersAreOpen) {
  TestDatabase db;
  ServiceProcess s(db);
  const auto silent = openSilent(s, 100);
  Reply health = s.get("/health");
  EXPECT_EQ(health.status, 200) << health.text;
  EXPECT_EQ(stillOpen(silent), 100);
}

// --threads stays the operator's bound: with two request threads both held by silent connections, a third
// request is answered only once the service has given up on one of them.
TEST(ServiceRequestThreads, ThreadsOptionBoundsTheRequestsServedAtOnce) {
  TestDatabase db;
  ServiceProcess s(db, {"--threads", "2"});
  const auto silent = openSilent(s, 2);
  Reply health = s.get("/health");
  EXPECT_EQ(health.status, 200) << health.text;
  EXPECT_LT(stillOpen(silent), 2);
}
