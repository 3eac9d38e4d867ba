#pragma once
// Input steps: each type's descriptor declares the fields of every mode in named groups following the
// shop's tasks; here they are packed into one or two input steps balanced by field count.
#include "catalog/component_type.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf::CVComponentFlow {

using Group = FieldGroup;
using Step = FieldGroup;

// The declared groups of a type in a mode, given the ids of its current field list (the gore elbows and
// heads take their division prefix from them); nothing when the type is not declared or its rule finds
// no prefix.
std::optional<std::vector<Group>> groups(std::string_view key, std::string_view mode,
                                         const std::vector<std::string>& fieldIds);
// The one or two input steps, or nothing.
std::optional<std::vector<Step>> steps(std::string_view key, std::string_view mode,
                                       const std::vector<std::string>& fieldIds);
// The declared component keys, in catalog order.
std::vector<std::string> keys();

// Why a type's page cannot be rendered: "<name> has no input task defined" or "<name> input steps do not
// match its field definitions"; nothing when the declared groups list every field exactly once.
std::optional<std::string> mismatch(std::string_view key, std::string_view mode,
                                    const std::vector<std::string>& fieldIds);

} // namespace pf::CVComponentFlow
