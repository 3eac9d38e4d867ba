// One project record or template on arbitrary bytes (the first byte says which), as it arrives from the
// snapshot or from another device: it is listed, previewed and opened through the channel like any other.
// Every step must end in a row, a preview or a sentence for the user.
#include "fuzz_app.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto item = pf::Json::parse(data + 1, data + size, nullptr, false);
  // The snapshot reader keeps only records in the lists, so anything else never reaches a list.
  if (item.is_discarded() || !item.is_object()) return 0;
  auto& f = pf::fuzz::fuzzApp();
  const pf::app::AppState before = f.app.state();
  const bool record = data[0] % 2 == 0;
  auto& list = record ? f.app.state().log : f.app.state().tpl;
  list.insert(list.begin(), item);
  const std::string kind = record ? "records" : "templates";
  pf::fuzz::requireClassified(f.table.dispatch(kind + ".list", ""));
  const pf::Json id = item.contains("id") ? item["id"] : pf::Json("");
  pf::fuzz::requireClassified(f.table.dispatchJson(kind + ".open", pf::Json{{"id", id}}));
  f.app.state() = before;
  return 0;
}
