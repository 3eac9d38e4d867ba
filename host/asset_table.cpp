/*
 * Answers requests for the interface's files from a table in memory and builds the
 * Content-Security-Policy text. serveAsset reduces the target to a decoded path, looks it up by
 * binary search, falls back to the start page, and then copies the stored Brotli bytes or unpacks
 * them. The search relies on the table being sorted by path. No state is kept between calls.
 */
#include "host/asset_table.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace pf::assets {

AssetSet builtInAssetSet() {
  AssetSet set;
  set.entries = builtInAssets();
  for (auto h : builtInScriptHashes())
    set.scriptHashes.emplace_back(h);
  return set;
}

std::string requestPath(std::string_view target) {
  // Cut before decoding, so an encoded "%3F" stays in the path as a literal "?" instead of
  // starting a query.
  target = target.substr(0, target.find_first_of("?#"));
  std::string out;
  out.reserve(target.size());
  auto hexval = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (size_t i = 0; i < target.size(); ++i) {
    // A malformed or cut-off escape is copied unchanged: "/a%20b" gives "/a b", but "/a%2" stays
    // "/a%2".
    if (target[i] == '%' && i + 2 < target.size()) {
      int hi = hexval(target[i + 1]), lo = hexval(target[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += target[i];
  }
  if (out.empty() || out[0] != '/') out.insert(out.begin(), '/');
  return out;
}

std::string contentTypeFor(std::string_view path) {
  auto dot = path.rfind('.');
  auto slash = path.rfind('/');
  // A dot before the last slash belongs to a folder name, so "/v1.2/readme" has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
    return "application/octet-stream";
  std::string ext(path.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == "html") return "text/html; charset=utf-8";
  if (ext == "js" || ext == "mjs") return "text/javascript; charset=utf-8";
  if (ext == "css") return "text/css; charset=utf-8";
  if (ext == "json") return "application/json";
  if (ext == "svg") return "image/svg+xml";
  if (ext == "txt" || ext == "sha256") return "text/plain; charset=utf-8";
  return "application/octet-stream";
}

const AssetEntry* findAsset(std::span<const AssetEntry> table, std::string_view path) {
  auto it = std::lower_bound(table.begin(), table.end(), path,
                             [](const AssetEntry& e, std::string_view p) { return e.path < p; });
  // The search yields the first path not less than the wanted one, which may be a different path
  // or the end.
  if (it == table.end() || it->path != path) return nullptr;
  return &*it;
}

std::string unpack(const AssetEntry& entry) {
  std::string out(entry.size, '\0');
  // Goes in as the buffer's capacity and comes back as the bytes written, so content shorter than
  // the recorded size is also refused.
  size_t outSize = out.size();
  if (BrotliDecoderDecompress(entry.packed.size(), entry.packed.data(), &outSize,
                              reinterpret_cast<uint8_t*>(out.data())) != BROTLI_DECODER_RESULT_SUCCESS ||
      outSize != entry.size)
    throw std::runtime_error("The packed asset " + std::string(entry.path) + " is damaged.");
  return out;
}

ServedAsset serveAsset(std::span<const AssetEntry> table, std::string_view target,
                       const std::function<void(const std::string&)>& warn, AssetBody body) {
  std::string path = requestPath(target);
  // "/" skips the lookup, so the start page answers it without a warning or the fallback mark.
  const AssetEntry* e = path == "/" ? nullptr : findAsset(table, path);
  ServedAsset out;
  if (!e) {
    if (path != "/" && warn) warn(path);
    e = findAsset(table, START_PAGE);
    out.fallback = path != "/";
    if (!e) throw std::runtime_error("The asset table has no start page.");
  }
  out.path = std::string(e->path);
  out.contentType = contentTypeFor(e->path);
  if (body == AssetBody::Brotli) {
    out.body.assign(reinterpret_cast<const char*>(e->packed.data()), e->packed.size());
    out.brotli = true;
  } else {
    out.body = unpack(*e);
  }
  return out;
}

std::string contentSecurityPolicy(const CspSources& s, std::span<const std::string> scriptHashes) {
  auto join = [](std::string head, const std::vector<std::string>& more) {
    for (const auto& m : more)
      head += " " + m;
    return head;
  };
  std::string scripts = "'self'";
  for (const auto& h : scriptHashes)
    scripts += " " + h;
  std::vector<std::string> img = s.imgSrc;
  img.insert(img.end(), {"blob:", "data:"});
  // Given sources replace 'self' here, unlike in the other lists: "a:" and "b:" give "connect-src
  // a: b:". The empty check also guards front().
  std::string connect = s.connectSrc.empty()
                            ? "'self'"
                            : join(s.connectSrc.front(), {s.connectSrc.begin() + 1, s.connectSrc.end()});
  return "default-src " + join("'self'", s.defaultSrc) + "; connect-src " + connect + "; img-src " +
         join("'self'", img) + "; script-src " + scripts + "; style-src 'self' 'unsafe-inline'";
}

} // namespace pf::assets
