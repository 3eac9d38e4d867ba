/*
 * Answers questions about catalog pages: the page list, the lookup by key, the mode ids and the
 * category titles. The page list stores nothing; its size, elements and iterators read the
 * component registry on each call, so the references returned point into registered types.
 */
#include "catalog/pages.hpp"

#include "catalog/component_registry.hpp"

namespace pf {

const std::array<Category, 7> CATS{{{"tee", "Tees & Laterals"},
                                    {"red", "Reducers & Cones"},
                                    {"sq", "Square-to-Round"},
                                    {"elb", "Elbows & Gores"},
                                    {"head", "Heads & Domes"},
                                    {"valve", "Valve & Flange Boxes"},
                                    {"plate", "Flat & Triangle"}}};

const PageInfo& PageList::Iterator::operator*() const {
  return componentTypes()[i_]->page;
}

size_t PageList::size() const {
  return componentTypes().size();
}

const PageInfo& PageList::operator[](size_t i) const {
  return componentTypes().at(i)->page;
}

const PageInfo* pageOf(std::string_view key) {
  const ComponentType* t = componentType(key);
  return t ? &t->page : nullptr;
}

std::vector<std::string> modeIds(const PageInfo& page) {
  std::vector<std::string> ids;
  for (const auto& m : page.modes)
    ids.push_back(m.id);
  // The one empty id lets a caller loop over modes without a special case for pages that have
  // none.
  if (ids.empty()) ids.push_back("");
  return ids;
}

std::string_view categoryTitle(std::string_view cat) {
  for (const auto& c : CATS)
    if (c.key == cat) return c.title;
  // An unknown key ends here with an empty view, not an error.
  return {};
}

} // namespace pf
