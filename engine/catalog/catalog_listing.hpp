#pragma once
// The catalog as every listing shows it: its categories in order, each with its component types in catalog
// order and whether each can be computed in this build. The command line's `list` and the page's library
// and catalog commands are views of this one listing.
#include "base/json.hpp"
#include "catalog/pages.hpp"

#include <vector>

namespace pf {

struct ListedType {
  const PageInfo* page = nullptr;
  bool available = false; // the family is built, so its results can be computed
};

struct ListedCategory {
  const Category* category = nullptr;
  std::vector<ListedType> types;
};

std::vector<ListedCategory> catalogListing();

// Its JSON form: {"categories": [{key, title, components: [{key, name, desc, icon, solid, nestCutOnly,
// modes: [{id, title, subtitle}], available}]}]}.
Json toJson(const std::vector<ListedCategory>& listing);

} // namespace pf
