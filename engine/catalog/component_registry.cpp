/*
 * Collects component types as their static registration objects are constructed, then answers
 * lookups by key, by catalog order and by field id. Registration checks for duplicates, takes
 * ownership of the descriptor and indexes it; a conflict ends the program with a message.
 */
#include "catalog/component_registry.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace pf {
namespace {

// The other two containers point into the descriptors held by `owned`. Each descriptor has its own
// heap allocation, so those pointers survive growth of the vector.
struct Registry {
  std::vector<std::unique_ptr<const ComponentType>> owned;
  std::vector<const ComponentType*> ordered;
  std::map<std::string, const Field*, std::less<>> fields;
};

// Filled during static initialisation (before main, on one thread) and read-only afterwards.
Registry& registry() {
  // Built on first use, so registrations from different source files work in whatever order they
  // run.
  static Registry r;
  return r;
}

[[noreturn]] void badRegistration(const std::string& why) {
  std::fprintf(stderr, "component catalog: %s\n", why.c_str());
  std::abort();
}

} // namespace

RegisterComponentType::RegisterComponentType(ComponentType type) {
  Registry& r = registry();
  const std::string key = type.page.key;
  if (std::any_of(r.ordered.begin(), r.ordered.end(),
                  [&](const ComponentType* t) { return t->page.key == key; }))
    badRegistration("the key " + key + " is registered twice");
  if (type.valuePrefixes.empty()) type.valuePrefixes.push_back(key + "_");
  auto owned = std::make_unique<const ComponentType>(std::move(type));
  const ComponentType* t = owned.get();
  // Ids must be unique across the whole catalog, and a repeat within one type is refused too.
  for (const auto& f : t->knownFields)
    if (!r.fields.emplace(f.id, &f).second) badRegistration("the field id " + f.id + " is declared twice");
  r.owned.push_back(std::move(owned));
  // Inserts after types of equal position, so ties keep their registration order.
  auto at = std::upper_bound(
      r.ordered.begin(), r.ordered.end(), t,
      [](const ComponentType* a, const ComponentType* b) { return a->position < b->position; });
  r.ordered.insert(at, t);
}

const ComponentType* componentType(std::string_view key) {
  for (const ComponentType* t : registry().ordered)
    if (t->page.key == key) return t;
  return nullptr;
}

const std::vector<const ComponentType*>& componentTypes() {
  return registry().ordered;
}

const Field* declaredField(std::string_view id) {
  const auto& fields = registry().fields;
  auto it = fields.find(id);
  return it == fields.end() ? nullptr : it->second;
}

} // namespace pf
