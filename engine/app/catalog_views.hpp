#pragma once
// The page's views of the catalog listing's JSON form (catalog/catalog_listing.hpp): the same categories
// and types, each with the members its page reads.
#include "base/json.hpp"

namespace pf::app {

// catalog.list: [{key, title, pages: [{key, name, desc, icon, solid, modes: [{id, title, subtitle}]}]}].
Json catalogListView(const Json& listing);
// The home page's library: [{key, title, items: [{key, name, desc, icon}]}].
Json libraryView(const Json& listing);

} // namespace pf::app
