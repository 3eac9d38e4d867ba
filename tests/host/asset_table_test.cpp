/*
 * Checks the built-in web files and the functions that serve them. A request target is reduced to
 * a path, the path is looked up in the sorted table, and an unknown one gets the start page with a
 * warning. The last tests cover the content security policy, where the text of each inline script
 * is hashed and the hashes are listed as allowed script sources. Only the table test reads the
 * real built-in files; the others use literal input.
 */
#include "host/asset_table.hpp"
#include "host/tools/inline_scripts.hpp"

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <regex>

using namespace pf::assets;

TEST(AssetTable, RequestPathDropsQueryAndFragmentAndDecodes) {
  // The target is cut at the first ? or #, then decoded. Malformed or truncated escapes stay as
  // they are, and an empty path becomes "/".
  struct Case {
    const char* target;
    const char* path;
  };
  const Case cases[] = {
      {"/", "/"},
      {"/index.html?token=abc", "/index.html"},
      {"/js/invoke.js#top", "/js/invoke.js"},
      {"/js/a%20b.js?x=%2F", "/js/a b.js"},
      {"/js/bad%zz.js", "/js/bad%zz.js"},
      {"/js/end%2", "/js/end%2"},
      {"", "/"},
      {"?token=1", "/"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(requestPath(c.target), c.path) << c.target;
}

TEST(AssetTable, ContentTypeFollowsTheExtension) {
  struct Case {
    const char* path;
    const char* type;
  };
  // The extension is matched without regard to case. A dot in a directory name does not count, so
  // "/dir.v2/file" has no extension and gets the general binary type.
  const Case cases[] = {
      {"/index.html", "text/html; charset=utf-8"},  {"/js/nav_shell.js", "text/javascript; charset=utf-8"},
      {"/css/app.CSS", "text/css; charset=utf-8"},  {"/data/x.json", "application/json"},
      {"/img/logo.svg", "image/svg+xml"},           {"/THIRD_PARTY_NOTICES.txt", "text/plain; charset=utf-8"},
      {"/font.woff2", "application/octet-stream"},  {"/noext", "application/octet-stream"},
      {"/dir.v2/file", "application/octet-stream"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(contentTypeFor(c.path), c.type) << c.path;
}

TEST(AssetTable, BuiltInTableServesEveryFileAndFallsBackToTheStartPage) {
  auto table = builtInAssets();
  ASSERT_NE(findAsset(table, "/index.html"), nullptr);
  ASSERT_NE(findAsset(table, "/js/invoke.js"), nullptr);
  ASSERT_NE(findAsset(table, "/js/desktop_bridge.js"), nullptr);
  ASSERT_NE(findAsset(table, "/THIRD_PARTY_NOTICES.txt"), nullptr);
  // The comparison is strict, so it also rules out two entries with the same path.
  for (size_t i = 1; i < table.size(); ++i)
    EXPECT_LT(table[i - 1].path, table[i].path) << "the table is sorted for lookup";

  std::string stamp = unpack(*findAsset(table, "/source.sha256"));
  EXPECT_TRUE(std::regex_match(stamp, std::regex("[0-9a-f]{64}\n"))) << stamp;
  std::string notices = unpack(*findAsset(table, "/THIRD_PARTY_NOTICES.txt"));
  for (const char* lib : {"Brotli", "OpenSSL", "nlohmann/json", "cpp-httplib"})
    EXPECT_NE(notices.find(lib), std::string::npos) << lib;

  // The start-up module carries a content hash in its name, and the page refers to that name.
  std::string startup;
  // The whole path has to match; if several entries did, the last one would be used.
  for (const auto& e : table)
    if (std::regex_match(std::string(e.path), std::regex("/assets/startup-[0-9a-f]{12}\\.js")))
      startup = e.path;
  ASSERT_FALSE(startup.empty());
  std::string page = unpack(*findAsset(table, "/index.html"));
  EXPECT_NE(page.find("src=\"" + startup + "\""), std::string::npos);

  std::vector<std::string> warned;
  // Collects the paths passed to the callback. Three requests follow and only one may warn, so the
  // final comparison also shows that a found file and "/" stay silent.
  auto warn = [&](const std::string& p) { warned.push_back(p); };
  ServedAsset js = serveAsset(table, "/js/desktop_bridge.js?v=2", warn);
  EXPECT_EQ(js.contentType, "text/javascript; charset=utf-8");
  EXPECT_FALSE(js.fallback);
  ServedAsset root = serveAsset(table, "/", warn);
  EXPECT_EQ(root.path, "/index.html");
  EXPECT_FALSE(root.fallback);
  ServedAsset missing = serveAsset(table, "/js/missing.js?token=s3cret#frag", warn);
  EXPECT_EQ(missing.path, "/index.html");
  EXPECT_TRUE(missing.fallback);
  // A fallback carries the same body as the start page, so only the fallback flag tells the two
  // apart.
  EXPECT_EQ(missing.body, page);
  EXPECT_EQ(warned, std::vector<std::string>{"/js/missing.js"})
      << "the warning names the path, never the query";
}

TEST(AssetTable, InlineScriptsAndTheirHashSources) {
  const std::string html = "<html><head><SCRIPT>a=1</SCRIPT><script src=\"/x.js\"></script>"
                           "<script type=\"module\">b()</script><scripts>no</scripts>"
                           "<script data-src=\"y\">c</script><noscript>d</noscript></head></html>";
  // Tag names match in any case but must be exactly "script", so <scripts> and <noscript> are
  // skipped. A src attribute excludes a script, while data-src does not.
  auto scripts = inlineScripts(html);
  EXPECT_EQ(scripts, (std::vector<std::string>{"a=1", "b()", "c"}));

  unsigned char digest[32];
  unsigned len = 0;
  EVP_Digest("a=1", 3, digest, &len, EVP_sha256(), nullptr);
  // Base64 turns 32 bytes into 44 characters plus a terminating zero, which fits in 64. The
  // returned count leaves out the zero, so it can be used directly as the string length.
  unsigned char b64[64];
  int n = EVP_EncodeBlock(b64, digest, 32);
  EXPECT_EQ(cspHashSource("a=1"), "'sha256-" + std::string(reinterpret_cast<char*>(b64), n) + "'");
  EXPECT_NE(cspHashSource("a=1"), cspHashSource("a=2"));
}

TEST(AssetTable, PolicyListsOnlyItsOwnSources) {
  std::vector<std::string> hashes{"'sha256-AAA='", "'sha256-BBB='"};
  // Without extra sources everything falls back to 'self'. Inline scripts are allowed only through
  // their hashes, while inline styles are allowed in general.
  EXPECT_EQ(contentSecurityPolicy({}, hashes),
            "default-src 'self'; connect-src 'self'; img-src 'self' blob: data:; "
            "script-src 'self' 'sha256-AAA=' 'sha256-BBB='; style-src 'self' 'unsafe-inline'");
  // A given connect source replaces 'self', whereas the default and image sources are added after
  // it.
  CspSources desk{{"plyforge:"}, {"plyforge://plyforge.localhost"}, {"plyforge://plyforge.localhost"}};
  EXPECT_EQ(contentSecurityPolicy(desk, {}),
            "default-src 'self' plyforge:; connect-src plyforge://plyforge.localhost; "
            "img-src 'self' plyforge://plyforge.localhost blob: data:; script-src 'self'; "
            "style-src 'self' 'unsafe-inline'");
}
