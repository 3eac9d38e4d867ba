#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks): how file bytes cross the text-only
// command channel in both directions.
#include <optional>
#include <string>
#include <string_view>

namespace pf {

std::string encodeBase64(std::string_view bytes);
// The bytes, or nullopt when the text is not whole, padded standard Base64 (wrong length, a foreign
// character, padding anywhere but at the end).
std::optional<std::string> decodeBase64(std::string_view text);

} // namespace pf
