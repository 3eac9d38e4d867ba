// The nesting project file on arbitrary bytes, read exactly as the page imports it: a file is read whole or
// refused with one sentence, and a file that reads writes a text that reads back to the same text.
#include "base/error.hpp"
#include "nesting/nesting_layout.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const auto layout = pf::nest::NestingLayout::deserialize(text);
    const std::string written = layout.serialize();
    if (pf::nest::NestingLayout::deserialize(written).serialize() != written) __builtin_trap();
    (void)layout.utilization();
  } catch (const pf::UserError&) {
    // A refused file.
  }
  return 0;
}
