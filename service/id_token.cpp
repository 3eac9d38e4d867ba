/*
 * Checks sign-in tokens (JWTs) from an identity provider against a configured set of issuers,
 * audiences and public keys, and yields the e-mail address they vouch for. fromFile() reads the
 * configuration and hands it to fromJson(), which turns each key entry into an OpenSSL key and
 * throws UserError on the first fault, so an issuer is never half loaded. verify() then splits a
 * token, checks its signature against the fitting keys and only afterwards judges its claims. The
 * helpers signal failure by a null key, nullopt or false, which their callers turn into a refusal.
 */
#include "id_token.hpp"

#include "base/error.hpp"
#include "base/json.hpp"
#include "crypto.hpp"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace pf::service {

// One configured public key. The kid may be empty, in which case verify() does not filter this key
// by id.
struct IdTokenIssuer::Key {
  std::string kid;
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey{nullptr, &EVP_PKEY_free};
  bool isEc() const { return EVP_PKEY_get_base_id(pkey.get()) == EVP_PKEY_EC; }
};

namespace {

using Pkey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// The BIO reads straight from pem's memory without copying it, so pem must stay alive until the
// key is parsed. Text that does not parse gives a null key, which fromJson() reports.
Pkey fromPem(const std::string& pem) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())),
                                                &BIO_free);
  return Pkey(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr, &EVP_PKEY_free);
}

// Builds an RSA public key from a JWK's modulus and exponent, both Base64url of big-endian bytes,
// the order BN_bin2bn expects. A missing member arrives as empty text and ends in a null key.
Pkey fromRsaJwk(const std::string& n, const std::string& e) {
  Pkey none(nullptr, &EVP_PKEY_free);
  auto nb = decodeBase64Url(n), eb = decodeBase64Url(e);
  if (!nb || !eb || nb->empty() || eb->empty()) return none;
  std::unique_ptr<BIGNUM, decltype(&BN_free)> bn(
      BN_bin2bn(reinterpret_cast<const unsigned char*>(nb->data()), static_cast<int>(nb->size()), nullptr),
      &BN_free);
  std::unique_ptr<BIGNUM, decltype(&BN_free)> be(
      BN_bin2bn(reinterpret_cast<const unsigned char*>(eb->data()), static_cast<int>(eb->size()), nullptr),
      &BN_free);
  std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)> bld(OSSL_PARAM_BLD_new(),
                                                                      &OSSL_PARAM_BLD_free);
  if (!bn || !be || !bld || !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_N, bn.get()) ||
      !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_E, be.get()))
    return none;
  // The builder refers to the pushed numbers without copying them, so bn and be must still be
  // alive at this call.
  std::unique_ptr<OSSL_PARAM, decltype(&OSSL_PARAM_free)> params(OSSL_PARAM_BLD_to_param(bld.get()),
                                                                 &OSSL_PARAM_free);
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
      EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr), &EVP_PKEY_CTX_free);
  EVP_PKEY* out = nullptr;
  if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
      EVP_PKEY_fromdata(ctx.get(), &out, EVP_PKEY_PUBLIC_KEY, params.get()) != 1)
    return none;
  return Pkey(out, &EVP_PKEY_free);
}

// Puts the two coordinates behind a fixed DER beginning and lets OpenSSL parse the result: 27 + 32
// + 32 = 91 bytes, the length crypto.hpp gives for a P-256 key.
Pkey fromEcJwk(const std::string& x, const std::string& y) {
  static const unsigned char PREFIX[] = {0x30, 0x59, 0x30, 0x13, 0x06, 0x07, 0x2A, 0x86, 0x48,
                                         0xCE, 0x3D, 0x02, 0x01, 0x06, 0x08, 0x2A, 0x86, 0x48,
                                         0xCE, 0x3D, 0x03, 0x01, 0x07, 0x03, 0x42, 0x00, 0x04};
  auto xb = decodeBase64Url(x), yb = decodeBase64Url(y);
  // Both coordinates must be full width, with leading zero bytes kept; a 31-byte value would shift
  // the bytes after it and is refused.
  if (!xb || !yb || xb->size() != 32 || yb->size() != 32) return Pkey(nullptr, &EVP_PKEY_free);
  std::string der(reinterpret_cast<const char*>(PREFIX), sizeof PREFIX);
  der += *xb + *yb;
  // d2i_PUBKEY moves the pointer it is given, so it gets this separate one.
  const auto* p = reinterpret_cast<const unsigned char*>(der.data());
  return Pkey(d2i_PUBKEY(nullptr, &p, static_cast<long>(der.size())), &EVP_PKEY_free);
}

