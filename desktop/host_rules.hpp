#pragma once
// The checks and encodings of the host commands that need no platform service: argument rules, the device
// key's public-key DER and id, the ECDSA signature DER, and the notice rules. Kept apart so that every rule
// is tested without a window, a keyring or a notification server.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf::desktop {

using Bytes = std::vector<std::uint8_t>;

// Secure storage key: 1 to 64 characters, each an ASCII letter, a digit, ".", "_" or "-".
bool validSecureKey(std::string_view key);
inline constexpr std::size_t SECURE_VALUE_MAX = 2560; // bytes of UTF-8

struct SaveTarget {
  std::string extension;   // lower-cased
  std::string filterLabel; // "DXF Drawing", ...
};
// Checks a save_file name; throws pf::UserError with the command's sentences.
SaveTarget checkSaveName(std::string_view name);

// The 91-byte SubjectPublicKeyInfo of a P-256 point from its 32-byte big-endian coordinates.
Bytes p256SpkiDer(const std::array<std::uint8_t, 32>& x, const std::array<std::uint8_t, 32>& y);
// "k" + lowercase hex SHA-256 of the DER.
std::string deviceIdOf(const Bytes& spkiDer);
// DER ECDSA-Sig-Value of the raw r ‖ s (64 bytes); throws when the input is not 64 bytes.
Bytes ecdsaSigDer(const Bytes& rawSignature);

// Base64 of key and signature bytes, through the engine's one Base64.
std::string base64(const Bytes& data);
Bytes unbase64(std::string_view text); // throws on bad input
std::string sha256Hex(std::string_view data);

// A notice number: optional "+", digits only, 1 to 2^53 - 1.
bool validNoticeNumber(std::string_view text);
// All post_app_notice checks: numbers, title not blank, title <= 48 and body <= 240 characters.
bool validNotice(std::string_view id, std::string_view revision, std::string_view title,
                 std::string_view body);
// Escapes &, < and > for notification servers that read the text as markup.
std::string escapeMarkup(std::string_view text);

// The error text of a failing system step: "<step> failed (0x0000ABCD)".
std::string stepFailed(std::string_view step, std::uint32_t code);

} // namespace pf::desktop
