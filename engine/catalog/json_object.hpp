#pragma once
// Objects of the result's JSON forms, built member by member.
#include "base/json.hpp"

#include <cstddef>

namespace pf {

// An empty object with room for n members. An ordered object keeps its members in one list, and a list that
// grows copies every member already in it (a key cannot be moved), arrays and all: an object that is built
// member by member makes its room first.
inline Json jsonObjectFor(std::size_t n) {
  Json j = Json::object();
  j.get_ref<Json::object_t&>().reserve(n);
  return j;
}

} // namespace pf
