/*
 * Makes a fresh P-256 key pair with OpenSSL and derives from it what the tests need. The Base64
 * key and the device id start from the same DER bytes, so they describe one key. Signatures come
 * from signDer, which sign() encodes unchanged and jwt() first converts to fixed-width numbers.
 */
#include "test_keys.hpp"

#include "base/base64.hpp"

#include <openssl/ec.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <stdexcept>

namespace pf::test {

struct P256Key::Impl {
  EVP_PKEY* key = nullptr;
  ~Impl() { EVP_PKEY_free(key); }
};

namespace {

std::string der(EVP_PKEY* k) {
  unsigned char* buf = nullptr;
  // With a null buf OpenSSL allocates the output itself, so the bytes are copied out and the
  // buffer goes back to OPENSSL_free.
  int len = i2d_PUBKEY(k, &buf);
  if (len <= 0) throw std::runtime_error("i2d_PUBKEY failed");
  std::string out(reinterpret_cast<char*>(buf), static_cast<std::size_t>(len));
  OPENSSL_free(buf);
  return out;
}

std::string signDer(EVP_PKEY* k, const std::string& message) {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  std::size_t len = 0;
  EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, k);
  // Called without a buffer, this reports only the largest possible size. DER stores r and s
  // without padding, so signatures vary in length: the second call puts the real length into len
  // and the string is cut to it.
  EVP_DigestSign(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(message.data()), message.size());
  std::string sig(len, '\0');
  EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &len,
                 reinterpret_cast<const unsigned char*>(message.data()), message.size());
  EVP_MD_CTX_free(ctx);
  sig.resize(len);
  return sig;
}

std::string hexSha256(const std::string& data) {
  unsigned char md[32];
  unsigned int n = 0;
  EVP_Digest(data.data(), data.size(), md, &n, EVP_sha256(), nullptr);
  static const char* D = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < n; ++i) {
    out += D[md[i] >> 4];
    out += D[md[i] & 15];
  }
  return out;
}

} // namespace

std::string base64UrlOf(const std::string& bytes) {
  std::string s = encodeBase64(bytes);
  for (char& c : s) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  while (!s.empty() && s.back() == '=')
    s.pop_back();
  return s;
}

P256Key::P256Key() : impl_(std::make_unique<Impl>()) {
  impl_->key = EVP_EC_gen("P-256");
  if (!impl_->key) throw std::runtime_error("P-256 key generation failed");
}
// Defaulted here, where Impl is complete, because the unique_ptr has to be able to delete it.
P256Key::~P256Key() = default;

std::string P256Key::publicKeyBase64() const {
  return encodeBase64(der(impl_->key));
}
std::string P256Key::deviceId() const {
  return "k" + hexSha256(der(impl_->key));
}
std::string P256Key::sign(const std::string& message) const {
  return encodeBase64(signDer(impl_->key, message));
}

std::string P256Key::publicKeyPem() const {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_PUBKEY(bio, impl_->key);
  char* data = nullptr;
  long n = BIO_get_mem_data(bio, &data);
  // data points into the BIO's own memory, so the copy must be made before BIO_free.
  std::string out(data, static_cast<std::size_t>(n));
  BIO_free(bio);
  return out;
}

std::string P256Key::jwt(const Json& claims, const std::string& kid) const {
  const std::string head = base64UrlOf(Json{{"alg", "ES256"}, {"typ", "JWT"}, {"kid", kid}}.dump());
  const std::string body = base64UrlOf(claims.dump());
  const std::string input = head + "." + body;
  // JWTs carry r and s side by side, 32 bytes each.
  const std::string derSig = signDer(impl_->key, input);
  const auto* p = reinterpret_cast<const unsigned char*>(derSig.data());
  ECDSA_SIG* sig = d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(derSig.size()));
  unsigned char raw[64];
  // Pads on the left: an r of 31 bytes becomes one zero byte and those 31 bytes, so s can start at
  // offset 32.
  BN_bn2binpad(ECDSA_SIG_get0_r(sig), raw, 32);
  BN_bn2binpad(ECDSA_SIG_get0_s(sig), raw + 32, 32);
  ECDSA_SIG_free(sig);
  return input + "." + base64UrlOf(std::string(reinterpret_cast<char*>(raw), 64));
}

} // namespace pf::test
