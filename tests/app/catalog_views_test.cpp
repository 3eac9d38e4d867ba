// The catalog's listings: the command line's JSON form and the page's two views list the same categories
// and types in the same order, each view with exactly the members its page reads.
#include "app/app.hpp"
#include "app/command_table.hpp"
#include "app/engine_commands.hpp"
#include "app_fixture.hpp"
#include "catalog/catalog_listing.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace pf::app {
namespace {

std::vector<std::string> keysOf(const Json& cats, const char* listName) {
  std::vector<std::string> keys;
  for (const auto& c : cats) {
    keys.push_back("cat:" + c.at("key").get<std::string>());
    for (const auto& t : c.at(listName))
      keys.push_back(t.at("key").get<std::string>());
  }
  return keys;
}

std::set<std::string> membersOf(const Json& cats, const char* listName) {
  std::set<std::string> members;
  for (const auto& c : cats)
    for (const auto& t : c.at(listName))
      for (const auto& [name, value] : t.items())
        members.insert(name);
  return members;
}

TEST(CatalogViews, EveryListingShowsTheSameTypesInTheSameOrder) {
  App app(test::optionsAt(test::freshDataDir("catalog")));
  CommandTable table;
  registerEngineCommands(table, app);
  const Json listing = toJson(catalogListing());
  const Json catalog = Json::parse(table.dispatch("catalog.list", "{}").json);
  const Json library = Json::parse(table.dispatch("page.home", "{}").json).at("cats");

  const auto keys = keysOf(listing.at("categories"), "components");
  EXPECT_EQ(keys.size(), 7u + 22u);
  EXPECT_EQ(keysOf(catalog, "pages"), keys);
  EXPECT_EQ(keysOf(library, "items"), keys);
  EXPECT_EQ(membersOf(catalog, "pages"),
            (std::set<std::string>{"key", "name", "desc", "icon", "solid", "modes"}));
  EXPECT_EQ(membersOf(library, "items"), (std::set<std::string>{"key", "name", "desc", "icon", "available"}));

  std::set<std::string> available;
  for (const auto& c : listing.at("categories"))
    for (const auto& t : c.at("components"))
      if (t.at("available").get<bool>()) available.insert(t.at("key").get<std::string>());
  for (const char* tee : {"t1", "t2", "t3"})
    EXPECT_TRUE(available.count(tee)) << tee;
  // The home page marks the same fittings available as the catalogue listing.
  for (const auto& c : library)
    for (const auto& item : c.at("items"))
      EXPECT_EQ(item.at("available").get<bool>(), available.count(item.at("key").get<std::string>()) == 1)
          << item.at("key");
}

} // namespace
} // namespace pf::app