// A member that is missing or not text reads as the empty text (value() would throw on a wrong type).
std::string textOf(const Json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Reads a member that may be one text or a list of texts. Entries that are not text are skipped,
// and any other type, null included, gives an empty list.
std::vector<std::string> oneOrMany(const Json& j) {
  std::vector<std::string> out;
  if (j.is_string()) out.push_back(j.get<std::string>());
  if (j.is_array())
    for (const auto& v : j)
      if (v.is_string()) out.push_back(v.get<std::string>());
  return out;
}

// ES256 signatures in a JWT are r and s side by side; OpenSSL wants the DER form.
std::optional<std::string> rawEcdsaToDer(const std::string& raw) {
  // 32 bytes each for r and s.
  if (raw.size() != 64) return std::nullopt;
  std::unique_ptr<ECDSA_SIG, decltype(&ECDSA_SIG_free)> sig(ECDSA_SIG_new(), &ECDSA_SIG_free);
  BIGNUM* r = BN_bin2bn(reinterpret_cast<const unsigned char*>(raw.data()), 32, nullptr);
  BIGNUM* s = BN_bin2bn(reinterpret_cast<const unsigned char*>(raw.data()) + 32, 32, nullptr);
  // ECDSA_SIG_set0 takes ownership of r and s only when it succeeds. On failure they are freed
  // here; after success, freeing them again would be a double free. BN_free accepts null.
  if (!sig || !r || !s || ECDSA_SIG_set0(sig.get(), r, s) != 1) {
    BN_free(r);
    BN_free(s);
    return std::nullopt;
  }
  unsigned char* der = nullptr;
  // With a null pointer passed in, OpenSSL allocates the buffer itself, so it is copied into a
  // string and released with OPENSSL_free.
  int len = i2d_ECDSA_SIG(sig.get(), &der);
  if (len <= 0) return std::nullopt;
  std::string out(reinterpret_cast<const char*>(der), static_cast<std::size_t>(len));
  OPENSSL_free(der);
  return out;
}

// Hashes data with SHA-256 and checks sig for either key type; for an EC key sig must already be
// in DER form. OpenSSL can return a negative number on errors, hence the comparison with exactly
// 1.
bool verifySignature(EVP_PKEY* key, const std::string& data, const std::string& sig) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key) != 1) return false;
  return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(sig.data()), sig.size(),
                          reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
}

} // namespace

// These are defaulted below the definition of Key because destroying the owned keys needs the
// complete type.
IdTokenIssuer::IdTokenIssuer(IdTokenIssuer&&) noexcept = default;
IdTokenIssuer& IdTokenIssuer::operator=(IdTokenIssuer&&) noexcept = default;
IdTokenIssuer::~IdTokenIssuer() = default;

IdTokenIssuer IdTokenIssuer::fromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw UserError("The issuer file " + path + " could not be read.");
  std::stringstream ss;
  ss << in.rdbuf();
  return fromJson(ss.str(), "The issuer file " + path);
}

IdTokenIssuer IdTokenIssuer::fromJson(const std::string& text, const std::string& what) {
  // The false argument makes a syntax error give a discarded value instead of an exception; that
  // value is not an object, so the next line reports both cases.
  Json j = Json::parse(text, nullptr, false);
  if (!j.is_object()) throw UserError(what + " is not a JSON object.");
  IdTokenIssuer out;
  out.issuers_ = oneOrMany(j.value("issuer", Json()));
  out.audiences_ = oneOrMany(j.value("audience", Json()));
  if (out.issuers_.empty()) throw UserError(what + " names no issuer.");
  if (out.audiences_.empty()) throw UserError(what + " names no audience (the client id).");
  const Json keys = j.value("keys", Json());
  if (!keys.is_array() || keys.empty()) throw UserError(what + " lists no keys.");
  for (const auto& k : keys) {
    auto key = std::make_unique<Key>();
    if (!k.is_object()) throw UserError(what + " has a key that is not an object.");
    key->kid = textOf(k, "kid");
    // A "pem" text takes precedence over JWK members in the same entry. An entry fitting no branch
    // keeps its null key and is refused below.
    if (k.contains("pem") && k["pem"].is_string())
      key->pkey = fromPem(k["pem"].get<std::string>());
    else if (textOf(k, "kty") == "RSA")
      key->pkey = fromRsaJwk(textOf(k, "n"), textOf(k, "e"));
    else if (textOf(k, "kty") == "EC" && textOf(k, "crv") == "P-256")
      key->pkey = fromEcJwk(textOf(k, "x"), textOf(k, "y"));
    if (!key->pkey) throw UserError(what + " has a key that is not an RSA or P-256 public key.");
    out.keys_.push_back(std::move(key));
  }
  return out;
}

