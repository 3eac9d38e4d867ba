#pragma once
// The one failure type of the engine: it carries a complete English sentence that the user sees verbatim
// (the page shows it in a notice; the channel sends it as {"error": ...}; the CLI prints it), and a code
// that says what kind of failure it is, so a caller that titles failures never reads the sentence.
#include <stdexcept>
#include <string>

namespace pf {

enum class ErrorCode {
  Failure,        // any failure without a title of its own
  NotWholeNumber, // a count was typed with decimals
  MarkNotch,      // a marked notch does not fit the current stock edge
};

class UserError : public std::runtime_error {
public:
  explicit UserError(const std::string& sentence, ErrorCode code = ErrorCode::Failure)
      : std::runtime_error(sentence), code_(code) {}
  ErrorCode code() const { return code_; }

private:
  ErrorCode code_;
};

} // namespace pf
