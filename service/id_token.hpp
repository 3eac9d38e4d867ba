#pragma once
// Provider sign-in: an OpenID ID token (a signed JWT) checked against the keys of a configured issuer.
// The operator keeps one JSON file per provider:
//   {"issuer": "https://accounts.example" (or a list), "audience": "client id" (or a list),
//    "keys": [ {"kid": "…", "pem": "-----BEGIN PUBLIC KEY-----…"} or JWK members (kty RSA n/e, kty EC P-256
//    x/y) ]}
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pf::service {

class IdTokenIssuer {
public:
  // Reads and checks the file; throws UserError with a sentence naming the file.
  static IdTokenIssuer fromFile(const std::string& path);
  static IdTokenIssuer fromJson(const std::string& text, const std::string& what);

  // The verified, lowercased e-mail address of the token, or nullopt with `why` set to a sentence.
  std::optional<std::string> verify(const std::string& token, long long nowSeconds, std::string& why) const;

  struct Key;

  IdTokenIssuer(IdTokenIssuer&&) noexcept;
  IdTokenIssuer& operator=(IdTokenIssuer&&) noexcept;
  ~IdTokenIssuer();

private:
  IdTokenIssuer() = default;
  std::vector<std::string> issuers_;
  std::vector<std::string> audiences_;
  std::vector<std::unique_ptr<Key>> keys_;
};

} // namespace pf::service
