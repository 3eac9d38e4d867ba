#pragma once
// Check-off keys of result rows. The revision hashes everything that shapes the result, so any change of
// unit, fabrication mode, configuration or input starts with no rows checked, and changing a value back
// brings the old marks back.
#include "catalog/calc_input.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace pf {

// The JSON text hashed: [unit index, fabrication mode, mode id or null, [[field id, raw text], …]],
// exactly as a standard JSON serializer writes that array.
std::string revisionText(std::string_view key, const CalcInput& in);
// 32-bit FNV-1a over the UTF-16 code units of UTF-8 text.
std::uint32_t fnv1aUtf16(std::string_view utf8);
// The hash of revisionText in base 36.
std::string doneRevision(std::string_view key, const CalcInput& in);
// key ":" revision ":" row, where row is "k" or "l" followed by the row index.
std::string doneKey(std::string_view key, const CalcInput& in, std::string_view row);

// Most check-off marks kept; beyond it the map keeps only the current page's marks.
inline constexpr size_t DONE_MAX = 600;

// The check-off map after toggling one row's mark (the key from doneKey). When it then holds more than
// DONE_MAX marks, only those of the current page (keys starting with pagePrefix, i.e. key ":" revision ":")
// are kept.
std::map<std::string, bool> toggleDone(std::map<std::string, bool> done, const std::string& rowKey,
                                       const std::string& pagePrefix);

} // namespace pf
