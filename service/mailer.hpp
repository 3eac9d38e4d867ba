#pragma once
// Sending the sign-in code by e-mail over SMTP (libcurl). The URL names the server and, when it needs one,
// the login: smtps://user:password@mail.example.com (TLS from the start) or smtp://… (STARTTLS, required
// unless the server is on loopback).
#include <string>

namespace pf::service {

class Mailer {
public:
  Mailer(std::string url, std::string from);
  // Throws std::runtime_error with the reason when the server does not take the message.
  void send(const std::string& to, const std::string& subject, const std::string& text) const;

private:
  std::string url_;
  std::string from_;
};

} // namespace pf::service
