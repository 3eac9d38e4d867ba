#pragma once
// Inline scripts of an HTML document and their Content-Security-Policy hash sources. Shared by the build
// step that packs the asset table and by its tests.
#include <string>
#include <string_view>
#include <vector>

namespace pf::assets {

// The text of every <script> element without a src attribute, exactly as it stands between the tags.
std::vector<std::string> inlineScripts(std::string_view html);
// "'sha256-" + Base64(SHA-256(text)) + "'".
std::string cspHashSource(std::string_view scriptText);

} // namespace pf::assets
