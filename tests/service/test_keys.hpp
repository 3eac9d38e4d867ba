#pragma once
// Keys made by the tests themselves: a P-256 device key as the desktop holds one, and a local OpenID
// issuer that signs ID tokens.
#include "base/json.hpp"

#include <memory>
#include <string>

namespace pf::test {

class P256Key {
public:
  P256Key();
  ~P256Key();
  P256Key(const P256Key&) = delete;
  P256Key& operator=(const P256Key&) = delete;
  // Standard Base64 of the 91-byte SubjectPublicKeyInfo DER.
  std::string publicKeyBase64() const;
  // "k" + lowercase hex SHA-256 of the DER.
  std::string deviceId() const;
  // ECDSA over SHA-256 of the message, DER form, standard Base64.
  std::string sign(const std::string& message) const;
  // The public key as PEM (for an issuer file).
  std::string publicKeyPem() const;
  // An ES256 JWT over the claims.
  std::string jwt(const Json& claims, const std::string& kid) const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

std::string base64UrlOf(const std::string& bytes);

} // namespace pf::test
