#pragma once
// The account's credential store and device key on the Secret Service: the same entries and key as the
// desktop's host commands, so one sign-in serves the window and the command line.
#include "cloud/credentials.hpp"

namespace pf::desktop {

class KeyringCredentials : public cloud::CredentialStore {
public:
  std::optional<std::string> get(const std::string& key) override;
  void set(const std::string& key, const std::string& value) override;
  void remove(const std::string& key) override;
};

class KeyringDeviceKey : public cloud::DeviceKey {
public:
  std::string publicKey() override;
  std::string deviceId() override;
  std::optional<std::string> existingDeviceId() override;
  // Refuses any text that is not a device-login message.
  std::string sign(const std::string& message) override;
};

} // namespace pf::desktop
