/*
 * Formats 16 random bytes as the text of an id, after fixing the bits that mark its version and
 * variant.
 */
#include "store/uuid.hpp"

#include <array>
#include <openssl/rand.h>

#include "store/database.hpp"

namespace pf::store {

std::string randomUuid() {
  std::array<unsigned char, 16> b{};
  if (RAND_bytes(b.data(), static_cast<int>(b.size())) != 1)
    throw StoreError("The system's random source failed, so no new id could be made.");
  // Byte 6 keeps its low four bits and byte 8 its low six: 0xFF becomes 0x4F and 0xBF.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += HEX[b[i] >> 4];
    out += HEX[b[i] & 0x0F];
  }
  return out;
}

} // namespace pf::store
