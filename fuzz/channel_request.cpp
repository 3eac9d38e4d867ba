// The channel's request reader on arbitrary bytes: the first line names the command (a name that is not
// registered picks one by the first byte, so that mutations keep reaching handlers) and the rest is its
// argument text, exactly as the desktop host and `plyforge serve` hand a request over. Every
// request must end in a result, a sentence for the user or a refused argument record; an unforeseen failure
// (500), a crash, a sanitizer report or a hang is a fault.
#include "fuzz_app.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Commands that reach the network are left out: a fuzzer must not talk to a service.
std::vector<std::string> fuzzedCommands(const pf::app::CommandTable& table) {
  std::vector<std::string> names;
  for (const auto& n : table.names())
    if (!table.runsOffState(n)) names.push_back(n);
  return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  auto& f = pf::fuzz::fuzzApp();
  static const std::vector<std::string> names = fuzzedCommands(f.table);
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto eol = input.find('\n');
  std::string name(input.substr(0, eol));
  const std::string_view args = eol == std::string_view::npos ? std::string_view() : input.substr(eol + 1);
  if (std::find(names.begin(), names.end(), name) == names.end()) name = names[data[0] % names.size()];
  const pf::app::AppState before = f.app.state();
  pf::fuzz::requireClassified(f.table.dispatch(name, args));
  f.app.state() = before;
  return 0;
}
