/*
 * Checks that lowerHex writes two digits per byte, keeping leading zeros and handling bytes above
 * 0x7f, which are negative where char is signed.
 */
#include "base/hex.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(Hex, TwoLowercaseDigitsPerByte) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"\x00"s, "00"},
      {"\x0f\xf0\xff"s, "0ff0ff"},
      {"abc", "616263"},
      {"\x80\x7f\x09\xa5"s, "807f09a5"},
  };
  for (const auto& [bytes, text] : cases)
    EXPECT_EQ(pf::lowerHex(bytes), text);
}

} // namespace
