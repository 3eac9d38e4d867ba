/*
 * Stores, reads and deletes secrets through libsecret without letting a stuck keyring block the
 * caller for good. The key commands check the key, add the prefix and pass on to the raw
 * functions, which run their blocking libsecret call through withinLimit on a separate thread.
 * Failures travel back as pf::UserError: fail throws on that thread and withinLimit rethrows in
 * the caller. Lookup, store and clear must use the same schema and the same two attributes, or an
 * entry written by one is not found by the others.
 */
#include "desktop/secure_store.hpp"

#include "base/error.hpp"
#include "desktop/gobject_handles.hpp"
#include "desktop/host_rules.hpp"

#include <libsecret/secret.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

namespace pf::desktop {

namespace {

const SecretSchema* schema() {
  // Built once, even when several worker threads arrive together, and kept for the life of the
  // process because libsecret is handed its address. The zeroed attributes after "user" end the
  // list.
  static const SecretSchema s = [] {
    SecretSchema out{};
    out.name = "com.plyforge.unfold.Credential";
    out.flags = SECRET_SCHEMA_NONE;
    out.attributes[0] = {"target", SECRET_SCHEMA_ATTRIBUTE_STRING};
    out.attributes[1] = {"user", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return out;
  }();
  return &s;
}

[[noreturn]] void fail(const char* failure, GError* error) {
  // Takes ownership of error and frees it as the throw unwinds, so callers must not free it.
  // Without an error the code is -1 and the message ends in "(-1)".
  ErrorPtr owned(error);
  int code = error ? error->code : -1;
  // The page shows the short form; the service's own words go to the log for whoever looks into it.
  std::cerr << "warning: " << failure << ": " << (error ? error->message : "no error reported") << "\n";
  throw pf::UserError(std::string(failure) + " (" + std::to_string(code) + ")");
}

void checkKey(const std::string& key) {
  if (!validSecureKey(key)) throw pf::UserError("Invalid secure storage key name");
}

// A keyring that is locked, missing or waiting on a prompt nobody answers must not hold its caller: each
// call runs on a thread of its own and is cancelled when it has not finished within the limit. The thread
// owns everything it touches, so a call that ends after its caller gave up harms nothing.
template <class Result> Result withinLimit(std::function<Result(GCancellable*)> call) {
  struct Shared {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    std::optional<Result> value;
    std::exception_ptr error;
    GObjectPtr<GCancellable> cancel{g_cancellable_new()};
  };
  auto shared = std::make_shared<Shared>();
  std::thread([shared, call = std::move(call)] {
    std::optional<Result> value;
    std::exception_ptr error;
    // An exception leaving a thread function would end the process, so it is stored here and
    // carried to the caller.
    try {
      value = call(shared->cancel.get());
    } catch (...) {
      error = std::current_exception();
    }
    std::lock_guard g(shared->lock);
    shared->value = std::move(value);
    shared->error = error;
    shared->done = true;
    shared->finished.notify_all();
  }).detach();
  std::unique_lock g(shared->lock);
  // The predicate covers both a spurious wake-up and a call that finished before the wait began.
  // After a timeout the late result is simply dropped when the thread lets go of shared.
  if (!shared->finished.wait_for(g, secretCallLimit(), [&] { return shared->done; })) {
    g_cancellable_cancel(shared->cancel.get());
    throw pf::UserError(SECRET_SERVICE_UNAVAILABLE);
  }
  if (shared->error) std::rethrow_exception(shared->error);
  return std::move(*shared->value);
}

} // namespace

std::chrono::milliseconds secretCallLimit() {
  if (const char* ms = std::getenv("PLYFORGE_KEYRING_LIMIT_MS"); ms && *ms) {
    char* end = nullptr;
    long v = std::strtol(ms, &end, 10);
    // "250" gives 250 ms; "250ms", "0" and "-5" fall through to the default.
    if (end && !*end && v > 0) return std::chrono::milliseconds(v);
  }
  return std::chrono::milliseconds(SECRET_CALL_LIMIT_MS);
}

// An absent entry gives nullopt, a stored empty value an empty string. The lambda copies target
// because it may outlive this call; failure is copied only as a pointer, so it must stay valid
// that long, as a string literal does.
std::optional<std::string> secretLookup(const std::string& target, const char* failure) {
  return withinLimit<std::optional<std::string>>([target, failure](GCancellable* cancel) {
    GError* error = nullptr;
    SecretValue* raw = secret_password_lookup_binary_sync(schema(), cancel, &error, "target", target.c_str(),
                                                          "user", SECURE_USER, nullptr);
    if (error) fail(failure, error);
    if (!raw) return std::optional<std::string>();
    std::unique_ptr<SecretValue, decltype(&secret_value_unref)> value(raw, secret_value_unref);
    gsize size = 0;
    const gchar* data = secret_value_get(value.get(), &size);
    // Tested before data, so an empty secret is accepted whatever pointer comes with it.
    if (size == 0) return std::optional<std::string>(std::string());
    if (!data) throw pf::UserError("Secret Service returned an empty content pointer");
    if (!g_utf8_validate(data, static_cast<gssize>(size), nullptr))
      throw pf::UserError("Secure storage content is not UTF-8");
    return std::optional<std::string>(std::string(data, size));
  });
}

void secretStore(const std::string& target, const std::string& label, const std::string& value,
                 const char* failure) {
  withinLimit<bool>([target, label, value, failure](GCancellable* cancel) {
    GError* error = nullptr;
    std::unique_ptr<SecretValue, decltype(&secret_value_unref)> secret(
        secret_value_new(value.data(), static_cast<gssize>(value.size()), "text/plain"), secret_value_unref);
    // libsecret updates an entry whose attributes match, so storing a key again replaces its
    // value.
    gboolean ok = secret_password_store_binary_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                    secret.get(), cancel, &error, "target", target.c_str(),
                                                    "user", SECURE_USER, nullptr);
    if (!ok || error) fail(failure, error);
    // withinLimit needs a value to put in its optional, so the calls without a result return a
    // bool.
    return true;
  });
}

void secretClear(const std::string& target, const char* failure) {
  withinLimit<bool>([target, failure](GCancellable* cancel) {
    GError* error = nullptr;
    // FALSE without an error is "nothing matched", which deleting treats as done.
    secret_password_clear_sync(schema(), cancel, &error, "target", target.c_str(), "user", SECURE_USER,
                               nullptr);
    if (error) fail(failure, error);
    return true;
  });
}

std::optional<std::string> secureGet(const std::string& key) {
  checkKey(key);
  return secretLookup(SECURE_TARGET_PREFIX + key, "Failed to read Secret Service secure storage");
}

void secureSet(const std::string& key, const std::string& value) {
  checkKey(key);
  // The limit counts bytes, so a UTF-8 character outside ASCII uses up two or more.
  if (value.size() > SECURE_VALUE_MAX) throw pf::UserError("Secure storage value is too long");
  secretStore(SECURE_TARGET_PREFIX + key, "Plyforge OS: " + key, value,
              "Failed to write Secret Service secure storage");
}

void secureDelete(const std::string& key) {
  checkKey(key);
  secretClear(SECURE_TARGET_PREFIX + key, "Failed to delete Secret Service secure storage");
}

} // namespace pf::desktop
