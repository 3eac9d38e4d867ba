/*
 * Wraps libsodium and OpenSSL for the service: random tokens and digits, SHA-256, password hashes,
 * and P-256 device keys with their signatures. Binary values travel as bytes in a std::string.
 * initCrypto has to run before the functions that use libsodium. For device sign-in,
 * readDevicePublicKey turns received Base64 into checked DER, which deviceIdOf and
 * verifyDeviceSignature then take. Malformed keys, signatures and Base64 are answered with nullopt
 * or false, while a failed set-up or password hashing throws.
 */
#include "crypto.hpp"

#include "base/base64.hpp"

#include <openssl/evp.h>
#include <openssl/x509.h>
#include <sodium.h>

#include <array>
#include <memory>
#include <stdexcept>

namespace pf::service {
namespace {

// The fixed start of a P-256 SubjectPublicKeyInfo with an uncompressed point.
constexpr std::array<unsigned char, 27> SPKI_PREFIX = {0x30, 0x59, 0x30, 0x13, 0x06, 0x07, 0x2A, 0x86, 0x48,
                                                       0xCE, 0x3D, 0x02, 0x01, 0x06, 0x08, 0x2A, 0x86, 0x48,
                                                       0xCE, 0x3D, 0x03, 0x01, 0x07, 0x03, 0x42, 0x00, 0x04};

struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

Pkey pkeyFromDer(std::string_view der) {
  const auto* p = reinterpret_cast<const unsigned char*>(der.data());
  return Pkey(d2i_PUBKEY(nullptr, &p, static_cast<long>(der.size())));
}

} // namespace

// sodium_init returns 1 when it has already run, so a repeated call passes.
void initCrypto() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised.");
}

// The result is URL-safe Base64 without padding: 18 bytes give 24 characters, 32 bytes give 43.
std::string randomToken(std::size_t bytes) {
  std::string raw(bytes, '\0');
  randombytes_buf(raw.data(), raw.size());
  std::string b64 = encodeBase64(raw);
  for (char& ch : b64) {
    if (ch == '+') ch = '-';
    if (ch == '/') ch = '_';
  }
  while (!b64.empty() && b64.back() == '=')
    b64.pop_back();
  return b64;
}

std::string randomDigits(int digits) {
  std::string out;
  // randombytes_uniform gives each digit the same chance, where a random byte modulo 10 would
  // favour 0 to 5. The code stays text, so leading zeros are kept.
  for (int i = 0; i < digits; ++i)
    out += static_cast<char>('0' + randombytes_uniform(10));
  return out;
}

std::string sha256(std::string_view data) {
  // libsodium's SHA-256 rather than OpenSSL's EVP interface, which looks the digest up again on every call:
  // every request hashes its access token, and every pushed change its fingerprint.
  std::string out(crypto_hash_sha256_BYTES, '\0');
  crypto_hash_sha256(reinterpret_cast<unsigned char*>(out.data()),
                     reinterpret_cast<const unsigned char*>(data.data()), data.size());
  return out;
}

std::string toHex(std::string_view bytes) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    out += DIGITS[b >> 4];
    out += DIGITS[b & 15];
  }
  return out;
}

std::string sha256Hex(std::string_view data) {
  return toHex(sha256(data));
}

bool equalInConstantTime(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  return a.empty() || sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string hashPassword(std::string_view password) {
  std::array<char, crypto_pwhash_STRBYTES> out{};
  if (crypto_pwhash_str(out.data(), password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw std::runtime_error("Password hashing ran out of memory.");
  // The result is zero-terminated text that carries its own salt and limits, so verifyPassword
  // needs nothing else stored.
  return std::string(out.data());
}

bool verifyPassword(const std::string& stored, std::string_view password) {
  return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}

std::optional<std::string> decodeBase64Url(std::string_view text) {
  std::string s(text);
  for (char& ch : s) {
    if (ch == '-')
      ch = '+';
    else if (ch == '_')
      ch = '/';
    else if (ch == '+' || ch == '/')
      return std::nullopt;
  }
  // A remainder of 1 cannot occur in Base64, since a lone character holds 6 bits and not a whole
  // byte. A text of 43 characters gets one '=' back.
  if (s.size() % 4 == 1) return std::nullopt;
  while (s.size() % 4)
    s += '=';
  return decodeBase64(s);
}

std::optional<std::string> readDevicePublicKey(std::string_view base64) {
  auto der = decodeBase64(base64);
  // The 91 bytes are the 27 of the prefix and 32 each for X and Y. The size is tested first,
  // because std::equal reads 27 bytes.
  if (!der || der->size() != 91 ||
      !std::equal(SPKI_PREFIX.begin(), SPKI_PREFIX.end(),
                  reinterpret_cast<const unsigned char*>(der->data())))
    return std::nullopt;
  // d2i_PUBKEY checks that the point lies on the curve.
  Pkey key = pkeyFromDer(*der);
  if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_EC) return std::nullopt;
  return der;
}

std::string deviceIdOf(std::string_view der) {
  return "k" + sha256Hex(der);
}

bool verifyDeviceSignature(std::string_view der, std::string_view message, std::string_view signatureBase64) {
  auto sig = decodeBase64(signatureBase64);
  // The longest DER form of a P-256 signature has 72 bytes: 2 for the sequence header and twice 2
  // + 33 for the integers.
  if (!sig || sig->empty() || sig->size() > 72) return false;
  Pkey key = pkeyFromDer(der);
  if (!key) return false;
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1) return false;
  return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(sig->data()), sig->size(),
                          reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}

} // namespace pf::service
