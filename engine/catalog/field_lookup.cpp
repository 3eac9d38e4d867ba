/*
 * Classifies stored ids through their declarations; an undeclared id is a length but not a length
 * list.
 */
#include "catalog/field_lookup.hpp"

#include "catalog/component_registry.hpp"

namespace pf {

bool isLengthField(std::string_view id) {
  constexpr std::string_view MODE = "_mode";
  // "e1_mode" is a mode only if "e1" is a registered type.
  if (id.size() > MODE.size() && id.substr(id.size() - MODE.size()) == MODE &&
      componentType(id.substr(0, id.size() - MODE.size())))
    return false;
  const Field* f = declaredField(id);
  return !f || isLength(*f);
}

bool isLengthList(std::string_view id) {
  const Field* f = declaredField(id);
  return f && f->lengthList && isLength(*f);
}

} // namespace pf
