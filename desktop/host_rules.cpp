/*
 * Pure checks and encodings behind the host commands: they depend on their arguments alone and
 * keep no state. The validators answer true or false and leave the error to the caller, while
 * checkSaveName throws the user's sentence itself. The device id is built in two steps,
 * p256SpkiDer and then deviceIdOf, so a changed byte in the first changes the id of an existing
 * key.
 */
#include "desktop/host_rules.hpp"

#include "base/base64.hpp"
#include "base/error.hpp"
#include "base/hex.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace pf::desktop {

bool validSecureKey(std::string_view key) {
  if (key.empty() || key.size() > 64) return false;
  // Spelled-out ranges do not depend on the locale, and every byte of a non-ASCII character fails
  // them.
  return std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
  });
}

SaveTarget checkSaveName(std::string_view name) {
  // The limit counts bytes, not characters. Refusing both slashes and the colon keeps folders and
  // drive letters out of the name.
  if (name.empty() || name.size() > 180 || name.find_first_of("\\/:*?\"<>|\r\n") != std::string_view::npos)
    throw pf::UserError("Invalid file name");
  // The last dot counts: "part.v2.DXF" gives "dxf". A name that ends in a dot has an empty
  // extension and fails the table lookup.
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos) throw pf::UserError("File name is missing an extension");
  std::string ext(name.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) {
    return c < 0x80 ? static_cast<char>(std::tolower(c)) : static_cast<char>(c);
  });
  static const std::pair<const char*, const char*> TABLE[] = {
      {"dxf", "DXF Drawing"},       {"svg", "SVG Drawing"},     {"pdf", "PDF Work Order"},
      {"json", "Nesting Project"},  {"txt", "Machine Program"}, {"nc", "Machine Program"},
      {"gcode", "Machine Program"},
  };
  for (const auto& [e, label] : TABLE)
    if (ext == e) return {ext, label};
  throw pf::UserError("Unsupported export file format");
}

Bytes p256SpkiDer(const std::array<std::uint8_t, 32>& x, const std::array<std::uint8_t, 32>& y) {
  // 27 fixed bytes plus 32 + 32 make the 91. The lengths inside the prefix hold only for
  // coordinates of exactly 32 bytes, which the array types enforce.
  Bytes der = {0x30, 0x59, 0x30, 0x13, 0x06, 0x07, 0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x02, 0x01, 0x06,
               0x08, 0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x03, 0x01, 0x07, 0x03, 0x42, 0x00, 0x04};
  der.insert(der.end(), x.begin(), x.end());
  der.insert(der.end(), y.begin(), y.end());
  return der;
}

std::string sha256Hex(std::string_view data) {
  unsigned char d[SHA256_DIGEST_LENGTH];
  unsigned len = 0;
  if (EVP_Digest(data.data(), data.size(), d, &len, EVP_sha256(), nullptr) != 1)
    throw pf::UserError(stepFailed("Compute SHA-256", 0));
  return pf::lowerHex(std::string_view(reinterpret_cast<const char*>(d), len));
}

std::string deviceIdOf(const Bytes& spkiDer) {
  return "k" + sha256Hex(std::string_view(reinterpret_cast<const char*>(spkiDer.data()), spkiDer.size()));
}

Bytes ecdsaSigDer(const Bytes& raw) {
  if (raw.size() != 64) throw std::invalid_argument("an ECDSA P-256 signature is 64 bytes");
  auto integer = [](const std::uint8_t* v) {
    size_t start = 0;
    // Stops at 31 so that an all-zero value keeps one byte, as DER needs for the number 0.
    while (start < 31 && v[start] == 0)
      ++start;
    Bytes out = {0x02, 0};
    // DER integers are signed, so a first byte of 0x80 or more needs a zero in front: a full
    // 32-byte value then has 33 content bytes and a length of 0x21.
    if (v[start] >= 0x80) out.push_back(0);
    out.insert(out.end(), v + start, v + 32);
    out[1] = static_cast<std::uint8_t>(out.size() - 2);
    return out;
  };
  Bytes r = integer(raw.data()), s = integer(raw.data() + 32);
  // Each integer takes at most 35 bytes, so the sum is at most 70 and fits the one-byte length
  // form, which ends at 127.
  Bytes der = {0x30, static_cast<std::uint8_t>(r.size() + s.size())};
  der.insert(der.end(), r.begin(), r.end());
  der.insert(der.end(), s.begin(), s.end());
  return der;
}

std::string base64(const Bytes& data) {
  return pf::encodeBase64(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

Bytes unbase64(std::string_view text) {
  std::optional<std::string> bytes = pf::decodeBase64(text);
  if (!bytes) throw std::invalid_argument("not Base64");
  Bytes out(bytes->begin(), bytes->end());
  OPENSSL_cleanse(bytes->data(), bytes->size()); // the text may hold a private key
  return out;
}

bool validNoticeNumber(std::string_view text) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  auto first = text.find_first_not_of('0');
  if (first == std::string_view::npos) return false; // zero
  text.remove_prefix(first);
  // 16 digits. With leading zeros gone a shorter number is smaller, and at equal length text order
  // is number order: "+007" becomes "7" and passes, 9007199254740992 fails.
  constexpr std::string_view MAX = "9007199254740991";
  if (text.size() != MAX.size()) return text.size() < MAX.size();
  return text <= MAX;
}

namespace {
// Unicode characters of valid UTF-8 text (the channel's JSON parser has already checked the encoding).
size_t characters(std::string_view s) {
  // Counts the bytes that start a character by skipping UTF-8 continuation bytes (10xxxxxx), so
  // "é" with its two bytes counts once.
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}
// True when every character is Unicode white space (what a trim removes).
bool blank(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    char32_t cp = b;
    size_t len = 1;
    // The first byte gives the length and the top bits, and each further byte adds six: E3 80 80
    // becomes 0x3000, the ideographic space.
    if (b >= 0xF0)
      cp = b & 0x07, len = 4;
    else if (b >= 0xE0)
      cp = b & 0x0F, len = 3;
    else if (b >= 0xC0)
      cp = b & 0x1F, len = 2;
    for (size_t k = 1; k < len && i + k < s.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    bool space = (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
                 (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
                 cp == 0x205F || cp == 0x3000 || cp == 0xFEFF;
    if (!space) return false;
    i += len;
  }
  // Empty text also ends here, so validNotice refuses an empty title.
  return true;
}
} // namespace

bool validNotice(std::string_view id, std::string_view revision, std::string_view title,
                 std::string_view body) {
  return validNoticeNumber(id) && validNoticeNumber(revision) && !blank(title) && characters(title) <= 48 &&
         characters(body) <= 240;
}

std::string escapeMarkup(std::string_view text) {
  std::string out;
  // One pass over the input, so the ampersands it writes are not escaped again.
  for (char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out += c;
  }
  return out;
}

std::string stepFailed(std::string_view step, std::uint32_t code) {
  char buf[16];
  // Eight digits and the terminator fit the buffer for any 32-bit code; callers without a system
  // code pass 0.
  std::snprintf(buf, sizeof buf, "%08X", code);
  return std::string(step) + " failed (0x" + buf + ")";
}

} // namespace pf::desktop
