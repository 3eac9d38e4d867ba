#pragma once
// The one failure type of the engine: it carries a complete English sentence that the user sees verbatim
// (the page shows it in a notice; the channel sends it as {"error": ...}; the CLI prints it).
#include <stdexcept>
#include <string>

namespace pf {

class UserError : public std::runtime_error {
public:
  explicit UserError(const std::string& sentence) : std::runtime_error(sentence) {}
};

} // namespace pf
