#pragma once
// Project records (the Project Log): saving the open component's values with the project metadata,
// opening one again, and the texts of a list row.
#include <string>
#include <string_view>

#include "app/app.hpp"
#include "base/field.hpp"
#include "base/json.hpp"
#include "base/values.hpp"

#include <functional>
#include <vector>

namespace pf::app {

// The unit name of a record or template ("in", "mm", "cm"; "in" when absent or unknown).
std::string unitNameOf(const Json& record);
// The component's values of a record or template, as stored (text and numbers only).
Values savedValuesOf(const Json& record);
// "label value" for the first three fields of the list that are neither choices nor texts, joined by two
// blanks; value(f) gives each field's text.
std::string fieldPreview(const std::vector<Field>& fields,
                         const std::function<std::string(const Field&)>& value);

// The preview text of a new record of component `key` from the current values.
std::string recordPreview(const AppState& s, std::string_view key);
// A new record of the open component; the button text comes back in data.button ("Saved"/"Not saved").
Outcome addLog(App& app, std::string_view key);
// Opens a record: metadata, unit, then its values; the component page becomes the view.
Outcome openLog(App& app, const std::string& id);

// Takes a record's or template's unit and values into the state. Values of every other component are
// converted to the record's unit first (as a unit switch does), so that none of them is reread in a unit
// it was not typed in; the record's own values are taken as stored.
void takeSavedValues(AppState& s, std::string_view key, const Json& record);

// Opens a record or template: validates and restores its metadata (a refused machine gives
// failurePrefix + the constructor's sentence and changes nothing), takes its unit and values, lets `extra`
// adjust the state, and shows the component page. False when there is nothing to open.
bool openSaved(App& app, const Json& item, const std::string& failurePrefix, Outcome& out,
               const std::function<void(AppState&)>& extra);

// One row of the Project Log: heading, time, lines, note, whether it opens, search text.
Json recordRow(const Json& record);

} // namespace pf::app
