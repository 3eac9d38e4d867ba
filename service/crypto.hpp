#pragma once
// The service's cryptography in one place: random tokens and codes (libsodium), password hashing
// (libsodium crypto_pwhash), SHA-256 (libsodium) and signature checks (OpenSSL).
#include <optional>
#include <string>
#include <string_view>

namespace pf::service {

// Must run once before any other function here (libsodium's set-up); throws when it cannot.
void initCrypto();

// `bytes` random bytes as unpadded Base64url text (no "|" or "+" that would need escaping anywhere).
std::string randomToken(std::size_t bytes);
// A code of `digits` decimal digits, uniformly drawn.
std::string randomDigits(int digits);

std::string sha256(std::string_view data);
std::string sha256Hex(std::string_view data);
std::string toHex(std::string_view bytes);

// Comparison whose time does not depend on where the texts differ.
bool equalInConstantTime(std::string_view a, std::string_view b);

std::string hashPassword(std::string_view password);
bool verifyPassword(const std::string& stored, std::string_view password);

// Unpadded or padded Base64url; nullopt when the text is not that.
std::optional<std::string> decodeBase64Url(std::string_view text);

// The device key as the desktop sends it: standard Base64 of the 91-byte SubjectPublicKeyInfo DER of a
// P-256 point. Returns the DER bytes, or nullopt when the text is not exactly that or the point is not on
// the curve.
std::optional<std::string> readDevicePublicKey(std::string_view base64);
// "k" followed by the lowercase hex SHA-256 of the DER bytes.
std::string deviceIdOf(std::string_view der);
// ECDSA P-256 over SHA-256 of the message's bytes; the signature is standard Base64 of its DER form.
bool verifyDeviceSignature(std::string_view der, std::string_view message, std::string_view signatureBase64);

} // namespace pf::service
