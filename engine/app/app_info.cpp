/*
 * Hands out the cloud address that the build compiles in as a macro.
 */
#include "app/app_info.hpp"

#ifndef PLYFORGE_CLOUD_BASE_URL
#error "PLYFORGE_CLOUD_BASE_URL is set by engine/app/CMakeLists.txt"
#endif

namespace pf::app {

std::string_view cloudBaseUrl() {
  return PLYFORGE_CLOUD_BASE_URL;
}

} // namespace pf::app
