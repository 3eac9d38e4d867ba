// The stored snapshot on arbitrary bytes, read as the start-up reads it: every field is taken or dropped by
// its type, and what was taken must be a state the pages can show and that writes and reads back the same.
#include "app/app_state.hpp"
#include "app/state_json.hpp"
#include "fuzz_app.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parsed = pf::Json::parse(data, data + size, nullptr, false);
  if (parsed.is_discarded()) return 0;
  auto& f = pf::fuzz::fuzzApp();
  const pf::app::AppState before = f.app.state();
  (void)pf::app::hydrateState(f.app.state(), parsed);
  const pf::Json once = pf::app::snapshotOf(f.app.state());
  // What a snapshot holds after reading must read again into the same snapshot.
  pf::app::AppState again;
  (void)pf::app::hydrateState(again, once);
  if (pf::app::snapshotOf(again) != once) __builtin_trap();
  for (const char* command : {"app.state", "records.list", "templates.list", "page.home", "page.state"})
    pf::fuzz::requireClassified(f.table.dispatch(command, ""));
  f.app.state() = before;
  return 0;
}
