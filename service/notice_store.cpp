#include "notice_store.hpp"

#include "base/error.hpp"
#include "service.hpp"

#include <algorithm>

namespace pf::service {
namespace {

std::string trimmed(const std::string& s) {
  auto first = s.find_first_not_of(" \t\r\n"), last = s.find_last_not_of(" \t\r\n");
  return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

// The app counts characters as its page script does: UTF-16 code units.
std::size_t utf16Length(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s) {
    if ((c & 0xC0) != 0x80) ++n; // a lead byte starts a code point
    if ((c & 0xF8) == 0xF0) ++n; // four-byte sequences need a surrogate pair
  }
  return n;
}

bool isDottedVersion(const std::string& v) {
  if (v.empty() || v.size() > 32 || v.front() == '.' || v.back() == '.') return false;
  return std::all_of(v.begin(), v.end(), [](unsigned char c) { return std::isdigit(c) || c == '.'; }) &&
         v.find("..") == std::string::npos;
}

Json noticeOf(const SqlRow& r) {
  return {{"id", r.integer(0)},        {"title", r.text(1)}, {"body", r.text(2)},
          {"audience", r.text(3)},     {"level", r.text(4)}, {"pinned", r.integer(5) != 0},
          {"updated_at", r.integer(6)}};
}

} // namespace

std::int64_t addNotice(Connection& c, NoticeInput n) {
  n.title = trimmed(n.title);
  n.body = trimmed(n.body);
  if (n.title.empty() || utf16Length(n.title) > 48) throw UserError("A notice title has 1 to 48 characters.");
  if (n.body.empty() || utf16Length(n.body) > 240) throw UserError("A notice body has 1 to 240 characters.");
  static const char* const AUDIENCES[] = {"all", "trial", "member", "free"};
  if (std::none_of(std::begin(AUDIENCES), std::end(AUDIENCES),
                   [&](const char* a) { return n.audience == a; }))
    throw UserError("A notice audience is all, trial, member or free.");
  if (n.level != "important" && n.level != "normal")
    throw UserError("A notice level is important or normal.");
  auto rows = c.query(
      "INSERT INTO notices (title, body, audience, level, pinned, updated_at, retired) VALUES ($1, $2, "
      "$3, $4, $5, $6, 0) RETURNING id",
      {n.title, n.body, n.audience, n.level, std::int64_t{n.pinned ? 1 : 0}, std::int64_t{nowMillis()}});
  return rows.at(0).integer(0);
}

bool retireNotice(Connection& c, std::int64_t id) {
  return c.execute("UPDATE notices SET retired = 1, updated_at = $2 WHERE id = $1 AND retired = 0",
                   {id, std::int64_t{nowMillis()}}) == 1 ||
         !c.query("SELECT 1 FROM notices WHERE id = $1", {id}).empty();
}

Json listAllNotices(Connection& c) {
  Json out = Json::array();
  for (const auto& r :
       c.query("SELECT id, title, body, audience, level, pinned, updated_at, retired FROM notices "
               "ORDER BY id DESC")) {
    Json n = noticeOf(r);
    n["retired"] = r.integer(7) != 0;
    out.push_back(std::move(n));
  }
  return out;
}

Json activeNotices(Connection& c) {
  Json out = Json::array();
  for (const auto& r :
       c.query("SELECT id, title, body, audience, level, pinned, updated_at FROM notices WHERE retired "
               "= 0 ORDER BY pinned DESC, id DESC LIMIT 30"))
    out.push_back(noticeOf(r));
  return out;
}

void setVersion(Connection& c, const std::string& version, const std::string& min, const std::string& url) {
  if (!isDottedVersion(version)) throw UserError("A version is dotted whole numbers, such as 3.22.4.");
  if (!min.empty() && !isDottedVersion(min))
    throw UserError("The minimum version is dotted whole numbers, such as 3.22.0, or empty.");
  if (!url.empty() && url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0)
    throw UserError("The download address must begin with https:// or http://.");
  c.execute("INSERT INTO app_version (id, version, min_version, windows_url, updated_at) VALUES (1, $1, $2, "
            "$3, $4) ON "
            "CONFLICT (id) DO UPDATE SET version = excluded.version, min_version = excluded.min_version, "
            "windows_url = "
            "excluded.windows_url, updated_at = excluded.updated_at",
            {version, min, url, std::int64_t{nowMillis()}});
}

std::optional<Json> publishedVersion(Connection& c) {
  auto rows = c.query("SELECT version, min_version, windows_url FROM app_version WHERE id = 1");
  if (rows.empty()) return std::nullopt;
  Json out = {{"version", rows[0].text(0)}, {"min_version", rows[0].text(1)}};
  if (!rows[0].text(2).empty()) out["windows_url"] = rows[0].text(2);
  return out;
}

} // namespace pf::service
