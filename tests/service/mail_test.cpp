/*
 * Checks that a sign-in code leaves by SMTP, signs the user in and stays out of the log, and that
 * a failed delivery is answered with 502. A small relay on its own thread plays the mail server
 * and records what the service sends; the test takes the code from that record. The relay has to
 * exist before the service, whose arguments name its port. A second service process on the same
 * database then points at a port where nothing listens.
 */
#include "service_harness.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <regex>
#include <thread>

using pf::Json;
using namespace pf::test;

namespace {

// A mail relay on loopback that takes one message and keeps its envelope and text.
class FakeRelay {
public:
  FakeRelay() {
    // The address is bound with port 0, so the system picks a free port and getsockname reads it
    // back. The socket already listens when the thread starts, so a client that connects early
    // waits in the queue.
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener_, 4);
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serveOne(); });
  }
  // Shutting the listener down wakes an accept that is still waiting, so the join returns even if
  // no client ever came.
  ~FakeRelay() {
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }
  int port() const { return port_; }
  const std::string& transcript() const { return transcript_; }

private:
  // Speaks just enough SMTP for one message, in two modes: command lines, each answered at once,
  // and after DATA the message text, answered once at its end.
  void serveOne() {
    int c = ::accept(listener_, nullptr, nullptr);
    if (c < 0) return;
    // The negation is there because some compilers still warn about an ignored result after a
    // plain cast to void.
    auto say = [&](const std::string& s) { (void)!::write(c, s.data(), s.size()); };
    say("220 relay.test ESMTP\r\n");
    std::string buffer;
    bool inData = false;
    char chunk[4096];
    for (;;) {
      // A read may bring part of a line or several lines. The buffer keeps the rest, and the inner
      // loop takes out whatever is complete before reading again.
      ssize_t n = ::read(c, chunk, sizeof chunk);
      if (n <= 0) break;
      buffer.append(chunk, static_cast<std::size_t>(n));
      transcript_.append(chunk, static_cast<std::size_t>(n));
      for (;;) {
        if (inData) {
          // A line holding a single dot ends the message. The marker is 5 bytes long and may
          // arrive split over two reads, so it is searched for in the buffer and not in the chunk.
          auto end = buffer.find("\r\n.\r\n");
          if (end == std::string::npos) break;
          buffer.erase(0, end + 5);
          inData = false;
          say("250 queued\r\n");
          continue;
        }
        auto eol = buffer.find("\r\n");
        if (eol == std::string::npos) break;
        std::string line = buffer.substr(0, eol);
        buffer.erase(0, eol + 2);
        // Searching backwards from position 0 tests for a prefix. In the reply, "250-" announces
        // another line and "250 " marks the last; MAIL and RCPT fall through to the plain ok.
        if (line.rfind("EHLO", 0) == 0)
          say("250-relay.test\r\n250 8BITMIME\r\n");
        else if (line.rfind("DATA", 0) == 0) {
          inData = true;
          say("354 go ahead\r\n");
        } else if (line.rfind("QUIT", 0) == 0) {
          say("221 bye\r\n");
          ::close(c);
          return;
        } else
          say("250 ok\r\n");
      }
    }
    ::close(c);
  }

  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::string transcript_;
};

} // namespace

TEST(ServiceMail, CodeGoesByMailAndNeverIntoTheLog) {
  TestDatabase db;
  std::string code;
  {
    // Declared before the service and so destroyed after it: the service's connections are closed
    // by the time the relay waits for its thread.
    FakeRelay relay;
    ServiceProcess s(db, {"--smtp", "smtp://127.0.0.1:" + std::to_string(relay.port()), "--mail-from",
                          "codes@service.example", "--attempts-per-address", "1000"});
    Reply sent =
        s.post("/api/auth/sms",
               {{"phone", "mail@shop.example"}, {"email", "mail@shop.example"}, {"purpose", "login"}});
    ASSERT_EQ(sent.status, 200) << sent.text;
    EXPECT_FALSE(sent.body.contains("dev")) << "a mailed code is not a sandbox code";
    std::smatch m;
    const std::string mail = relay.transcript();
    ASSERT_TRUE(std::regex_search(mail, m, std::regex("sign-in code is ([0-9]{6})"))) << mail;
    code = m[1];
    EXPECT_NE(mail.find("RCPT TO:<mail@shop.example>"), std::string::npos) << mail;
    EXPECT_NE(mail.find("MAIL FROM:<codes@service.example>"), std::string::npos) << mail;
    EXPECT_EQ(s.log().find(code), std::string::npos) << "the code must not be in the log";
    Reply in = s.post("/api/auth/login",
                      {{"phone", "mail@shop.example"}, {"email", "mail@shop.example"}, {"code", code}});
    EXPECT_EQ(in.status, 200) << in.text;
  }
  // No relay listens: the code cannot be sent, and the app is told so.
  ServiceProcess s(db, {"--smtp", "smtp://127.0.0.1:1", "--mail-from", "codes@service.example"});
  Reply failed = s.post("/api/auth/sms", {{"email", "mail@shop.example"}});
  EXPECT_EQ(failed.status, 502);
  EXPECT_EQ(failed.body.value("err", ""), "The verification code could not be sent; please try again later.");
}
