#pragma once
// The cloud account of this installation: the session {at, rt, phone} in the credential store under
// "member", the sign-in methods (e-mail code, password, registration, provider, device key), the refresh
// (one at a time, the rotated refresh token stored before it is used again), sign-out and deletion.
// Nothing here prints or logs a token, a password or a code.
#include "base/json.hpp"
#include "cloud/api.hpp"
#include "cloud/credentials.hpp"
#include "store/kv_store.hpp"

#include <cstdint>
#include <filesystem>
#include <future>
#include <mutex>
#include <optional>
#include <string>

namespace pf::cloud {

struct Session {
  std::string at, rt, phone;
  std::string error; // why the last session ended (a refused refresh); shown in the sign-in form
};
Json toJson(const Session& s);
Session sessionFromText(const std::string& text);

struct AccountResult {
  bool ok = false;
  std::string message; // the sentence for the user
  bool devCode = false;
};

// The account id rule: an e-mail address, a mainland mobile number or an international number (trimmed).
bool validAccountId(const std::string& id);
bool validEmail(const std::string& id);

enum class SignInMode { code, password, registration };

class Account {
public:
  struct Options {
    std::string baseUrl;
    CredentialStore* credentials = nullptr; // nothing: the credential store is not available
    DeviceKey* deviceKey = nullptr;         // nothing: this host has no device key
    store::KvStore* kv = nullptr;           // the pf_* entries of the device identity
    std::filesystem::path lockDir;          // where the cross-process refresh lock lives
    std::string model = "windows";
  };
  explicit Account(Options options);

  // Reads the session from the credential store; a store that cannot be read leaves the account signed
  // out and says why in storeError().
  void load();
  Session session() const;
  bool signedIn() const;
  const std::string& storeError() const { return storeError_; }
  std::string baseUrl() const { return options_.baseUrl; }

  // The device id for sign-in and sync: the device key's when there is one, else the stored or a new
  // "dev-" id. Asks the keyring only now, when the account needs it.
  std::string deviceId();
  // The device id without creating anything: the device key's when it exists, else nothing.
  std::optional<std::string> knownDeviceId();
  bool deviceBound();

  AccountResult sendCode(const std::string& email);
  AccountResult signIn(SignInMode mode, const std::string& email, const std::string& code,
                       const std::string& password, const std::string& ref = {});
  AccountResult signInWithProvider(const std::string& provider, const std::string& email,
                                   const std::string& ref = {});
  AccountResult signInWithDeviceKey(const std::string& email);

  // True when a new access token was obtained. Concurrent callers share one refresh; another running
  // copy's refresh is picked up from the store instead of spending the same refresh token twice.
  bool refreshSession();
  std::string lastRefreshError() const;

  // Signs out locally (an empty session record) and revokes the refresh token on the service, best effort.
  AccountResult signOut();
  AccountResult deleteAccount(const std::string& confirm);

  // A request with the bearer token: refreshes first without an access token, and once more on a 401.
  // Without any session: nothing is sent and the result is the reply-less nullopt with noSession set.
  struct Authed {
    std::optional<ApiReply> reply;
    bool noSession = false;
    int refreshes = 0;
  };
  Authed authed(const std::string& method, const std::string& path, const std::optional<Json>& body);

  // The pending write of a rotated refresh token that the store refused, if any.
  const std::string& unsavedError() const { return unsavedError_; }

private:
  struct KeyRecord {
    std::string publicKey, deviceId;
  };
  std::optional<KeyRecord> keyRecord();
  Json signInBody(const std::string& email, const std::string& code, const std::string& password,
                  const std::string& ref, const std::optional<KeyRecord>& key);
  AccountResult finishSignIn(const std::optional<ApiReply>& reply, const std::string& typedId, bool keySent,
                             const std::string& keyDeviceId);
  bool writeSession(const Session& s);
  bool refreshNow();
  void endSession(const std::string& reason);
  std::string kvGet(const char* key);
  void kvSet(const char* key, const std::string& value);

  Options options_;
  mutable std::mutex lock_;
  Session session_;
  std::string storeError_, unsavedError_, refreshError_;
  std::mutex refreshLock_;
  std::uint64_t refreshGeneration_ = 0; // counts finished refreshes, so a waiting caller shares the last
  bool lastRefreshOk_ = false;
  std::optional<std::string> cachedDeviceId_;
};

} // namespace pf::cloud
