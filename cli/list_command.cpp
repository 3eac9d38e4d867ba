// `plyforge list [--json]`: the categories and fittings in catalog order.
#include "catalog/catalog_listing.hpp"
#include "command_registry.hpp"

#include <iostream>

namespace pf::cli {
namespace {

int listCatalog(bool json) {
  if (json) {
    std::cout << toJson(catalogListing()).dump(2) << "\n";
    return EXIT_RESULT;
  }
  // Fittings that are not available are listed too, with a mark at the end of their line, so the
  // text covers the same listing as the JSON.
  for (const auto& c : catalogListing()) {
    std::cout << c.category->title << "\n";
    for (const auto& t : c.types) {
      const PageInfo& p = *t.page;
      std::cout << "  " << p.key << "  " << p.name << " — " << p.desc;
      if (!p.modes.empty()) {
        std::cout << " [";
        // The separator goes before each mode except the first, giving "[a, b]"; a fitting without
        // modes gets no brackets.
        for (size_t i = 0; i < p.modes.size(); ++i)
          std::cout << (i ? ", " : "") << p.modes[i].id;
        std::cout << "]";
      }
      if (!t.available) std::cout << " (not available yet)";
      std::cout << "\n";
    }
  }
  return EXIT_RESULT;
}

const CliCommand cmd{"list", "List the fittings by category, in catalog order", [](CLI::App& sub) {
                       // The flag is written during parsing, after this setup has returned, so the
                       // bool is on the heap and the returned action shares it.
                       auto json = std::make_shared<bool>(false);
                       sub.add_flag("--json", *json, "Print the catalog as JSON");
                       return std::function<int()>([json] { return listCatalog(*json); });
                     }};
const RegisterCommand reg{cmd};

} // namespace
} // namespace pf::cli
