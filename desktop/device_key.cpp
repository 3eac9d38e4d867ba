/*
 * Reads or creates the device's P-256 key and uses it to export the public half, derive the device
 * id and sign a login challenge. Callers that need a key go through openDeviceKey, so the first
 * such call creates it, while existingDeviceIdV2 only looks. No key is kept between calls: each
 * one asks the Secret Service again, may wait there, and frees its copy on return.
 */
#include "desktop/device_key.hpp"

#include "base/error.hpp"
#include "cloud/device_login.hpp"
#include "desktop/host_rules.hpp"
#include "desktop/secure_store.hpp"

#include <glib.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

namespace pf::desktop {

namespace {

using PKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// Reports the oldest queued OpenSSL error and empties the queue, so a later failure does not show
// a stale code. Callers rely on it not returning: the lines after a call use the key or length
// unchecked.
[[noreturn]] void opensslFailed(const char* step) {
  unsigned long code = ERR_get_error();
  ERR_clear_error();
  throw pf::UserError(stepFailed(step, static_cast<std::uint32_t>(code)));
}

std::string target() {
  return DEVICE_KEY_NAME;
}

PKey parsePrivate(const std::string& b64) {
  Bytes der;
  try {
    der = unbase64(b64);
  } catch (const std::exception&) {
    throw pf::UserError(stepFailed("Open device key", 0));
  }
  const unsigned char* p = der.data();
  // d2i moves the pointer it is given, so it gets the copy p and der still marks the whole buffer
  // to wipe. The wipe comes before the check so that a failed parse clears the bytes too.
  PKey key(d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(der.size())), EVP_PKEY_free);
  OPENSSL_cleanse(der.data(), der.size());
  if (!key) opensslFailed("Open device key");
  return key;
}

// Serialises key creation between copies of the program started together, so both end up with one key.
class CreationLock {
public:
  CreationLock() {
    std::string dir = g_get_user_runtime_dir();
    fd_ = ::open((dir + "/com.plyforge.unfold.device-key.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // Blocks until the other copy closes its descriptor; closing is what releases the lock, also
    // when a process dies.
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~CreationLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  CreationLock(const CreationLock&) = delete;
  CreationLock& operator=(const CreationLock&) = delete;

private:
  int fd_ = -1;
};

PKey openDeviceKey() {
  const char* openFailure = "Failed to read the device key from the Secret Service";
  // The usual case, a key that exists, returns here without waiting for the lock.
  if (auto stored = secretLookup(target(), openFailure)) return parsePrivate(*stored);
  // Held until the function returns, so the second lookup, the creation and the store are one step
  // to other copies.
  CreationLock lock;
  if (auto stored = secretLookup(target(), openFailure)) // the other copy was first
    return parsePrivate(*stored);

  PKey key(EVP_EC_gen("P-256"), EVP_PKEY_free);
  if (!key) opensslFailed("Create non-exportable device key");
  unsigned char* der = nullptr;
  // With a null der the library allocates the buffer itself, so it must be wiped and then given
  // back with OPENSSL_free.
  int len = i2d_PrivateKey(key.get(), &der);
  if (len <= 0) opensslFailed("Create non-exportable device key");
  std::string b64 = base64(Bytes(der, der + len));
  OPENSSL_cleanse(der, static_cast<size_t>(len));
  OPENSSL_free(der);
  // Stored whole or not at all: a failed store leaves nothing behind, and the next call tries again.
  secretStore(target(), "Plyforge OS device key", b64,
              "Failed to store the device key in the Secret Service");
  OPENSSL_cleanse(b64.data(), b64.size());
  return key;
}

Bytes publicDer(EVP_PKEY* key) {
  unsigned char point[65];
  size_t len = 0;
  if (EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY, point, sizeof point, &len) !=
      1)
    opensslFailed("Export device public key");
  // An uncompressed point is the marker 0x04, then x and y: 1 + 32 + 32 = 65 bytes.
  if (len != 65 || point[0] != 0x04)
    throw pf::UserError("OpenSSL returned an unexpected P-256 public key format");
  std::array<std::uint8_t, 32> x{}, y{};
  std::copy(point + 1, point + 33, x.begin());
  std::copy(point + 33, point + 65, y.begin());
  return p256SpkiDer(x, y);
}

} // namespace

std::string devicePublicKey() {
  PKey key = openDeviceKey();
  return base64(publicDer(key.get()));
}

std::string deviceIdV2() {
  PKey key = openDeviceKey();
  return deviceIdOf(publicDer(key.get()));
}

std::optional<std::string> existingDeviceIdV2() {
  auto stored = secretLookup(target(), "Failed to read the device key from the Secret Service");
  if (!stored) return std::nullopt;
  // A stored entry that cannot be parsed throws; nullopt means only that there is no entry.
  PKey key = parsePrivate(*stored);
  return deviceIdOf(publicDer(key.get()));
}

std::string signDeviceChallenge(const std::string& message) {
  // Only the sign-in challenge text is signed: a key that signed any text would vouch for anything.
  if (!cloud::isDeviceLoginMessage(message))
    throw pf::UserError("Only a device sign-in challenge can be signed with the device key");
  PKey key = openDeviceKey();
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1)
    opensslFailed("Sign device challenge");
  // The first call, without a buffer, gives an upper bound for the length; the second sets the
  // real one, which can be shorter, hence the resize.
  size_t len = 0;
  if (EVP_DigestSign(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(message.data()),
                     message.size()) != 1)
    opensslFailed("Read signature length");
  Bytes der(len);
  if (EVP_DigestSign(ctx.get(), der.data(), &len, reinterpret_cast<const unsigned char*>(message.data()),
                     message.size()) != 1)
    opensslFailed("Sign device challenge");
  der.resize(len);
  // The library's DER is taken apart into r ‖ s and written again in the one fixed encoding.
  const unsigned char* p = der.data();
  std::unique_ptr<ECDSA_SIG, decltype(&ECDSA_SIG_free)> sig(
      d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(len)), ECDSA_SIG_free);
  if (!sig) throw pf::UserError("OpenSSL returned an unexpected ECDSA signature length");
  Bytes raw(64);
  // Pads on the left to 32 bytes: an r of 31 significant bytes gets one leading zero, so s still
  // starts at byte 32.
  if (BN_bn2binpad(ECDSA_SIG_get0_r(sig.get()), raw.data(), 32) != 32 ||
      BN_bn2binpad(ECDSA_SIG_get0_s(sig.get()), raw.data() + 32, 32) != 32)
    throw pf::UserError("OpenSSL returned an unexpected ECDSA signature length");
  return base64(ecdsaSigDer(raw));
}

} // namespace pf::desktop
