/*
 * Joins text parts, summing their lengths first so that one reserve covers every append.
 */
#include "base/text_concat.hpp"

namespace pf {

std::string concat(std::initializer_list<std::string_view> parts) {
  size_t size = 0;
  for (const std::string_view p : parts)
    size += p.size();
  std::string out;
  out.reserve(size);
  for (const std::string_view p : parts)
    out.append(p);
  return out;
}

} // namespace pf
