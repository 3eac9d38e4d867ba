#pragma once
// The interface's files, compiled into the program by the asset build step, and how a request for one is
// answered: by path (without query or fragment), with the content type of its extension, and with the
// Content-Security-Policy on HTML. Used by the desktop window and by `plyforge serve`; no GUI or HTTP here.
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pf::assets {

struct AssetEntry {
  std::string_view path;                 // below the interface root, with a leading "/"
  std::span<const unsigned char> packed; // Brotli-compressed content
  std::size_t size;                      // size of the content when decompressed
};

// The generated table, sorted by path, and the CSP hash sources of its inline and injected scripts.
std::span<const AssetEntry> builtInAssets();
std::span<const std::string_view> builtInScriptHashes();
// The scripts the desktop host injects into its page at document start.
std::span<const std::string_view> builtInInjectedScripts();

// A table with the hash sources that belong to it.
struct AssetSet {
  std::span<const AssetEntry> entries;
  std::vector<std::string> scriptHashes;
};
AssetSet builtInAssetSet();

struct ServedAsset {
  std::string path;        // the table path that answered
  std::string contentType; // with charset for text
  std::string body;        // the content, or its stored Brotli bytes when `brotli` is set
  bool brotli = false;     // body is Brotli-compressed, exactly as the table holds it
  bool fallback = false;   // the request did not match and the start page answered
};

// Whether the answer carries the decompressed content or the stored compressed bytes (for a client
// that accepts Brotli; the table already holds every file compressed, so nothing is squeezed per request).
enum class AssetBody { Plain, Brotli };

inline constexpr std::string_view START_PAGE = "/index.html";

// The path of a request target: the part before "?" or "#", percent-decoded. "/" stays "/".
std::string requestPath(std::string_view target);
std::string contentTypeFor(std::string_view path);
const AssetEntry* findAsset(std::span<const AssetEntry> table, std::string_view path);
// The decompressed content; throws std::runtime_error when the packed data is damaged.
std::string unpack(const AssetEntry& entry);

// Answers a request target from the table: an exact path, else the start page. `warn` hears the missing
// path (never the query, which may carry a token).
ServedAsset serveAsset(std::span<const AssetEntry> table, std::string_view target,
                       const std::function<void(const std::string&)>& warn,
                       AssetBody body = AssetBody::Plain);

struct CspSources {
  std::vector<std::string> defaultSrc; // besides 'self'
  std::vector<std::string> connectSrc; // the command channel
  std::vector<std::string> imgSrc;     // besides 'self' blob: data:
};
std::string contentSecurityPolicy(const CspSources& sources, std::span<const std::string> scriptHashes);

} // namespace pf::assets
