#pragma once
// Templates: saving the open component's values under a name, opening one, and the texts of a list row.
#include <string>
#include <string_view>

#include "app/app.hpp"
#include "base/json.hpp"

namespace pf::app {

// The preview of a template, made from the template's own mode and values (and its unit), never from the
// component's current configuration: the first three numeric fields as label, blank, stored value (or the
// field's default), joined by two blanks.
std::string templatePreview(const Json& tpl);
// The mode title a template was saved in, or the empty text.
std::string templateModeTitle(const Json& tpl);
// The name a new template gets when the name box is left empty: display name, "-" and the mode title when
// the component has modes, a blank and the month-day.
std::string defaultTemplateName(const AppState& s, std::string_view key, std::int64_t nowMs);

// Saves the open component as a new template ("Template saved: " + name).
Outcome tplSave(App& app, std::string_view key, const std::string& name);
// Opens a template like a record, restoring its mode too ("Template loaded: " + name).
Outcome tplOpen(App& app, const std::string& id);

// One row of the Templates list.
Json templateRow(const Json& tpl, std::int64_t nowMs);

} // namespace pf::app
