#pragma once
// The installation's device key: one P-256 key per user. Its private half lives only in the Secret Service
// (PKCS#8, never returned by any command); the public half is what the page and the cloud service see.
#include <optional>
#include <string>

namespace pf::desktop {

inline constexpr const char* DEVICE_KEY_NAME = "CorvanePlyforgeDeviceV2";

std::string devicePublicKey(); // Base64 of the 91-byte SubjectPublicKeyInfo DER
std::string deviceIdV2();
// The id of the key when it was created already; asks the keyring but never creates a key.
std::optional<std::string> existingDeviceIdV2();             // "k" + hex SHA-256 of that DER
std::string signDeviceChallenge(const std::string& message); // Base64 DER ECDSA-Sig-Value over SHA-256

} // namespace pf::desktop
