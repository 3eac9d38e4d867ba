#pragma once
// A notice the page shows after an operation. The engine decides the texts; the page only shows them.
#include <string>
#include <vector>

#include "base/json.hpp"

namespace pf::app {

struct Notice {
  std::string text;
  bool error = false;
  std::string action; // e.g. "Undo"; empty for none
  int ms = 0;         // how long it stays; 0 = the page's default for its kind

  static Notice info(std::string t) { return Notice{std::move(t), false, {}, 0}; }
  static Notice failure(std::string t) { return Notice{std::move(t), true, {}, 0}; }
};

Json toJson(const Notice& n);
Json toJson(const std::vector<Notice>& notices);

} // namespace pf::app
