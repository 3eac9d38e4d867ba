/*
 * Returns the maker's website text, fixed at build time by a required macro.
 */
#include "documents/maker_website.hpp"

#ifndef PLYFORGE_MAKER_WEBSITE
#error "PLYFORGE_MAKER_WEBSITE is set by engine/documents/CMakeLists.txt"
#endif

namespace pf::documents {

std::string makerWebsite() {
  return PLYFORGE_MAKER_WEBSITE;
}

} // namespace pf::documents
