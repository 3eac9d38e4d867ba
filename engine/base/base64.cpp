/*
 * Converts between bytes and Base64 text, three bytes to four characters at a time. Both
 * directions pack a group into one 24-bit number and cut it up again; the decoder looks characters
 * up in a table derived from the encoder's alphabet at compile time.
 */
#include "base/base64.hpp"

#include <array>

namespace pf {

namespace {

constexpr std::string_view ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int, 256> reverseAlphabet() {
  std::array<int, 256> rev{};
  // -1 marks characters outside the alphabet, "=" included.
  rev.fill(-1);
  for (size_t i = 0; i < ALPHABET.size(); ++i)
    rev[static_cast<unsigned char>(ALPHABET[i])] = static_cast<int>(i);
  return rev;
}

constexpr std::array<int, 256> REVERSE = reverseAlphabet();

} // namespace

std::string encodeBase64(std::string_view bytes) {
  std::string out;
  // Rounds up to whole groups: 4 bytes need 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const unsigned b0 = static_cast<unsigned char>(bytes[i]);
    // Missing bytes count as zero bits and their characters become "=": the single byte "M" gives
    // "TQ==".
    const unsigned b1 = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
    const unsigned b2 = i + 2 < bytes.size() ? static_cast<unsigned char>(bytes[i + 2]) : 0;
    const unsigned v = (b0 << 16) | (b1 << 8) | b2;
    out += ALPHABET[(v >> 18) & 63];
    out += ALPHABET[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? ALPHABET[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? ALPHABET[v & 63] : '=';
  }
  return out;
}

std::optional<std::string> decodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + static_cast<size_t>(k)];
      // Padding is accepted only as the last two characters of the final group.
      if (c == '=' && i + 4 == text.size() && k >= 2) {
        v[k] = 0;
        ++pad;
        continue;
      }
      v[k] = REVERSE[static_cast<unsigned char>(c)];
      // Also refuses a character after padding, as in "TQ=A".
      if (v[k] < 0 || pad) return std::nullopt;
    }
    const unsigned triple = (static_cast<unsigned>(v[0]) << 18) | (static_cast<unsigned>(v[1]) << 12) |
                            (static_cast<unsigned>(v[2]) << 6) | static_cast<unsigned>(v[3]);
    out.push_back(static_cast<char>((triple >> 16) & 0xFF));
    // One "=" leaves two bytes, two leave one.
    if (pad < 2) out.push_back(static_cast<char>((triple >> 8) & 0xFF));
    if (pad < 1) out.push_back(static_cast<char>(triple & 0xFF));
  }
  return out;
}

} // namespace pf
