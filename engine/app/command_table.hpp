#pragma once
// The command channel's dispatcher. The page calls invoke(name, args); the desktop host and `plyforge serve`
// hand the name and the JSON text of the arguments to dispatch(), which finds the handler, checks the
// argument record, runs the handler and returns the reply as JSON text: the result, or {"error": sentence}.
//
// Handlers take their arguments with the arg* readers below; a missing or wrongly typed argument is reported
// once, here, with the command's and the argument's names. A handler reports a failure the user should see by
// throwing pf::UserError.
//
// Requests are served one at a time: dispatch() holds the table's lock while a handler runs, so a handler may
// use the application state without locking of its own (network commands are the exception, CommandLock).
// A handler must never call dispatch() itself.
#include "base/json.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf::app {

using CommandHandler = std::function<pf::Json(const pf::Json& args)>;

// Why a call failed; the hosts turn it into an HTTP status.
enum class ReplyKind {
  ok,         // 200: the result
  userError,  // 422: the handler refused with a sentence for the user
  badRequest, // 400: the argument record is not JSON, not an object, or an argument is missing/mistyped
  unknown,    // 404: no command of that name
  internal,   // 500: the handler failed in a way it did not foresee
  busy,       // 503: another command held the state and the caller would not wait; nothing ran
};

struct Reply {
  bool ok = false;
  std::string json; // the result's JSON text, or {"error": "..."}
  ReplyKind kind = ReplyKind::internal;
};

int httpStatus(ReplyKind kind);

// How a command meets the application state. `state` commands run one at a time under the table's lock.
// `offState` commands (network: sync, sign-in, notices) run without it, so that their waiting never holds
// the state; they apply their result through withState() as one short step. The desktop host runs them on
// a worker of their own.
enum class CommandLock { state, offState };

// Whether a call waits for the state while another command holds it. The page sends a keystroke's refresh
// with `refuse` and waits for its reply without doing anything else: it asks again the ordinary way rather
// than stand still behind a long command (another device's nesting run).
enum class StateWait { wait, refuse };

class CommandTable {
public:
  // Registers one command; a second registration of the same name is a programming error and throws.
  void add(const std::string& name, CommandHandler handler, CommandLock lock = CommandLock::state);
  bool has(const std::string& name) const;
  bool runsOffState(const std::string& name) const;
  // Runs `step` under the state lock (for offState handlers; a state handler already holds it).
  template <class Step> auto withState(Step&& step) const {
    std::lock_guard guard(serial_);
    return step();
  }
  std::vector<std::string> names() const;

  // Runs the command `name` with the arguments in `argsJsonText` (an empty text is the empty record).
  Reply dispatch(const std::string& name, std::string_view argsJsonText,
                 StateWait wait = StateWait::wait) const;
  // The same for an argument record that is already parsed.
  Reply dispatchJson(const std::string& name, const pf::Json& args, StateWait wait = StateWait::wait) const;

private:
  struct Entry {
    CommandHandler handler;
    CommandLock lock;
  };
  std::map<std::string, Entry, std::less<>> handlers_;
  mutable std::mutex serial_;
};

// Thrown by the arg* readers; the dispatcher turns it into a sentence naming the command and the argument.
class ArgumentError : public std::exception {
public:
  ArgumentError(std::string argument, std::string expected, bool missing)
      : argument_(std::move(argument)), expected_(std::move(expected)), missing_(missing) {}
  const char* what() const noexcept override { return expected_.c_str(); }
  const std::string& argument() const { return argument_; }
  const std::string& expected() const { return expected_; }
  bool missing() const { return missing_; }

private:
  std::string argument_, expected_;
  bool missing_;
};

// Readers of one named argument. They throw ArgumentError when it is missing (or null) or of another type.
const std::string& argText(const pf::Json& args, std::string_view name);
double argNumber(const pf::Json& args, std::string_view name);
std::int64_t argInteger(const pf::Json& args, std::string_view name);
bool argBool(const pf::Json& args, std::string_view name);
const pf::Json& argObject(const pf::Json& args, std::string_view name);
const pf::Json& argArray(const pf::Json& args, std::string_view name);
// A list of byte values, each a whole number from 0 to 255.
std::vector<std::uint8_t> argBytes(const pf::Json& args, std::string_view name);
// Optional forms: nullopt when the argument is absent or null; a present value of another type still throws.
std::optional<std::string> optText(const pf::Json& args, std::string_view name);
std::optional<double> optNumber(const pf::Json& args, std::string_view name);
std::optional<bool> optBool(const pf::Json& args, std::string_view name);

} // namespace pf::app
