#pragma once
// What the account needs from its host: a credential store for the session (the Secret Service on the
// desktop and the command line, memory for a browser page) and the installation's device key. Both may be
// missing or fail; a failure is a UserError with its sentence and never falls back to storing in clear.
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace pf::cloud {

inline constexpr const char* SESSION_KEY = "member";

class CredentialStore {
public:
  virtual ~CredentialStore() = default;
  virtual std::optional<std::string> get(const std::string& key) = 0;
  virtual void set(const std::string& key, const std::string& value) = 0;
  virtual void remove(const std::string& key) = 0;
};

// The session of a page served to a browser: it lasts as long as the program runs.
class MemoryCredentialStore : public CredentialStore {
public:
  std::optional<std::string> get(const std::string& key) override {
    std::lock_guard g(lock_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }
  void set(const std::string& key, const std::string& value) override {
    std::lock_guard g(lock_);
    values_[key] = value;
  }
  void remove(const std::string& key) override {
    std::lock_guard g(lock_);
    values_.erase(key);
  }

private:
  std::mutex lock_;
  std::map<std::string, std::string> values_;
};

// The installation's P-256 key. Creating it may ask the keyring, so it is only asked for when the account
// needs it.
class DeviceKey {
public:
  virtual ~DeviceKey() = default;
  virtual std::string publicKey() = 0; // Base64 of the SubjectPublicKeyInfo DER
  virtual std::string deviceId() = 0;  // "k" + lowercase hex SHA-256 of that DER
  // The id when the key exists already; never creates it.
  virtual std::optional<std::string> existingDeviceId() = 0;
  // Signs a device-login message (Base64 DER ECDSA-Sig-Value over SHA-256 of its UTF-8 bytes).
  virtual std::string sign(const std::string& message) = 0;
};

} // namespace pf::cloud
