#pragma once
// Text building blocks of every drawing: numbers rounded to 3 decimals, XML escaping, text extents.
#include <string>
#include <string_view>

namespace pf::drawing {

// round(v × 1000) / 1000, the one number form written into drawing SVG.
double N(double v);
// Appends N(v) in its shortest fixed-point form ("12.5", "-3", never "1e+06"); non-finite values write 0.
void appendNum(std::string& s, double v);
std::string num(double v);
// Appends v in its shortest round-trip form, for factors that 3 decimals would distort (a unit scale of
// 1/25.4 written as 0.039 would shrink a drawing by almost 1%).
void appendExact(std::string& s, double v);
// Escapes &, <, >, " and ' so that any text is safe inside element content and attribute values.
void appendEscaped(std::string& s, std::string_view text);
std::string xmlEscape(std::string_view text);
// Width of a text in units of its font size: 1 for each character above U+00FF, 0.6 for the others.
double textEm(std::string_view utf8);

} // namespace pf::drawing
