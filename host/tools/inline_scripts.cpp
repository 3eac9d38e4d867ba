/*
 * Finds the inline scripts of an HTML text and turns a script's text into the hash source that a
 * Content-Security-Policy lists. The scan is a plain text search for script tags, not an HTML
 * parse, and it returns the scripts in document order.
 */
#include "host/tools/inline_scripts.hpp"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cctype>

namespace pf::assets {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// True when the attribute list of a start tag names a src attribute.
bool hasSrc(std::string_view attrs) {
  std::string a = lower(attrs);
  // A match counts only as a whole attribute name: "data-src=" fails on the character before it,
  // "srcset=" on the one after.
  for (size_t pos = a.find("src"); pos != std::string::npos; pos = a.find("src", pos + 3)) {
    bool startsWord = pos == 0 || std::isspace(static_cast<unsigned char>(a[pos - 1]));
    size_t after = a.find_first_not_of(" \t\r\n", pos + 3);
    if (startsWord && after != std::string::npos && a[after] == '=') return true;
  }
  return false;
}

} // namespace

std::vector<std::string> inlineScripts(std::string_view html) {
  std::vector<std::string> out;
  // Lowercasing keeps the length, so positions found in lc cut the same text out of html in its
  // original case.
  std::string lc = lower(html);
  size_t pos = 0;
  while ((pos = lc.find("<script", pos)) != std::string::npos) {
    size_t nameEnd = pos + 7;
    if (nameEnd < lc.size() && lc[nameEnd] != '>' && !std::isspace(static_cast<unsigned char>(lc[nameEnd]))) {
      pos = nameEnd;
      continue;
    }
    size_t tagEnd = lc.find('>', nameEnd);
    if (tagEnd == std::string::npos) break;
    size_t close = lc.find("</script", tagEnd + 1);
    if (close == std::string::npos) break;
    if (!hasSrc(html.substr(nameEnd, tagEnd - nameEnd)))
      out.emplace_back(html.substr(tagEnd + 1, close - tagEnd - 1));
    pos = close + 8;
  }
  return out;
}

std::string cspHashSource(std::string_view scriptText) {
  unsigned char d[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(scriptText.data()), scriptText.size(), d);
  // Base64 of 32 bytes takes 44 characters, and EVP_EncodeBlock adds a terminating NUL that n
  // leaves out.
  unsigned char b64[64];
  int n = EVP_EncodeBlock(b64, d, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<char*>(b64), static_cast<size_t>(n)) + "'";
}

} // namespace pf::assets
