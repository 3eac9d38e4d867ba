#pragma once
// Small text helpers of the stored records and typed names.
#include <string>

#include "base/json.hpp"

namespace pf::app {

// A member's text, or the empty text when it is absent or not text.
std::string textOf(const Json& record, const char* key);
// The first n characters (not bytes) of a UTF-8 text: the input limits of names.
std::string firstChars(const std::string& s, std::size_t n);
// ASCII lower case (search texts).
std::string lowerCase(std::string s);

} // namespace pf::app
