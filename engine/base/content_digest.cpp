/*
 * Folds texts and numbers one after another into a running 64-bit hash, so the order of the add
 * calls matters, and text() can be read between them.
 */
#include "base/content_digest.hpp"

#include <cstring>

namespace pf {

ContentDigest& ContentDigest::add(std::string_view bytes) {
  for (unsigned char c : bytes) {
    h_ ^= c;
    h_ *= 0x100000001b3ull;
  }
  // The length closes each part, so "ab" + "c" and "a" + "bc" differ.
  const std::uint64_t n = bytes.size();
  char raw[sizeof n];
  std::memcpy(raw, &n, sizeof n);
  for (char c : raw) {
    h_ ^= static_cast<unsigned char>(c);
    h_ *= 0x100000001b3ull;
  }
  return *this;
}

// Hashes the stored bits, so 0.0 and -0.0 differ although they compare equal.
ContentDigest& ContentDigest::add(double value) {
  char raw[sizeof value];
  std::memcpy(raw, &value, sizeof value);
  return add(std::string_view(raw, sizeof raw));
}

std::string ContentDigest::text() const {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string out(16, '0');
  // The lowest four bits go rightmost, and leading zeros stay.
  for (int i = 0; i < 16; ++i)
    out[static_cast<size_t>(15 - i)] = DIGITS[(h_ >> (4 * i)) & 0xf];
  return out;
}

} // namespace pf
