#pragma once
// Secure storage on the Secret Service (libsecret). An entry's attributes carry the target name
// "CorvanePlyforge:" + key and the user name "CorvanePlyforge"; the secret is the value's UTF-8 bytes.
// Without a Secret Service every call fails with its sentence; nothing is ever kept in clear elsewhere.
#include <chrono>
#include <optional>
#include <string>

namespace pf::desktop {

inline constexpr const char* SECURE_USER = "CorvanePlyforge";
inline constexpr const char* SECURE_TARGET_PREFIX = "CorvanePlyforge:";

// How long one keyring call may take before it is cancelled and answered with SECRET_SERVICE_UNAVAILABLE
// (a locked keyring waiting on its prompt, a missing one being created); PLYFORGE_KEYRING_LIMIT_MS
// shortens it for tests.
inline constexpr long SECRET_CALL_LIMIT_MS = 6000;
inline constexpr const char* SECRET_SERVICE_UNAVAILABLE =
    "The system keyring did not answer, so secure storage is unavailable right now.";
std::chrono::milliseconds secretCallLimit();

// Raw access by target name (no key rule); the device key uses it for its private half.
std::optional<std::string> secretLookup(const std::string& target, const char* failure);
void secretStore(const std::string& target, const std::string& label, const std::string& value,
                 const char* failure);
void secretClear(const std::string& target, const char* failure);

// The three commands, with the key rule and the size limit.
std::optional<std::string> secureGet(const std::string& key);
void secureSet(const std::string& key, const std::string& value);
void secureDelete(const std::string& key);

} // namespace pf::desktop
