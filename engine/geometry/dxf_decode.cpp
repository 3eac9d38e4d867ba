#include "base/error.hpp"
#include "geometry/dxf_reader.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <iconv.h>
#include <memory>

namespace pf::geo {

namespace {

// Only the start of a file is searched for the code page: the header comes first in every real file.
constexpr std::size_t CODEPAGE_SCAN_BYTES = 65536;

bool onlyBlanksAround(std::string_view line, char c) {
  std::size_t b = 0, e = line.size();
  while (b < e && (line[b] == ' ' || line[b] == '\t'))
    ++b;
  while (e > b && (line[e - 1] == ' ' || line[e - 1] == '\t'))
    --e;
  return e - b == 1 && line[b] == c;
}

bool isCodePageName(std::string_view line) {
  static constexpr std::string_view NAME = "$DWGCODEPAGE";
  if (line.size() < NAME.size()) return false;
  for (std::size_t i = 0; i < NAME.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(line[i])) != NAME[i]) return false;
  return std::all_of(line.begin() + NAME.size(), line.end(), [](char c) { return c == ' ' || c == '\t'; });
}

std::string trimUpper(std::string_view v) {
  auto isWs = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\n'; };
  while (!v.empty() && isWs(v.front()))
    v.remove_prefix(1);
  while (!v.empty() && isWs(v.back()))
    v.remove_suffix(1);
  std::string out(v);
  for (auto& c : out)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The declared code page (trimmed, upper-cased), or empty when none is declared.
std::string declaredCodePage(std::string_view bytes) {
  std::string head(bytes.substr(0, CODEPAGE_SCAN_BYTES));
  std::erase(head, '\r');
  std::vector<std::string_view> lines;
  std::string_view rest = head;
  while (true) {
    const auto nl = rest.find('\n');
    lines.push_back(rest.substr(0, nl));
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  for (std::size_t i = 0; i + 3 < lines.size(); ++i) {
    if (onlyBlanksAround(lines[i], '9') && isCodePageName(lines[i + 1]) &&
        onlyBlanksAround(lines[i + 2], '3') && !lines[i + 3].empty())
      return trimUpper(lines[i + 3]);
  }
  return "";
}

struct IconvCloser {
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

} // namespace

std::string dxfEncodingFor(const std::string& cp) {
  // The ANSI_ values are Windows code pages, so the Windows forms of the East Asian encodings are used
  // (they are supersets of the plain standards that Windows programs write under these numbers).
  if (cp.empty() || cp == "ANSI_65001" || cp == "UTF8" || cp == "UTF-8") return "UTF-8";
  if (cp == "ANSI_936") return "CP936";
  if (cp == "ANSI_932") return "CP932";
  if (cp == "ANSI_949") return "CP949";
  if (cp == "ANSI_950") return "CP950";
  if (cp.size() == 9 && cp.starts_with("ANSI_125") && cp[8] >= '0' && cp[8] <= '8')
    return std::string("WINDOWS-125") + cp[8];
  return "";
}

std::string decodeDxfBytes(std::string_view bytes) {
  const std::string cp = declaredCodePage(bytes);
  const std::string encoding = dxfEncodingFor(cp);
  if (encoding.empty())
    throw UserError("Unsupported DXF text encoding " + cp + "; save as UTF-8 or a supported ANSI encoding");
  const std::string mismatch = "DXF text encoding does not match " +
                               (cp.empty() ? std::string("UTF-8") : cp) +
                               " ; check the source and export again";

  iconv_t raw = iconv_open("UTF-8", encoding.c_str());
  if (raw == reinterpret_cast<iconv_t>(-1))
    throw UserError("Unsupported DXF text encoding " + cp + "; save as UTF-8 or a supported ANSI encoding");
  // iconv_t is an opaque pointer; holding it in a unique_ptr closes it on every path.
  const std::unique_ptr<void, IconvCloser> cd(raw);

  std::string out;
  // Every listed encoding needs at most three UTF-8 bytes per input byte; grow only when asked to.
  out.resize(bytes.size() + bytes.size() / 2 + 64);
  char* in = const_cast<char*>(bytes.data()); // iconv's signature is not const-correct; it never writes here
  std::size_t inLeft = bytes.size();
  std::size_t used = 0;
  while (true) {
    char* outPtr = out.data() + used;
    std::size_t outLeft = out.size() - used;
    const std::size_t rc = iconv(static_cast<iconv_t>(cd.get()), &in, &inLeft, &outPtr, &outLeft);
    used = static_cast<std::size_t>(outPtr - out.data());
    if (rc != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() + std::max<std::size_t>(inLeft * 3, 64));
      continue;
    }
    throw UserError(mismatch); // EILSEQ: invalid sequence; EINVAL: a sequence cut off at the end
  }
  // The Vietnamese and Hebrew converters hold back the last letter in case a combining mark follows;
  // the final call hands it over (and needs room for it).
  while (true) {
    out.resize(std::max(out.size(), used + 16));
    char* outPtr = out.data() + used;
    std::size_t outLeft = out.size() - used;
    const std::size_t rc = iconv(static_cast<iconv_t>(cd.get()), nullptr, nullptr, &outPtr, &outLeft);
    used = static_cast<std::size_t>(outPtr - out.data());
    if (rc != static_cast<std::size_t>(-1)) break;
    if (errno != E2BIG) throw UserError(mismatch);
    out.resize(out.size() + 64);
  }
  out.resize(used);
  if (out.starts_with("\xEF\xBB\xBF")) out.erase(0, 3);
  return out;
}

std::string distinctWarnings(const std::vector<std::string>& warnings) {
  std::string out;
  std::vector<std::string_view> seen;
  for (const auto& w : warnings) {
    if (std::find(seen.begin(), seen.end(), w) != seen.end()) continue;
    seen.push_back(w);
    if (!out.empty()) out += "; ";
    out += w;
  }
  return out;
}

} // namespace pf::geo
