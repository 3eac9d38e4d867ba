/*
 * Keeps the cloud session in memory and in the credential store, and runs the requests that
 * create, renew, use and end it. The sign-in methods check the input, fetch the device key, post,
 * and hand the reply to finishSignIn(), which keeps the tokens through writeSession(). authed()
 * sends a request with the access token and calls refreshSession() when that token is missing or
 * refused. refreshSession() lets one thread at a time into refreshNow(), which also takes a file
 * lock against other processes. refreshLock_ spans a whole refresh and is taken before lock_,
 * which guards session_ and the refresh results.
 */
#include "cloud/account.hpp"

#include "base/error.hpp"
#include "cloud/device_login.hpp"
#include "store/clock.hpp"
#include "store/uuid.hpp"

#include <algorithm>
#include <fcntl.h>
#include <regex>
#include <sys/file.h>
#include <unistd.h>

namespace pf::cloud {

namespace {

constexpr const char* NO_CONNECTION = "Cannot connect to server. Please check your network.";
constexpr const char* NO_SESSION_IN_ANSWER =
    "The service answered without a complete session, so you are not signed in.";

std::string trim(const std::string& s) {
  auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// A missing key and a value that is not a string both read as empty text, so callers need only one
// test.
std::string textOf(const Json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Holds an exclusive lock on a file for as long as it lives; without a lock folder, nothing is held.
class FileLock {
public:
  explicit FileLock(const std::filesystem::path& file) {
    if (file.empty()) return;
    // O_CLOEXEC keeps a started child program from inheriting the descriptor, which would hold the
    // lock on after this object is gone. If the open fails, the caller goes on without a lock.
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~FileLock() {
    // Closing the descriptor releases the flock, so no separate unlock is needed.
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor twice and drop the lock while the other object still
  // counts on it.
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

private:
  int fd_ = -1;
};

bool isDigits(const std::string& s, std::size_t n) {
  return s.size() == n && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

// Empty fields are left out, so a signed-out Session{} is stored as "{}", which sessionFromText()
// reads back as an empty session.
Json toJson(const Session& s) {
  Json j = Json::object();
  if (!s.at.empty()) j["at"] = s.at;
  if (!s.rt.empty()) j["rt"] = s.rt;
  if (!s.phone.empty()) j["phone"] = s.phone;
  if (!s.error.empty()) j["error"] = s.error;
  return j;
}

Session sessionFromText(const std::string& text) {
  // With exceptions off, damaged text gives a discarded value, and the caller gets an empty
  // session, the same as signed out.
  Json j = Json::parse(text, nullptr, false);
  Session s;
  if (j.is_discarded() || !j.is_object()) return s;
  s.at = textOf(j, "at");
  s.rt = textOf(j, "rt");
  s.phone = textOf(j, "phone");
  s.error = textOf(j, "error");
  return s;
}

bool validEmail(const std::string& id) {
  static const std::regex EMAIL(R"(^[A-Za-z0-9._%+\-]+@[A-Za-z0-9.\-]+\.[A-Za-z]{2,24}$)");
  return std::regex_match(trim(id), EMAIL);
}

bool validAccountId(const std::string& raw) {
  static const std::regex MAINLAND(R"(^1[0-9]{10}$)");
  // One non-zero digit and 6 to 14 more make 7 to 15 digits, with or without a leading plus.
  // Spaces or dashes inside the number are refused, as trim() only strips the ends.
  static const std::regex INTERNATIONAL(R"(^\+?[1-9][0-9]{6,14}$)");
  std::string id = trim(raw);
  return validEmail(id) || std::regex_match(id, MAINLAND) || std::regex_match(id, INTERNATIONAL);
}

Account::Account(Options options) : options_(std::move(options)) {}

// A store without a record is not an error: it gives an empty session and leaves storeError_
// empty. A store that throws gives an empty session too, but with the reason kept.
void Account::load() {
  std::lock_guard g(lock_);
  storeError_.clear();
  if (!options_.credentials) {
    storeError_ = "The system keyring is not available, so the cloud account cannot be used on this device.";
    return;
  }
  try {
    auto text = options_.credentials->get(SESSION_KEY);
    session_ = text ? sessionFromText(*text) : Session{};
  } catch (const std::exception& e) {
    session_ = Session{};
    storeError_ = e.what();
  }
}

Session Account::session() const {
  std::lock_guard g(lock_);
  return session_;
}

bool Account::signedIn() const {
  std::lock_guard g(lock_);
  // The refresh token decides, not the access token: with only the former, authed() can still
  // obtain the latter.
  return !session_.rt.empty();
}

std::string Account::lastRefreshError() const {
  std::lock_guard g(lock_);
  return refreshError_;
}

// Memory is updated first, so the new session counts at once even when the store refuses it; false
// then means "not kept", with the reason in unsavedError_. lock_ is released before the store is
// called, so a slow keyring does not hold up readers of session().
bool Account::writeSession(const Session& s) {
  {
    std::lock_guard g(lock_);
    session_ = s;
  }
  if (!options_.credentials) {
    unsavedError_ = storeError_;
    return false;
  }
  std::string text = toJson(s).dump();
  // One retry: a keyring that was busy a moment ago usually takes the second write.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      options_.credentials->set(SESSION_KEY, text);
      unsavedError_.clear();
      return true;
    } catch (const std::exception& e) {
      unsavedError_ = e.what();
    }
  }
  return false;
}

// No store, no entry and a failing store all read as empty text, which callers treat as "not set".
std::string Account::kvGet(const char* key) {
  if (!options_.kv) return {};
  try {
    return options_.kv->get(key).value_or("");
  } catch (const std::exception&) {
    return {};
  }
}

void Account::kvSet(const char* key, const std::string& value) {
  if (!options_.kv) return;
  try {
    options_.kv->set(key, value);
  } catch (const std::exception&) {
    // The device id caches are conveniences; the key itself stays the source of truth.
  }
}

// Gives both halves of the key's identity or nothing: an absent key, an exception or an empty half
// all send the caller down the path without a key. On success the key's id replaces whatever
// device id was cached before.
std::optional<Account::KeyRecord> Account::keyRecord() {
  if (!options_.deviceKey) return std::nullopt;
  try {
    KeyRecord r{options_.deviceKey->publicKey(), options_.deviceKey->deviceId()};
    if (r.publicKey.empty() || r.deviceId.empty()) return std::nullopt;
    kvSet("pf_win_pub", r.publicKey);
    kvSet("pf_win_dev", r.deviceId);
    cachedDeviceId_ = r.deviceId;
    return r;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The sources are tried in order: the cached id, the device key, the stored "pf_dev" entry, then a
// new id.
std::string Account::deviceId() {
  if (cachedDeviceId_) return *cachedDeviceId_;
  if (auto key = keyRecord()) return key->deviceId;
  std::string id = kvGet("pf_dev");
  if (id.empty()) {
    // The id is "dev-", the first 8 characters of a UUID and the clock value, such as
    // "dev-1a2b3c4d1700000000000". Caching it below keeps it stable for this object even if
    // kvSet() could not store it.
    id = "dev-" + store::randomUuid().substr(0, 8) + std::to_string(store::nowMs());
    kvSet("pf_dev", id);
  }
  cachedDeviceId_ = id;
  return id;
}

std::optional<std::string> Account::knownDeviceId() {
  if (cachedDeviceId_) return cachedDeviceId_;
  if (!options_.deviceKey) return std::nullopt;
  try {
    return options_.deviceKey->existingDeviceId();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool Account::deviceBound() {
  std::string bound = kvGet("pf_dev_bound");
  if (bound.empty() || !options_.deviceKey) return false;
  auto id = knownDeviceId();
  // The marker is either "1" or the id of the key that was bound, so a marker left by a different
  // key does not count.
  return id && (bound == "1" || bound == *id);
}

// The typed id goes out under both "phone" and "email", whichever kind it is. With a key, the
// device id and the public key come from the same record, so the two sent together belong
// together.
Json Account::signInBody(const std::string& email, const std::string& code, const std::string& password,
                         const std::string& ref, const std::optional<KeyRecord>& key) {
  Json body{{"phone", email},
            {"email", email},
            {"code", code},
            {"password", password},
            {"device_id", key ? key->deviceId : deviceId()},
            {"model", options_.model},
            {"hw_id", ""}};
  if (key) {
    body["public_key"] = key->publicKey;
    body["key_alg"] = "P-256";
  }
  if (!ref.empty()) body["ref"] = ref;
  return body;
}

// The common end of the sign-in methods. A success status is not enough: an `err` in the body or a
// missing token also fails, and nothing is stored in those cases.
AccountResult Account::finishSignIn(const std::optional<ApiReply>& reply, const std::string& typedId,
                                    bool keySent, const std::string& keyDeviceId) {
  if (!reply) return {false, NO_CONNECTION};
  if (!reply->ok || reply->j.contains("err")) return {false, errText(*reply)};
  std::string at = textOf(reply->j, "access_token"), rt = textOf(reply->j, "refresh_token");
  if (at.empty() || rt.empty()) return {false, NO_SESSION_IN_ANSWER};
  // Only a request that carried the public key may mark the device as bound.
  if (keySent) kvSet("pf_dev_bound", keyDeviceId.empty() ? "1" : keyDeviceId);
  std::string phone = textOf(reply->j, "phone");
  // The blank last field clears the reason an earlier session ended. The typed id stands in when
  // the reply names no phone.
  Session s{at, rt, phone.empty() ? typedId : phone, ""};
  // writeSession() has already put the session in memory, so signedIn() is true even when this
  // returns the keyring message.
  if (!writeSession(s))
    return {false, "Signed in, but the session could not be kept in the system keyring: " + unsavedError_};
  return {true, "Signed in"};
}

AccountResult Account::sendCode(const std::string& raw) {
  std::string email = trim(raw);
  if (!validAccountId(email)) return {false, "Please enter a valid email address"};
  auto reply = api(options_.baseUrl, "POST", "/api/auth/sms",
                   Json{{"phone", email}, {"email", email}, {"purpose", "login"}});
  if (!reply) return {false, NO_CONNECTION};
  if (!reply->ok || reply->j.contains("err")) return {false, errText(*reply)};
  // Only a JSON true counts; a missing entry, 1 or "true" does not. api() always leaves an object
  // in `j`, which value() requires.
  bool dev = reply->j.value("dev", Json(false)) == Json(true);
  AccountResult r{true, dev ? "Sandbox verification code generated"
                            : "Verification code sent (valid for 5 minutes)"};
  r.devCode = dev;
  return r;
}

AccountResult Account::signIn(SignInMode mode, const std::string& raw, const std::string& code,
                              const std::string& password, const std::string& ref) {
  std::string email = trim(raw);
  if (!validAccountId(email)) return {false, "Please enter a valid email address"};
  if (mode == SignInMode::password && password.size() < 6)
    return {false, "Please enter your password (at least 6 characters)"};
  if (mode == SignInMode::registration) {
    if (!isDigits(code, 6)) return {false, "Please enter the 6-digit email verification code"};
    if (password.size() < 6) return {false, "Please set a password of at least 6 characters"};
  }
  if (mode == SignInMode::code && !isDigits(code, 6))
    return {false, "Please enter the 6-digit verification code"};
  // Asked for after the input checks, since this may create the key or call on the keyring, and a
  // mistyped code should cause neither.
  auto key = keyRecord();
  // Only sign-in by code has a separate path for requests with a key; the other two modes use one
  // path either way.
  std::string path = mode == SignInMode::password       ? "/api/auth/password/login"
                     : mode == SignInMode::registration ? "/api/auth/password/register"
                     : key                              ? "/api/v2/auth/login"
                                                        : "/api/auth/login";
  // Each mode sends only what it uses: a code left in the form does not go along with a password
  // sign-in, nor a password with a code sign-in. Registration sends both.
  Json body = signInBody(email, mode == SignInMode::password ? "" : code,
                         mode == SignInMode::code ? "" : password, ref, key);
  return finishSignIn(api(options_.baseUrl, "POST", path, body), email, key.has_value(),
                      key ? key->deviceId : "");
}

AccountResult Account::signInWithProvider(const std::string& provider, const std::string& raw,
                                          const std::string& ref) {
  std::string name = provider == "google" ? "Google" : provider == "apple" ? "Apple ID" : "";
  // The provider becomes part of the request path below, so anything but the two known names stops
  // here.
  if (name.empty()) return {false, "The sign-in provider must be google or apple."};
  std::string email = trim(raw);
  if (!validEmail(email) || email.find('@') == std::string::npos)
    return {false, "Please enter a valid " + name + " email address"};
  auto key = keyRecord();
  Json body{{"provider", provider},
            {"id_token", ""},
            {"access_token", ""},
            {"email", email},
            {"device_id", key ? key->deviceId : deviceId()},
            {"model", options_.model},
            {"hw_id", ""},
            {"ref", ref}};
  if (key) {
    body["public_key"] = key->publicKey;
    body["key_alg"] = "P-256";
  }
  return finishSignIn(api(options_.baseUrl, "POST", "/api/auth/oauth/" + provider, body), email,
                      key.has_value(), key ? key->deviceId : "");
}

// Signs in without code or password: the service issues a challenge, the device key signs it with
// its id, and the signature is traded for a session. The same key->deviceId goes into both
// requests.
AccountResult Account::signInWithDeviceKey(const std::string& raw) {
  std::string email = trim(raw);
  if (!validAccountId(email)) return {false, "Please enter your account email address"};
  auto key = keyRecord();
  if (!key)
    return {false,
            "No hardware device key available in this environment. Please sign in with Email or Password."};
  auto challenge = api(options_.baseUrl, "POST", "/api/v2/auth/challenge",
                       Json{{"phone", email}, {"device_id", key->deviceId}});
  if (!challenge || !challenge->ok || challenge->j.contains("err")) {
    std::string err = challenge ? errText(*challenge) : "";
    return {false, err.empty() ? "Failed to request device challenge" : err};
  }
  const Json& id = challenge->j.contains("challenge_id") ? challenge->j["challenge_id"] : Json();
  // The message needs the id as text, so 42 and "42" both give "42", while the request below
  // returns the value in the type it came in. Any other type gives empty text, which
  // isDeviceLoginMessage() refuses.
  std::string idText = id.is_string() ? id.get<std::string>() : id.is_number_integer() ? id.dump() : "";
  std::string message = deviceLoginMessage(idText, textOf(challenge->j, "challenge"));
  std::string signature;
  try {
    // The challenge comes from the network, so the key signs only text of the exact login form. A
    // refusal leaves the signature empty and ends in the same message as a failed signing.
    if (isDeviceLoginMessage(message)) signature = options_.deviceKey->sign(message);
  } catch (const std::exception&) {
    signature.clear();
  }
  if (signature.empty())
    return {false, "Device key signature failed. Please sign in with Email or Password."};
  Json body{{"phone", email},
            {"device_id", key->deviceId},
            {"challenge_id", id},
            {"signature", signature},
            {"model", options_.model}};
  // No public key is in this body, so keySent is false and the bound marker stays as it is.
  return finishSignIn(api(options_.baseUrl, "POST", "/api/v2/auth/device", body), email, false, "");
}

// Drops both tokens but keeps the phone, and stores the reason with the session so that it
// outlasts a restart.
void Account::endSession(const std::string& reason) {
  Session s = session();
  s.at.clear();
  s.rt.clear();
  s.error = reason.empty() ? "Session expired; please sign in again with SMS verification" : reason;
  writeSession(s);
}

// Callers that arrive during a refresh share its result. Say two threads both read generation 4:
// the first refreshes and sets 5, and the second, once let in, sees 5 instead of 4 and returns
// lastRefreshOk_ without a request.
bool Account::refreshSession() {
  std::uint64_t seen;
  {
    std::lock_guard g(lock_);
    seen = refreshGeneration_;
  }
  std::lock_guard one(refreshLock_);
  {
    std::lock_guard g(lock_);
    // Another caller finished a refresh while this one waited: its result is this one's.
    if (refreshGeneration_ != seen) return lastRefreshOk_;
  }
  // lock_ must not be held here, because refreshNow() takes it again and a std::mutex cannot be
  // locked twice by one thread.
  bool ok = refreshNow();
  std::lock_guard g(lock_);
  ++refreshGeneration_;
  lastRefreshOk_ = ok;
  return ok;
}

bool Account::refreshNow() {
  {
    std::lock_guard g(lock_);
    refreshError_.clear();
  }
  auto setError = [this](const std::string& e) {
    std::lock_guard g(lock_);
    refreshError_ = e;
  };
  // Held until return, so reading the store, spending the token and writing the new one are a
  // single step for other processes that use the same folder.
  FileLock processes(options_.lockDir.empty() ? std::filesystem::path()
                                              : options_.lockDir / "plyforge-session.lock");
  Session mine = session();
  // Another running copy may have refreshed meanwhile: its rotated token is in the store, and the one held
  // here is already spent.
  if (options_.credentials) {
    try {
      if (auto text = options_.credentials->get(SESSION_KEY)) {
        Session stored = sessionFromText(*text);
        // A different refresh token in the store means it was renewed elsewhere, so that session
        // is adopted without a request. An equal one means the token held here is still the
        // latest.
        if (!stored.rt.empty() && stored.rt != mine.rt && !stored.at.empty()) {
          std::lock_guard g(lock_);
          session_ = stored;
          return true;
        }
      }
    } catch (const std::exception&) {
      // The store is read again on the write below; the refresh itself goes on with the token held here.
    }
  }
  if (mine.rt.empty()) {
    setError("Please sign in with an SMS verification code");
    return false;
  }
  auto reply = api(options_.baseUrl, "POST", "/api/auth/refresh",
                   Json{{"refresh_token", mine.rt}, {"device_id", deviceId()}});
  if (!reply) {
    setError("Unable to connect to the server right now; check your network and try again");
    return false;
  }
  std::string at = textOf(reply->j, "access_token");
  if (!reply->ok || at.empty()) {
    // Only 401 and 403 end the session. After other failures, such as a 500 or a reply without an
    // access token, the tokens stay and a later call can try again.
    if (reply->status == 401 || reply->status == 403) {
      endSession(errText(*reply));
      setError(session().error);
      return false;
    }
    std::string err = errText(*reply);
    setError(err.empty() ? "Failed to update sign-in status" : err);
    return false;
  }
  Session next = mine;
  next.at = at;
  // A reply without a new refresh token leaves the present one in use.
  if (auto rt = textOf(reply->j, "refresh_token"); !rt.empty()) next.rt = rt;
  next.error.clear();
  // The rotated refresh token is stored before anything uses the new access token; when the store refuses,
  // the session lives on in memory and the failure is reported.
  if (!writeSession(next))
    setError("The renewed session could not be kept in the system keyring: " + unsavedError_);
  return true;
}

Account::Authed Account::authed(const std::string& method, const std::string& path,
                                const std::optional<Json>& body) {
  Authed out;
  if (session().at.empty()) {
    if (session().rt.empty()) {
      out.noSession = true;
      return out;
    }
    ++out.refreshes;
    // noSession also covers a refresh that failed, for instance for lack of a network;
    // lastRefreshError() has the reason.
    if (!refreshSession() || session().at.empty()) {
      out.noSession = true;
      return out;
    }
  }
  out.reply = api(options_.baseUrl, method, path, body, session().at);
  // The counter limits a call to one refresh and two sends. If the token was renewed just above, a
  // 401 is final and goes back to the caller, as it does when the refresh here fails.
  if (out.reply && out.reply->status == 401 && out.refreshes == 0) {
    ++out.refreshes;
    if (refreshSession() && !session().at.empty())
      out.reply = api(options_.baseUrl, method, path, body, session().at);
  }
  return out;
}

AccountResult Account::signOut() {
  // Copied before the record is emptied, since the old refresh token is still needed to revoke the
  // session.
  Session old = session();
  bool kept = writeSession(Session{});
  if (!old.rt.empty()) {
    // The service ends a token family when a refresh token comes back a second time: spending the token
    // and presenting it again revokes every token of this session.
    Json body{{"refresh_token", old.rt}, {"device_id", deviceId()}};
    // Both replies are ignored: without a network the sign-out still holds on this device.
    api(options_.baseUrl, "POST", "/api/auth/refresh", body);
    api(options_.baseUrl, "POST", "/api/auth/refresh", body);
  }
  if (!kept) return {false, "Signed out here, but the system keyring could not be updated: " + unsavedError_};
  return {true, "Signed out"};
}

AccountResult Account::deleteAccount(const std::string& raw) {
  std::string confirm = trim(raw);
  // The match is exact apart from surrounding blanks: "delete" is refused.
  if (confirm != "DELETE" && confirm != "I confirm account deletion")
    return {false, "Type \"DELETE\" to confirm account deletion"};
  Authed a = authed("POST", "/api/account/delete", Json{{"confirm", confirm}});
  if (a.noSession) return {false, "Sign in first to delete the account."};
  if (!a.reply) return {false, "Deletion failed. Please check your connection."};
  // The local session goes only once the service confirms with a success status and `ok` true;
  // otherwise the user stays signed in and can try again.
  if (a.reply->ok && a.reply->j.value("ok", Json(false)) == Json(true)) {
    writeSession(Session{});
    return {true, "Account deleted"};
  }
  std::string err = errText(*a.reply);
  return {false, err.empty() ? "Deletion failed. Please check your connection." : err};
}

} // namespace pf::cloud
