#pragma once
// The registry of component types. Each family's descriptor file registers its types while the program
// starts (a static RegisterComponentType); the catalog library is linked whole so no descriptor is left
// out. After start-up the registry is only read.
#include "catalog/component_type.hpp"

#include <string_view>
#include <vector>

namespace pf {

// The descriptor of a component key, or nullptr for an unknown key.
const ComponentType* componentType(std::string_view key);
// Every registered type in catalog (page) order.
const std::vector<const ComponentType*>& componentTypes();
// The declared field of a stored id (any type, any mode), or nullptr when no type declares it.
const Field* declaredField(std::string_view id);

struct RegisterComponentType {
  explicit RegisterComponentType(ComponentType type);
};

} // namespace pf
