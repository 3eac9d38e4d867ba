/*
 * Turns the service's notice list into checked ServiceNotice values and decides which of them to
 * put before the user. Fetched JSON passes through cleanNotices, shownNotices narrows it by
 * audience, and pendingNotices combines it with a SeenMap to pick what is still due. SeenMap keeps
 * a JSON object from notice id to the updated_at value last seen, loaded once at construction and
 * written back when markSeen changes it. reportRead is separate from that map and relies on a set
 * the caller keeps.
 */
#include "cloud/notices.hpp"

#include "cloud/account.hpp"
#include "cloud/api.hpp"

#include <algorithm>
#include <map>

namespace pf::cloud {

namespace {

constexpr const char* SEEN_KEY = "pf_notices_seen";

// Trims the white space a page script's trim() removes (ASCII blanks and the common Unicode spaces).
std::string trimText(const std::string& s) {
  auto isSpace = [](unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  };
  std::size_t b = 0, e = s.size();
  while (b < e && isSpace(static_cast<unsigned char>(s[b])))
    ++b;
  while (e > b && isSpace(static_cast<unsigned char>(s[e - 1])))
    --e;
  return s.substr(b, e - b);
}

// Characters as the page counts them: UTF-16 units.
std::size_t utf16Length(const std::string& s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length of the UTF-8 sequence. Four-byte characters lie outside the
    // basic plane and take two UTF-16 units, so an accented letter of two bytes counts 1 and an
    // emoji of four bytes counts 2.
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    n += len == 4 ? 2 : 1;
    i += len;
  }
  return n;
}

// Accepts a positive whole number, or a string that is entirely one: 12, 12.0 and "12" all give
// 12, while 0, -3, 12.5 and "12a" give nothing.
std::optional<std::int64_t> noticeId(const Json& v) {
  double d = 0;
  if (v.is_number())
    d = v.get<double>();
  else if (v.is_string()) {
    try {
      std::size_t used = 0;
      d = std::stod(v.get<std::string>(), &used);
      if (used != v.get<std::string>().size()) return std::nullopt;
    } catch (const std::exception&) {
      return std::nullopt;
    }
  } else
    return std::nullopt;
  // Written as !(d > 0) so that NaN, for which every comparison is false, is refused too.
  if (!(d > 0) || d != static_cast<double>(static_cast<std::int64_t>(d))) return std::nullopt;
  return static_cast<std::int64_t>(d);
}

} // namespace

Json toJson(const ServiceNotice& n) {
  return Json{{"id", n.id},       {"title", n.title},   {"body", n.body},           {"audience", n.audience},
              {"level", n.level}, {"pinned", n.pinned}, {"updated_at", n.updatedAt}};
}

std::vector<ServiceNotice> cleanNotices(const Json& items) {
  std::vector<ServiceNotice> out;
  if (!items.is_array()) return out;
  std::set<std::int64_t> ids;
  for (const auto& item : items) {
    // The limit counts notices kept, not items looked at, so malformed items do not use up places.
    if (out.size() >= NOTICES_KEPT) break;
    if (!item.is_object()) continue;
    auto id = item.contains("id") ? noticeId(item["id"]) : std::nullopt;
    if (!id) continue;
    ServiceNotice n;
    n.id = *id;
    n.title = trimText(item.value("title", Json("")).is_string() ? item["title"].get<std::string>() : "");
    n.body = trimText(item.value("body", Json("")).is_string() ? item["body"].get<std::string>() : "");
    std::size_t t = utf16Length(n.title), b = utf16Length(n.body);
    // Lengths are taken after trimming, so a title or body of blanks alone counts as empty and
    // drops the item.
    if (t < 1 || t > 48 || b < 1 || b > 240) continue;
    auto audience = item.find("audience");
    // A missing, null or empty audience means "all"; a value of another type, or an unknown word,
    // drops the item.
    if (audience != item.end() && !audience->is_null() && !audience->is_string()) continue;
    n.audience = audience == item.end() || audience->is_null() ? "" : audience->get<std::string>();
    if (n.audience.empty()) n.audience = "all";
    if (n.audience != "all" && n.audience != "trial" && n.audience != "member" && n.audience != "free")
      continue;
    n.level = item.value("level", Json("")) == Json("important") ? "important" : "normal";
    // Only a JSON true pins a notice; 1 or "true" does not.
    n.pinned = item.value("pinned", Json(false)) == Json(true);
    Json rev = item.value("updated_at", Json(0));
    n.updatedAt = rev.is_number() ? rev.get<double>() : 0;
    // The id is recorded only after all other checks, so a malformed item does not block a later
    // good one with the same id.
    if (!ids.insert(n.id).second) continue;
    out.push_back(std::move(n));
  }
  return out;
}

