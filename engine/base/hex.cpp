/*
 * Writes each byte as two digits, high half first, so the byte 0x0A becomes "0a".
 */
#include "base/hex.hpp"

namespace pf {

std::string lowerHex(std::string_view bytes) {
  static constexpr std::string_view DIGITS = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    // Where char is signed, bytes from 0x80 up are negative and would index outside DIGITS.
    const auto b = static_cast<unsigned char>(c);
    out += DIGITS[b >> 4];
    out += DIGITS[b & 15];
  }
  return out;
}

} // namespace pf
