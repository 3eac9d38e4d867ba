#pragma once
// Numbers as text the way the page script of the original design prints and reads them. Stored values,
// defaults shown as text and hashed revision texts must match that form exactly, so these are not the
// C++ stream conventions.
#include <string>
#include <string_view>

namespace pf {

// The shortest text that reads back as exactly v, in the form a JavaScript program prints it:
// 1270, 0.5, 1e-7, 1.5e+21, -0, NaN and Infinity print as "1270", "0.5", "1e-7", "1.5e+21", "0", "NaN",
// "Infinity".
std::string jsNumber(double v);

// Converts text as a plain number the way JavaScript's Number(text) does: blanks around are ignored, an
// empty or blank text is 0, decimal with optional exponent, "Infinity", and 0x/0o/0b integers; anything else
// is NaN.
double jsToNumber(std::string_view text);

// The value of text already known to be a decimal number (optional sign, digits with an optional point,
// optional exponent), correctly rounded; a value beyond the double range is +-Infinity or 0.
double decimalValue(std::string_view text);

// Whitespace as JavaScript's trim() knows it (ASCII blanks, NBSP, BOM and the Unicode space separators),
// removed from both ends of UTF-8 text.
std::string jsTrim(std::string_view text);

} // namespace pf