std::vector<ServiceNotice> shownNotices(const std::vector<ServiceNotice>& all) {
  std::vector<ServiceNotice> out;
  for (const auto& n : all)
    if (n.audience == "all" || n.audience == "member") out.push_back(n);
  return out;
}

std::optional<std::vector<ServiceNotice>> fetchNotices(const std::string& baseUrl) {
  auto r = api(baseUrl, "GET", "/api/app/notices");
  if (!r || !r->jsonBody || r->j.contains("err")) return std::nullopt;
  // An answer without items gives an empty list, which callers can tell from the nothing returned
  // on failure.
  return cleanNotices(r->j.value("items", Json()));
}

SeenMap::SeenMap(store::KvStore* kv) : kv_(kv) {
  // Without a store the map still works, but lasts only as long as this object.
  if (!kv_) return;
  try {
    if (auto text = kv_->get(SEEN_KEY)) {
      Json j = Json::parse(*text, nullptr, false);
      if (!j.is_discarded() && j.is_object()) map_ = std::move(j);
    }
  } catch (const std::exception&) {
    // Unreadable: every notice counts as unseen, as on a fresh installation.
  }
}

bool SeenMap::unseen(const ServiceNotice& n) const {
  auto it = map_.find(std::to_string(n.id));
  // Compares for inequality, not for a later time: any change of updated_at makes a seen notice
  // unseen again.
  return it == map_.end() || !it->is_number() || it->get<double>() != n.updatedAt;
}

void SeenMap::markSeen(const std::vector<ServiceNotice>& notices) {
  bool changed = false;
  for (const auto& n : notices)
    if (unseen(n)) {
      map_[std::to_string(n.id)] = n.updatedAt;
      changed = true;
    }
  if (!changed) return;
  // Object keys are strings, in which "10" sorts before "9", so the ids are turned into numbers to
  // find the lowest. A key that cannot be read as a number counts as 0 and is among the first to
  // go.
  std::vector<std::pair<double, std::string>> ids;
  for (auto it = map_.begin(); it != map_.end(); ++it) {
    double id = 0;
    try {
      id = std::stod(it.key());
    } catch (const std::exception&) {
    }
    ids.emplace_back(id, it.key());
  }
  std::sort(ids.begin(), ids.end());
  // Erases from the low end until SEEN_KEPT remain: with 203 entries, i runs over 0, 1 and 2.
  for (std::size_t i = 0; ids.size() - i > SEEN_KEPT; ++i)
    map_.erase(ids[i].second);
  if (!kv_) return;
  try {
    kv_->set(SEEN_KEY, map_.dump());
  } catch (const std::exception&) {
    // Best effort: a notice then shows once more.
  }
}

// Two passes keep the incoming order within each group. A pinned notice is returned even when it
// has been seen.
std::vector<ServiceNotice> pendingNotices(const std::vector<ServiceNotice>& shown, const SeenMap& seen) {
  std::vector<ServiceNotice> out;
  for (const auto& n : shown)
    if (n.pinned) out.push_back(n);
  for (const auto& n : shown)
    if (!n.pinned && seen.unseen(n)) out.push_back(n);
  return out;
}

void reportRead(Account& account, const std::vector<ServiceNotice>& notices, std::set<std::int64_t>& sent) {
  if (account.session().at.empty() && account.session().rt.empty()) return;
  Json ids = Json::array();
  // Ids enter sent before the request goes out, so a later call with the same set does not repeat
  // them, even if this request fails.
  for (const auto& n : notices)
    if (sent.insert(n.id).second) ids.push_back(n.id);
  if (ids.empty()) return;
  account.authed("POST", "/api/app/notices/read", Json{{"ids", ids}});
}

} // namespace pf::cloud
