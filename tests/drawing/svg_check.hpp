#pragma once
// Reading drawing SVG back the way other programs do: libxml2 for well-formedness and attributes.
#include <string>
#include <vector>

namespace pf::test {

// True when `svg` is well-formed XML; `why` receives libxml2's message otherwise.
bool parsesAsXml(const std::string& svg, std::string* why = nullptr);
// The values of attribute `attr` of every element named `elem` (any depth), in document order.
std::vector<std::string> attrValues(const std::string& svg, const std::string& elem, const std::string& attr);
// The text content of every element named `elem`, in document order.
std::vector<std::string> elemTexts(const std::string& svg, const std::string& elem);

} // namespace pf::test