std::optional<std::string> IdTokenIssuer::verify(const std::string& token, long long nowSeconds,
                                                 std::string& why) const {
  // Set first so that every plain refusal below already has a reason; the more specific cases
  // overwrite it. It is filled on success too, so it means something only when nullopt is
  // returned.
  why = "The provider sign-in could not be verified; please sign in with an e-mail code.";
  // Exactly two dots are required. For "aa.bbb.cc" dot1 is 2 and dot2 is 6, so the claims are the
  // 3 characters from position 3 and the signed part is "aa.bbb".
  auto dot1 = token.find('.');
  auto dot2 = dot1 == std::string::npos ? dot1 : token.find('.', dot1 + 1);
  if (dot2 == std::string::npos || token.find('.', dot2 + 1) != std::string::npos) return std::nullopt;
  auto headerText = decodeBase64Url(std::string_view(token).substr(0, dot1));
  auto claimsText = decodeBase64Url(std::string_view(token).substr(dot1 + 1, dot2 - dot1 - 1));
  auto sig = decodeBase64Url(std::string_view(token).substr(dot2 + 1));
  if (!headerText || !claimsText || !sig) return std::nullopt;
  Json header = Json::parse(*headerText, nullptr, false);
  Json claims = Json::parse(*claimsText, nullptr, false);
  if (!header.is_object() || !claims.is_object()) return std::nullopt;
  const std::string alg = textOf(header, "alg");
  // The header is the sender's own text, so only these two algorithms are accepted; "none" or a
  // shared-secret one ends here.
  if (alg != "RS256" && alg != "ES256") return std::nullopt;
  const std::string kid = textOf(header, "kid");
  // The signature covers the encoded text as sent; encoding the decoded JSON again could give
  // other bytes.
  const std::string signedPart = token.substr(0, dot2);
  std::optional<std::string> derSig;
  if (alg == "ES256") derSig = rawEcdsaToDer(*sig);
  bool verified = false;
  for (const auto& key : keys_) {
    // The ids exclude a key only when both sides name one. Otherwise the key is tried, so a token
    // without a kid is checked against each key of the right type until one fits.
    if (!kid.empty() && !key->kid.empty() && key->kid != kid) continue;
    // The key's type must agree with the algorithm: ES256 only meets EC keys and RS256 only the
    // others.
    if (key->isEc() != (alg == "ES256")) continue;
    if (alg == "ES256" ? (derSig && verifySignature(key->pkey.get(), signedPart, *derSig))
                       : verifySignature(key->pkey.get(), signedPart, *sig)) {
      verified = true;
      break;
    }
  }
  if (!verified) return std::nullopt;

  const std::string iss = textOf(claims, "iss");
  if (std::find(issuers_.begin(), issuers_.end(), iss) == issuers_.end()) return std::nullopt;
  bool audienceOk = false;
  // One accepted audience among those listed is enough.
  for (const auto& a : oneOrMany(claims.value("aud", Json())))
    audienceOk = audienceOk || std::find(audiences_.begin(), audiences_.end(), a) != audiences_.end();
  if (!audienceOk) return std::nullopt;
  // A minute of clock difference between the provider and this server is tolerated.
  const Json exp = claims.value("exp", Json());
  // With exp at 1000 the token passes up to second 1060 and is expired from 1061. A missing or
  // non-numeric exp is refused the same way.
  if (!exp.is_number() || exp.get<double>() + 60 < static_cast<double>(nowSeconds)) {
    why = "The provider sign-in has expired; please try again.";
    return std::nullopt;
  }
  const Json iat = claims.value("iat", Json());
  // Here iat is optional, but one more than 60 seconds ahead of this server's clock is refused
  // with the general reason.
  if (iat.is_number() && iat.get<double>() > static_cast<double>(nowSeconds) + 60) return std::nullopt;
  std::string email = textOf(claims, "email");
  const Json verifiedFlag = claims.value("email_verified", Json());
  bool emailVerified = verifiedFlag.is_null() || verifiedFlag == true || verifiedFlag == "true";
  if (email.empty() || !emailVerified) {
    why = "The provider did not confirm an e-mail address for this account; please sign in with an e-mail "
          "code.";
    return std::nullopt;
  }
  // Lowercased so that spellings differing only in case give the same address. The unsigned char
  // parameter matters: std::tolower is undefined for the negative values a plain char can hold.
  std::transform(email.begin(), email.end(), email.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return email;
}

} // namespace pf::service
