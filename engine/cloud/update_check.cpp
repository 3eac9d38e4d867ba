/*
 * Finds out which version is published and how the running one compares with it. updCheck takes
 * the information from a recent cache, else from the service, else from a cache of any age, and
 * then derives the newer, mandatory and dismissed flags from whichever it got. The store is
 * optional: without it each call asks the service.
 */
#include "cloud/update_check.hpp"

#include "cloud/api.hpp"

#include <charconv>
#include <vector>

namespace pf::cloud {

namespace {

std::vector<long long> parts(std::string_view v) {
  std::vector<long long> out(3, 0);
  for (int i = 0; i < 3; ++i) {
    auto dot = v.find('.');
    std::string_view part = v.substr(0, dot);
    long long n = 0;
    auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
    // The whole part must be digits, so "3-beta" counts as 0, not 3.
    out[i] = ec == std::errc() && p == part.data() + part.size() ? n : 0;
    if (dot == std::string_view::npos) break;
    v = v.substr(dot + 1);
  }
  return out;
}

// Reads the cached form. Text that failed to parse is not an object, so a damaged or absent cache
// gives nothing; version is required, the other fields may be empty.
std::optional<UpdateInfo> infoFrom(const Json& j) {
  if (!j.is_object() || !j.contains("version") || !j["version"].is_string()) return std::nullopt;
  UpdateInfo u;
  u.version = j["version"].get<std::string>();
  if (u.version.empty()) return std::nullopt;
  u.min = j.value("min", Json("")).is_string() ? j.value("min", std::string()) : std::string();
  u.url = j.value("url", Json("")).is_string() ? j.value("url", std::string()) : std::string();
  return u;
}

// A null store, a missing key and a failed read all come back as empty text.
std::string kvText(store::KvStore* kv, const char* key) {
  if (!kv) return {};
  try {
    return kv->get(key).value_or("");
  } catch (const std::exception&) {
    return {};
  }
}

} // namespace

int verCmp(std::string_view a, std::string_view b) {
  auto x = parts(a), y = parts(b);
  // Parts are compared as numbers from the left, so 1.10 is above 1.9.
  for (int i = 0; i < 3; ++i)
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  return 0;
}

Json toJson(const UpdateCheck& u, std::string_view running) {
  Json j{{"current", std::string(running)}, {"known", u.info.has_value()},
         {"fromCache", u.fromCache},        {"newer", u.newer},
         {"mandatory", u.mandatory},        {"dismissed", u.dismissed}};
  if (u.info) {
    j["version"] = u.info->version;
    j["min"] = u.info->min;
    // Gives the checked link, not the raw url, and null when that link is empty.
    j["url"] = u.link.empty() ? Json(nullptr) : Json(u.link);
  }
  return j;
}

UpdateCheck updCheck(store::KvStore* kv, const std::string& baseUrl, std::int64_t nowMs,
                     std::string_view running) {
  UpdateCheck out;
  std::string at = kvText(kv, "pf_upd_at");
  std::int64_t last = 0;
  // Text that is not a number leaves last at 0, which means no usable cache time.
  std::from_chars(at.data(), at.data() + at.size(), last);
  if (last > 0 && nowMs - last < UPDATE_CHECK_EVERY_MS) {
    Json cached = Json::parse(kvText(kv, "pf_upd"), nullptr, false);
    out.info = infoFrom(cached);
    // A recent time with unreadable cached data leaves this false, so the service is asked after
    // all.
    out.fromCache = out.info.has_value();
  }
  if (!out.fromCache) {
    auto r = api(baseUrl, "GET", "/api/app/version");
    if (r && r->ok && !r->j.contains("err") && r->j.contains("version") && r->j["version"].is_string()) {
      UpdateInfo u;
      u.version = r->j["version"].get<std::string>();
      u.min = r->j.value("min_version", Json("")).is_string() ? r->j.value("min_version", std::string()) : "";
      u.url = r->j.value("windows_url", Json("")).is_string() ? r->j.value("windows_url", std::string()) : "";
      if (u.url.empty()) u.url = baseUrl + "/windows-setup.exe";
      out.info = u;
      if (kv) {
        try {
          // The data is written before the time: if this write fails, the old time stands and the
          // failed write is not taken for a fresh check.
          kv->set("pf_upd", Json{{"version", u.version}, {"min", u.min}, {"url", u.url}}.dump());
          kv->set("pf_upd_at", std::to_string(nowMs));
        } catch (const std::exception&) {
          // The check runs again next time; nothing else depends on the cache.
        }
      }
    } else {
      // Without a usable answer the cached copy serves whatever its age. Its time is not renewed,
      // so it does not pass for a new check.
      Json cached = Json::parse(kvText(kv, "pf_upd"), nullptr, false);
      out.info = infoFrom(cached);
      out.fromCache = out.info.has_value();
    }
  }
  if (!out.info) return out;
  out.newer = verCmp(out.info->version, running) > 0;
  // Running 1.2 with minimum 1.3 and published 1.4 is mandatory; if only 1.2 were published it
  // would not be, as there is nothing newer to install.
  out.mandatory = out.newer && !out.info->min.empty() && verCmp(running, out.info->min) < 0;
  // Matches the exact version text, so dismissing one version does not silence the next.
  out.dismissed = out.newer && !out.mandatory && kvText(kv, "pf_upd_skip") == out.info->version;
  if (out.info->url.rfind("https://", 0) == 0) out.link = out.info->url;
  return out;
}

} // namespace pf::cloud
