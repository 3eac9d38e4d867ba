#pragma once
// Bytes as lowercase hexadecimal text, two digits per byte: digests, tokens and ids that must read the same
// everywhere they are shown or compared.
#include <string>
#include <string_view>

namespace pf {

std::string lowerHex(std::string_view bytes);

} // namespace pf
