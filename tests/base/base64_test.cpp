/*
 * Checks base64 encoding and strict decoding against fixed pairs, a round trip over the 256 byte
 * values and a list of malformed texts.
 */
#include "base/base64.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(Base64, KnownPairsBothWays) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foobar", "Zm9vYmFy"},
      {"\x00\xff\xfe"s, "AP/+"},
      {"%PDF-1.7\n\x00"s, "JVBERi0xLjcKAA=="},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(pf::encodeBase64(bytes), text);
    EXPECT_EQ(pf::decodeBase64(text), bytes) << text;
  }
  std::string all;
  for (int b = 0; b < 256; ++b)
    all.push_back(static_cast<char>(b));
  EXPECT_EQ(pf::decodeBase64(pf::encodeBase64(all)), all);
}

TEST(Base64, RefusesTextThatIsNotWholeStandardBase64) {
  // Refusal is an empty optional, covering wrong padding, the URL-safe signs and even a trailing
  // newline.
  for (const char* bad : {"Zg=", "Zm9", "Zg==Zg==", "Z===", "Zm-v", "Zm_v", "Zm9v\n", "=Zm9", "Zm=v"})
    EXPECT_EQ(pf::decodeBase64(bad), std::nullopt) << bad;
}

} // namespace
