/*
 * Builds the keys under which checked-off result rows are remembered, and toggles those marks.
 * doneKey joins the component key, a revision and the row; the revision comes from revisionText,
 * which writes the inputs as JSON text, then fnv1aUtf16, which hashes that text, then base36,
 * which shortens the number. Changing one byte of the text or one step of the hash gives other
 * keys, so marks already stored would no longer match.
 */
#include "catalog/done_keys.hpp"

#include "catalog/compute.hpp"

#include <cstdio>

namespace pf {
namespace {

// A JSON string as JSON.stringify writes it: only '"', '\\' and control characters are escaped; other
// characters (also non-ASCII) stay as they are.
void jsonString(std::string& out, std::string_view s) {
  out.push_back('"');
  // Read as unsigned, since a signed UTF-8 byte of 0x80 or more would be negative and fall into
  // the control character branch below.
  for (unsigned char c : s) {
    switch (c) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\b':
      out += "\\b";
      break;
    case '\f':
      out += "\\f";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\t':
      out += "\\t";
      break;
    default:
      if (c < 0x20) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", c);
        out += buf;
      } else {
        out.push_back(static_cast<char>(c));
      }
    }
  }
  out.push_back('"');
}

std::string base36(std::uint32_t v) {
  // The loop below writes no digit for 0. For 71 it writes "z" (35), then puts "1" in front: "1z".
  if (v == 0) return "0";
  std::string s;
  while (v) {
    s.insert(s.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[v % 36]);
    v /= 36;
  }
  return s;
}

} // namespace

std::string revisionText(std::string_view key, const CalcInput& in) {
  std::string out = "[" + std::to_string(unitIndex(in.unit)) + ",";
  jsonString(out, fabModeText(in.fab));
  out += ",";
  auto mode = modeOf(key, in.vals);
  if (mode)
    jsonString(out, *mode);
  else
    out += "null";
  out += ",[";
  bool first = true;
  // Without a field list the array stays empty and the text ends in ",[]]".
  if (auto fields = fieldsOf(key, in)) {
    for (const auto& f : *fields) {
      if (!first) out += ",";
      first = false;
      out += "[";
      jsonString(out, f.id);
      out += ",";
      jsonString(out, raw(in, f.id, f.def));
      out += "]";
    }
  }
  out += "]]";
  return out;
}

std::uint32_t fnv1aUtf16(std::string_view s) {
  std::uint32_t h = 2166136261u;
  auto mix = [&h](std::uint32_t unit) {
    // The whole 16-bit unit goes in at once, not byte by byte, and the product wraps modulo 2^32.
    h ^= unit;
    h *= 16777619u;
  };
  for (size_t i = 0; i < s.size();) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    // A malformed byte counts as U+FFFD and moves on by one, so the loop always ends.
    std::uint32_t cp = 0xFFFD;
    size_t len = 1;
    auto cont = [&](size_t k) {
      return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    };
    auto bits = [&](size_t k) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(s[i + k]) & 0x3F);
    };
    if (b0 < 0x80) {
      cp = b0;
    } else if ((b0 & 0xE0) == 0xC0 && cont(1)) {
      cp = ((b0 & 0x1Fu) << 6) | bits(1);
      len = 2;
    } else if ((b0 & 0xF0) == 0xE0 && cont(1) && cont(2)) {
      cp = ((b0 & 0x0Fu) << 12) | (bits(1) << 6) | bits(2);
      len = 3;
    } else if ((b0 & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
      cp = ((b0 & 0x07u) << 18) | (bits(1) << 12) | (bits(2) << 6) | bits(3);
      len = 4;
    }
    i += len;
    // Units above 16 bits become a surrogate pair: U+1F600 leaves 0xF600, which gives 0xD83D and
    // 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      mix(0xD800 + (cp >> 10));
      mix(0xDC00 + (cp & 0x3FF));
    } else {
      mix(cp);
    }
  }
  return h;
}

std::string doneRevision(std::string_view key, const CalcInput& in) {
  return base36(fnv1aUtf16(revisionText(key, in)));
}

std::string doneKey(std::string_view key, const CalcInput& in, std::string_view row) {
  return std::string(key) + ":" + doneRevision(key, in) + ":" + std::string(row);
}

std::map<std::string, bool> toggleDone(std::map<std::string, bool> done, const std::string& rowKey,
                                       const std::string& pagePrefix) {
  // A mark is the presence of its key; the stored value is not looked at.
  if (done.count(rowKey))
    done.erase(rowKey);
  else
    done[rowKey] = true;
  // The 601st mark triggers the clean-up. The current page's marks all stay, even when they alone
  // exceed the limit.
  if (done.size() > DONE_MAX) {
    for (auto it = done.begin(); it != done.end();)
      it = it->first.rfind(pagePrefix, 0) == 0 ? std::next(it) : done.erase(it);
  }
  return done;
}

} // namespace pf
