#pragma once
#include <string>

namespace pf::store {

// A version-4 UUID from the system's cryptographic random source, as 8-4-4-4-12 lowercase hex digits.
// Throws StoreError when the random source fails (an id is never made from weak randomness).
std::string randomUuid();

} // namespace pf::store
