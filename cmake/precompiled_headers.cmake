# Nearly every engine header brings in nlohmann/json and with it much of the standard library; parsing those
# again in each translation unit was most of a cold build. They are parsed once instead, into one
# precompiled header for the engine and the programs and one (with GoogleTest and GoogleMock) for the suites,
# and every C++ target reuses one of the two. A target added later gets its header without a line of its own.
#
# GCC only: the clang fuzz build keeps plain includes. GCC refuses a precompiled header made with other
# options; CMake passes -Winvalid-pch, so with -Werror such a mismatch fails the build rather than silently
# parsing everything again.
option(PLYFORGE_PCH "Parse the common third-party and standard headers once (precompiled headers)" ON)

set(PF_PCH_HEADERS
    <nlohmann/json.hpp>
    <algorithm>
    <array>
    <cmath>
    <cstdint>
    <cstring>
    <filesystem>
    <functional>
    <map>
    <memory>
    <optional>
    <set>
    <sstream>
    <stdexcept>
    <string>
    <string_view>
    <unordered_map>
    <utility>
    <variant>
    <vector>)

# pf_all_targets(DIR OUT): every target defined in DIR and the folders below it.
function(pf_all_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    pf_all_targets(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(pf_precompile_headers)
  if(NOT PLYFORGE_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  set(anchor ${PROJECT_SOURCE_DIR}/cmake/pch_anchor.cpp)

  # The two headers are built with the flags of the targets that reuse them: the engine's warnings, and the
  # suites' -O1 (tests/CMakeLists.txt), which GCC accepts with either header but is kept equal all the same.
  add_library(pf_pch OBJECT ${anchor})
  target_link_libraries(pf_pch PRIVATE pf_warnings)
  target_compile_options(pf_pch PRIVATE -pthread)
  target_precompile_headers(pf_pch PRIVATE ${PF_PCH_HEADERS})

  # GoogleTest's targets define GTEST_HAS_PTHREAD, which a header must be made with to be used.
  find_package(GTest REQUIRED)
  add_library(pf_pch_tests OBJECT ${anchor})
  target_link_libraries(pf_pch_tests PRIVATE GTest::gtest GTest::gmock pf_warnings)
  target_compile_options(pf_pch_tests PRIVATE -pthread)
  if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo" OR CMAKE_BUILD_TYPE STREQUAL "Release")
    target_compile_options(pf_pch_tests PRIVATE -O1)
  endif()
  target_precompile_headers(pf_pch_tests PRIVATE ${PF_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)

  # GCC 12 does not take the standard headers for system headers when they come from a precompiled header,
  # and so reports its false -Warray-bounds inside libstdc++'s string concatenation in this file.
  if(TARGET pf_kernel)
    set_source_files_properties(${PROJECT_SOURCE_DIR}/engine/kernel/triangle.cpp TARGET_DIRECTORY pf_kernel
                                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()

  pf_all_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|OBJECT_LIBRARY)$" OR target MATCHES "^pf_pch")
      continue()
    endif()
    get_target_property(pch ${target} PRECOMPILE_HEADERS)
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(pch OR reused)
      continue()
    endif()
    # A source with options of its own (a language standard, a maths flag) would be refused the header.
    get_target_property(srcs ${target} SOURCES)
    foreach(src IN LISTS srcs)
      get_source_file_property(opts ${src} TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
      if(opts)
        set_source_files_properties(${src} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
    # cairo, pango and GTK bring -pthread (and with it _REENTRANT) to whatever links them, and a header is
    # used only with the macros it was made with: every target and both headers get it.
    target_compile_options(${target} PRIVATE -pthread)
    get_target_property(dir ${target} SOURCE_DIR)
    if(dir MATCHES "^${PROJECT_SOURCE_DIR}/tests(/|$)")
      target_precompile_headers(${target} REUSE_FROM pf_pch_tests)
    else()
      target_precompile_headers(${target} REUSE_FROM pf_pch)
    endif()
  endforeach()
endfunction()
