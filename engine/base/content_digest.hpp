#pragma once
// A short fingerprint of content the page already holds, so a reply can leave out what has not changed.
// FNV-1a over 64 bits: fast enough to run over every figure of every keystroke, and the page only ever
// compares it with a value this same function gave it earlier (it is no protection against a forger, and
// a collision costs one figure that stays stale until the next change).
#include <cstdint>
#include <string>
#include <string_view>

namespace pf {

class ContentDigest {
public:
  ContentDigest& add(std::string_view bytes);
  ContentDigest& add(double value);
  // Sixteen lowercase hexadecimal digits.
  std::string text() const;

private:
  std::uint64_t h_ = 0xcbf29ce484222325ull;
};

} // namespace pf
