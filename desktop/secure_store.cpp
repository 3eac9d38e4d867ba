#include "desktop/secure_store.hpp"

#include "base/error.hpp"
#include "desktop/gobject_handles.hpp"
#include "desktop/host_rules.hpp"

#include <libsecret/secret.h>

#include <iostream>

namespace pf::desktop {

namespace {

const SecretSchema* schema() {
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
  ErrorPtr owned(error);
  int code = error ? error->code : -1;
  // The page shows the short form; the service's own words go to the log for whoever looks into it.
  std::cerr << "warning: " << failure << ": " << (error ? error->message : "no error reported") << "\n";
  throw pf::UserError(std::string(failure) + " (" + std::to_string(code) + ")");
}

void checkKey(const std::string& key) {
  if (!validSecureKey(key)) throw pf::UserError("Invalid secure storage key name");
}

} // namespace

std::optional<std::string> secretLookup(const std::string& target, const char* failure) {
  GError* error = nullptr;
  SecretValue* raw = secret_password_lookup_binary_sync(schema(), nullptr, &error, "target", target.c_str(),
                                                        "user", SECURE_USER, nullptr);
  if (error) fail(failure, error);
  if (!raw) return std::nullopt;
  std::unique_ptr<SecretValue, decltype(&secret_value_unref)> value(raw, secret_value_unref);
  gsize size = 0;
  const gchar* data = secret_value_get(value.get(), &size);
  if (size == 0) return std::string();
  if (!data) throw pf::UserError("Secret Service returned an empty content pointer");
  if (!g_utf8_validate(data, static_cast<gssize>(size), nullptr))
    throw pf::UserError("Secure storage content is not UTF-8");
  return std::string(data, size);
}

void secretStore(const std::string& target, const std::string& label, const std::string& value,
                 const char* failure) {
  GError* error = nullptr;
  std::unique_ptr<SecretValue, decltype(&secret_value_unref)> secret(
      secret_value_new(value.data(), static_cast<gssize>(value.size()), "text/plain"), secret_value_unref);
  gboolean ok = secret_password_store_binary_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                  secret.get(), nullptr, &error, "target", target.c_str(),
                                                  "user", SECURE_USER, nullptr);
  if (!ok || error) fail(failure, error);
}

void secretClear(const std::string& target, const char* failure) {
  GError* error = nullptr;
  // FALSE without an error is "nothing matched", which deleting treats as done.
  secret_password_clear_sync(schema(), nullptr, &error, "target", target.c_str(), "user", SECURE_USER,
                             nullptr);
  if (error) fail(failure, error);
}

std::optional<std::string> secureGet(const std::string& key) {
  checkKey(key);
  return secretLookup(SECURE_TARGET_PREFIX + key, "Failed to read Secret Service secure storage");
}

void secureSet(const std::string& key, const std::string& value) {
  checkKey(key);
  if (value.size() > SECURE_VALUE_MAX) throw pf::UserError("Secure storage value is too long");
  secretStore(SECURE_TARGET_PREFIX + key, "Plyforge OS: " + key, value,
              "Failed to write Secret Service secure storage");
}

void secureDelete(const std::string& key) {
  checkKey(key);
  secretClear(SECURE_TARGET_PREFIX + key, "Failed to delete Secret Service secure storage");
}

} // namespace pf::desktop
