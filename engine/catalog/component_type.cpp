/*
 * Builds component descriptors from constant mode declarations and offers helpers for field ids
 * and groups. withModeFields wires up the field and group functions over one shared declaration
 * list, while plannedType supplies groups and known fields but leaves fields and run empty.
 */
#include "catalog/component_type.hpp"

#include "base/units.hpp"

#include <cctype>
#include <memory>
#include <set>

namespace pf {
namespace {

using Modes = std::shared_ptr<const std::vector<ModeFields>>;

// The declaration of a mode; an unknown mode reads as the first.
const ModeFields& modeFields(const std::vector<ModeFields>& modes, std::string_view mode) {
  for (const auto& m : modes)
    if (m.mode == mode) return m;
  // Needs at least one declared mode.
  return modes.front();
}

GroupsFn groupsOf(const Modes& modes) {
  return [modes](std::string_view mode,
                 const std::vector<std::string>&) -> std::optional<std::vector<FieldGroup>> {
    if (modes->empty()) return std::nullopt;
    return modeFields(*modes, mode).groups;
  };
}

} // namespace

ComponentType withModeFields(ComponentType type, std::vector<ModeFields> declared) {
  // The function objects below share ownership of this constant list, so it outlives this call and
  // copying the descriptor does not duplicate it.
  const Modes modes = std::make_shared<const std::vector<ModeFields>>(std::move(declared));
  type.fields = [modes](const std::string& mode, const CalcInput& in) {
    FieldList out = modeFields(*modes, mode).fields;
    for (auto& f : out)
      f.def = defaultIn(f, in.unit);
    // The defaults are now in the current unit. Clearing the flag keeps a later defaultIn from
    // dividing again: 25.4 mm becomes 1 in, and a second pass would give about 0.04.
    for (auto& f : out)
      f.defaultInMm = false;
    return out;
  };
  // Hands out the shared list itself, so its defaults remain as declared, not converted.
  type.declaredFields = [modes](std::string_view mode, const CalcInput&) -> const FieldList* {
    return modes->empty() ? nullptr : &modeFields(*modes, mode).fields;
  };
  type.groups = groupsOf(modes);
  std::set<std::string> seen;
  // Modes may repeat a field id; the first declaration wins, since the registry refuses
  // duplicates.
  for (const auto& m : *modes)
    for (const auto& f : m.fields)
      if (seen.insert(f.id).second) type.knownFields.push_back(f);
  return type;
}

ComponentType plannedType(PageInfo page, int position, std::vector<ModeFields> modes, FieldList knownFields) {
  ComponentType type;
  type.page = std::move(page);
  type.position = position;
  type.groups = groupsOf(std::make_shared<const std::vector<ModeFields>>(std::move(modes)));
  type.knownFields = std::move(knownFields);
  return type;
}

std::string divisionPrefix(std::string_view key, const std::vector<std::string>& ids) {
  const std::string head = std::string(key) + "_";
  for (const auto& id : ids) {
    if (id.rfind(head, 0) != 0) continue;
    size_t i = head.size(), d = 0;
    while (i < id.size() && std::isdigit(static_cast<unsigned char>(id[i])))
      ++i, ++d;
    // For key e1, "e1_12_x" gives "e1_12_", while "e1_x" has no digits and is passed over.
    if (d > 0 && i < id.size() && id[i] == '_') return id.substr(0, i + 1);
  }
  return "";
}

FieldGroup group(std::string name, const std::vector<const Field*>& fields) {
  FieldGroup g{std::move(name), {}};
  for (const Field* f : fields)
    g.fields.push_back(f->id);
  return g;
}

} // namespace pf
