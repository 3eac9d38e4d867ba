/*
 * Adapts the cloud code's credential and device key interfaces to the keyring functions. The
 * objects hold no state, so separate instances see the same entries, and errors thrown by those
 * functions pass through unchanged.
 */
#include "desktop/keyring_credentials.hpp"

#include "desktop/device_key.hpp"
#include "desktop/secure_store.hpp"

namespace pf::desktop {

std::optional<std::string> KeyringCredentials::get(const std::string& key) {
  return secureGet(key);
}

void KeyringCredentials::set(const std::string& key, const std::string& value) {
  secureSet(key, value);
}

void KeyringCredentials::remove(const std::string& key) {
  secureDelete(key);
}

std::string KeyringDeviceKey::publicKey() {
  return devicePublicKey();
}

std::string KeyringDeviceKey::deviceId() {
  return deviceIdV2();
}

std::optional<std::string> KeyringDeviceKey::existingDeviceId() {
  return existingDeviceIdV2();
}

std::string KeyringDeviceKey::sign(const std::string& message) {
  return signDeviceChallenge(message);
}

} // namespace pf::desktop
