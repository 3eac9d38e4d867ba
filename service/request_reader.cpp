/*
 * Turns request bodies and query texts into typed values and refuses bad input with an ApiError of
 * status 400. A body goes through readJsonObject first; the field readers then look members up in
 * the resulting object, and the readers of whole requests are built on them. A missing member and
 * an explicit null count as the same thing, while a value of the wrong type is refused even where
 * the member is optional. No state is kept between calls.
 */
#include "request_reader.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace pf::service {
namespace {

// Deeper documents are refused before parsing: nothing the client sends nests this far, and the library
// walks nested values recursively when it writes them.
constexpr int MAX_DEPTH = 64;
constexpr std::int64_t MAX_SAFE_WHOLE = 9007199254740991; // 2^53 - 1, what the page's numbers hold exactly

// Counts open brackets in the raw text, skipping those inside strings. A backslash makes the next
// character inert, so an escaped quote does not end a string. Depth 64 passes and the 65th open
// bracket is refused. Mismatched brackets are left for the parser to refuse.
bool tooDeep(std::string_view text) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (char ch : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (ch == '\\')
        escaped = true;
      else if (ch == '"')
        inString = false;
    } else if (ch == '"') {
      inString = true;
    } else if (ch == '[' || ch == '{') {
      if (++depth > MAX_DEPTH) return true;
    } else if (ch == ']' || ch == '}') {
      --depth;
    }
  }
  return false;
}

ApiError badField(const std::string& key, const char* what) {
  return ApiError(400, "The field " + key + " must be " + what + ".");
}

// The bytes are taken as unsigned so that UTF-8 text passes: as signed chars, bytes from 0x80 up
// would be negative and count as below 0x20.
bool hasControlCharacter(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

// Accepts a number by its value, not its spelling: 3 and 3.0 both give 3, while 3.5, -1 and the
// text "3" give nullopt. Unsigned is tested first because the library's integer test is true for
// unsigned values as well.
std::optional<std::int64_t> wholeOf(const Json& v) {
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(MAX_SAFE_WHOLE)) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (v.is_number_integer()) {
    auto i = v.get<std::int64_t>();
    if (i < 0) return std::nullopt;
    return i;
  }
  if (v.is_number_float()) {
    double d = v.get<double>();
    // The range is checked before the cast, since converting a double that does not fit the
    // integer type is undefined.
    if (!std::isfinite(d) || d < 0 || d > static_cast<double>(MAX_SAFE_WHOLE) || std::floor(d) != d)
      return std::nullopt;
    return static_cast<std::int64_t>(d);
  }
  return std::nullopt;
}

// The largest accepted value has 16 digits, so longer texts are refused even when they only carry
// leading zeros. from_chars skips no blanks and stops at the first non-digit; comparing `end` with
// the text's end is what refuses "12a".
std::optional<std::int64_t> wholeOfText(std::string_view t) {
  if (t.empty() || t.size() > 16) return std::nullopt;
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || end != t.data() + t.size() || v < 0 || v > MAX_SAFE_WHOLE) return std::nullopt;
  return v;
}

} // namespace

Json readJsonObject(std::string_view body) {
  if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) return Json::object();
  if (tooDeep(body)) throw ApiError(400, "The request body is nested too deeply.");
  // The last argument turns exceptions off: a syntax error comes back as a discarded value, which
  // the next line turns into a 400.
  Json j = Json::parse(body.begin(), body.end(), nullptr, false);
  if (j.is_discarded()) throw ApiError(400, "The request body is not valid JSON.");
  if (!j.is_object()) throw ApiError(400, "The request body must be a JSON object.");
  return j;
}

// The length is measured in bytes, so a letter that takes two bytes in UTF-8 counts twice. Empty
// text passes; a caller that needs content checks for it, as readPush does for the id.
std::string requireText(const Json& o, const char* key, std::size_t maxLength) {
  auto it = o.find(key);
  if (it == o.end() || it->is_null())
    throw ApiError(400, std::string("The request is missing the field ") + key + ".");
  if (!it->is_string()) throw badField(key, "text");
  const auto& s = it->get_ref<const std::string&>();
  if (s.size() > maxLength)
    throw ApiError(400, std::string("The field ") + key + " is longer than " + std::to_string(maxLength) +
                            " characters.");
  return s;
}

// A missing member and a present but empty text look the same to the caller. Type and length are
// left to requireText.
std::string optionalText(const Json& o, const char* key, std::size_t maxLength) {
  auto it = o.find(key);
  if (it == o.end() || it->is_null()) return {};
  return requireText(o, key, maxLength);
}

// nullopt means only that the member is absent or null; a present value that is not acceptable
// throws.
std::optional<std::int64_t> optionalWhole(const Json& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end() || it->is_null()) return std::nullopt;
  auto v = wholeOf(*it);
  if (!v) throw badField(key, "a whole number of 0 or more");
  return v;
}

// Nothing is converted: 0, 1 and "true" are refused, not read as flags.
bool optionalFlag(const Json& o, const char* key, bool otherwise) {
  auto it = o.find(key);
  if (it == o.end() || it->is_null()) return otherwise;
  if (!it->is_boolean()) throw badField(key, "true or false");
  return it->get<bool>();
}

