#pragma once
// The profile record of an elbow page in the result's JSON form ("profile"), and read back from it, so the
// strip a page shows is the strip its exports and nesting cut.
#include "base/json.hpp"
#include "kernel/elbow_profile.hpp"

namespace pf {

Json profileJson(const ProfileRecord& p);
// Throws pf::UserError for a record that is not a strip profile.
ProfileRecord profileOfJson(const Json& j);

} // namespace pf
