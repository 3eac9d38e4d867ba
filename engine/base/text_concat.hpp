#pragma once
// One text from several parts, made with a single allocation: a result's rows and tips are built from many
// short pieces, and a chain of `+` would grow the text again at every step.
#include <initializer_list>
#include <string>
#include <string_view>

namespace pf {

std::string concat(std::initializer_list<std::string_view> parts);

} // namespace pf