// Splits at the first @, so a second one lands in the domain and fails its character check. The
// domain splits at its last dot: "mail.example.org" gives the host "mail.example" and the top
// "org", which must be 2 to 24 letters.
bool isEmailAddress(std::string_view s) {
  auto at = s.find('@');
  if (at == std::string_view::npos || at == 0 || s.size() > 254) return false;
  auto local = s.substr(0, at), domain = s.substr(at + 1);
  auto localChar = [](unsigned char c) {
    return std::isalnum(c) || std::string_view("._%+-").find(static_cast<char>(c)) != std::string_view::npos;
  };
  if (!std::all_of(local.begin(), local.end(), localChar)) return false;
  auto dot = domain.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  auto host = domain.substr(0, dot), top = domain.substr(dot + 1);
  if (!std::all_of(host.begin(), host.end(),
                   [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '-'; }))
    return false;
  return top.size() >= 2 && top.size() <= 24 &&
         std::all_of(top.begin(), top.end(), [](unsigned char c) { return std::isalpha(c); });
}

std::string readAccountEmail(const Json& o) {
  std::string s = optionalText(o, "email", 320);
  // The fallback is chosen before trimming, so an `email` of blanks alone does not lead to `phone`
  // and is refused below.
  if (s.empty()) s = optionalText(o, "phone", 320);
  auto first = s.find_first_not_of(" \t\r\n"), last = s.find_last_not_of(" \t\r\n");
  s = first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (!isEmailAddress(s)) throw ApiError(400, "Please enter a valid email address");
  return s;
}

// All or nothing: the first bad change throws and no part of the push is returned. The count is
// checked before the loop, so an overlong list costs no work per change.
PushRequest readPush(const Json& body) {
  PushRequest out;
  out.deviceId = requireText(body, "device_id", 200);
  auto it = body.find("changes");
  if (it == body.end() || it->is_null()) throw ApiError(400, "The request is missing the field changes.");
  if (!it->is_array()) throw badField("changes", "a list");
  if (it->size() > MAX_PUSH_CHANGES)
    throw ApiError(400, "A push carries at most " + std::to_string(MAX_PUSH_CHANGES) + " changes.");
  std::size_t n = 0;
  for (const Json& c : *it) {
    ++n;
    const std::string where = "Change " + std::to_string(n) + ": ";
    try {
      if (!c.is_object()) throw ApiError(400, "a change must be a JSON object.");
      SyncChange ch;
      ch.id = requireText(c, "id", 200);
      if (ch.id.empty() || hasControlCharacter(ch.id))
        throw ApiError(400, "the id must be a non-empty text without control characters.");
      ch.kind = requireText(c, "kind", 20);
      if (ch.kind != "record" && ch.kind != "template")
        throw ApiError(400, "the kind must be record or template.");
      ch.baseRev = optionalWhole(c, "base_rev").value_or(0);
      ch.deleted = optionalFlag(c, "deleted", false);
      auto p = c.find("payload");
      // A deletion's payload is ignored whatever it holds, and ch.payload stays empty.
      if (!ch.deleted) {
        if (p == c.end() || !p->is_object())
          throw ApiError(400, "the payload must be a JSON object unless the change is a deletion.");
        // Written out again from the parsed value, so what is kept is well-formed JSON whatever
        // spacing the client used. Service::pull relies on this when it puts stored payloads into
        // its answer unparsed.
        ch.payload = p->dump();
      }
      out.changes.push_back(std::move(ch));
    } catch (const ApiError& e) {
      // Puts the change's position, counted from 1, before the sentence and lowers its first
      // letter: "The field id must be text." in the second change becomes "Change 2: the field id
      // must be text."
      std::string msg = e.what();
      if (!msg.empty() && msg.rfind("The ", 0) == 0) msg[0] = 't';
      if (!msg.empty() && msg.rfind("A ", 0) == 0) msg[0] = 'a';
      throw ApiError(400, where + msg);
    }
  }
  return out;
}

PullQuery readPull(const std::optional<std::string>& cursor, const std::optional<std::string>& limit) {
  PullQuery q;
  if (cursor) {
    auto v = wholeOfText(*cursor);
    if (!v) throw ApiError(400, "The cursor must be a whole number of 0 or more.");
    q.cursor = *v;
  }
  if (limit) {
    auto v = wholeOfText(*limit);
    if (!v || *v < 1) throw ApiError(400, "The limit must be a whole number of 1 or more.");
    // A limit that is too large is lowered, not refused: 1000 becomes 200. Taking the minimum
    // before the cast also keeps the value within int.
    q.limit = static_cast<int>(std::min<std::int64_t>(*v, 200));
  }
  return q;
}

// An empty list is accepted and gives an empty result; repeated ids are kept, in the order sent.
std::vector<std::int64_t> readNoticeIds(const Json& body) {
  auto it = body.find("ids");
  if (it == body.end() || it->is_null()) throw ApiError(400, "The request is missing the field ids.");
  if (!it->is_array()) throw badField("ids", "a list");
  if (it->size() > 200) throw ApiError(400, "A read report names at most 200 notices.");
  std::vector<std::int64_t> ids;
  for (const Json& v : *it) {
    auto id = wholeOf(v);
    if (!id || *id == 0) throw ApiError(400, "The field ids must list notice ids (whole numbers above 0).");
    ids.push_back(*id);
  }
  return ids;
}

} // namespace pf::service
