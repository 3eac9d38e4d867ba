/*
 * Writes a drawing's callouts as JSON and reads that same form back to number the page's key rows
 * in place.
 */
#include "app/key_callouts.hpp"

#include "documents/work_order_text.hpp"

namespace pf::app {

Json calloutsJson(const std::vector<Callout>& callouts) {
  Json out = Json::array();
  for (const auto& c : callouts)
    out.push_back(Json{{"n", c.number}, {"label", c.label}});
  return out;
}

void markKeyCallouts(Json& keyRows, const Json& figure) {
  // A null figure, which figureReply gives without a hook, leaves the rows as they were.
  if (!keyRows.is_array() || !figure.is_object()) return;
  auto list = figure.find("callouts");
  if (list == figure.end() || !list->is_array() || list->empty()) return;
  std::vector<documents::WorkOrderCallout> dims;
  for (const auto& c : *list)
    dims.push_back({c.value("n", 0), c.value("label", std::string())});
  dims = documents::sortedCallouts(std::move(dims));
  for (auto& row : keyRows) {
    // A missing name or value becomes empty text, so such a row still goes through the matching
    // instead of throwing.
    const documents::WorkOrderKeyRow key{row.value("name", std::string()), "", row.value("value", Json("")),
                                         false, std::nullopt};
    if (const auto* c = documents::calloutOf(key, dims, nullptr)) row["callout"] = c->n;
  }
}

} // namespace pf::app
