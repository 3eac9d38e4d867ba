/*
 * Looks up a command by name, checks its argument record, runs its handler and turns the result or
 * the exception into a reply. dispatch() parses the text and passes the record to dispatchJson(),
 * which takes serial_ for state commands before it calls the handler. Handlers read their
 * arguments with the arg* and opt* functions; an ArgumentError thrown there travels up through the
 * handler to dispatchJson(), which knows the command's name and words the sentence. handlers_ is
 * read without the lock, so registration must be finished before calls arrive from several
 * threads.
 */
#include "app/command_table.hpp"

#include "base/error.hpp"

#include <cmath>
#include <stdexcept>

namespace pf::app {

namespace {

// The sentence goes through the JSON writer so that the quotes around command and argument names
// are escaped.
Reply errorReply(ReplyKind kind, const std::string& sentence) {
  Reply r;
  r.ok = false;
  r.kind = kind;
  r.json = pf::Json{{"error", sentence}}.dump();
  return r;
}

// The expected phrase must read well in both sentences: a missing "key" gives: needs the argument
// "key" (text). A mistyped one gives: must be text.
std::string argumentSentence(const std::string& command, const ArgumentError& e) {
  if (e.missing())
    return "The command \"" + command + "\" needs the argument \"" + e.argument() + "\" (" + e.expected() +
           ").";
  return "The argument \"" + e.argument() + "\" of the command \"" + command + "\" must be " + e.expected() +
         ".";
}

// Absent and null both give a null pointer, so required() and the opt* readers treat them alike.
// The pointer is into args and is valid only as long as that record.
const pf::Json* member(const pf::Json& args, std::string_view name) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(name);
  if (it == args.end() || it->is_null()) return nullptr;
  return &*it;
}

const pf::Json& required(const pf::Json& args, std::string_view name, const char* expected) {
  const pf::Json* v = member(args, name);
  if (!v) throw ArgumentError(std::string(name), expected, true);
  return *v;
}

[[noreturn]] void wrongType(std::string_view name, const char* expected) {
  throw ArgumentError(std::string(name), expected, false);
}

} // namespace

// There is no default case, so a compiler can warn about a new kind that has no status; whatever
// leaves the switch becomes 500.
int httpStatus(ReplyKind kind) {
  switch (kind) {
  case ReplyKind::ok:
    return 200;
  case ReplyKind::userError:
    return 422;
  case ReplyKind::badRequest:
    return 400;
  case ReplyKind::unknown:
    return 404;
  case ReplyKind::busy:
    return 503;
  case ReplyKind::internal:
    break;
  }
  return 500;
}

// emplace() never replaces an entry, so after a refused duplicate the first handler is still the
// registered one.
void CommandTable::add(const std::string& name, CommandHandler handler, CommandLock lock) {
  if (!handler) throw std::logic_error("command " + name + " registered without a handler");
  if (!handlers_.emplace(name, Entry{std::move(handler), lock}).second)
    throw std::logic_error("command " + name + " registered twice");
}

bool CommandTable::has(const std::string& name) const {
  return handlers_.count(name) != 0;
}

// An unknown name answers false; it is dispatch() that reports it as unknown.
bool CommandTable::runsOffState(const std::string& name) const {
  auto it = handlers_.find(name);
  return it != handlers_.end() && it->second.lock == CommandLock::offState;
}

std::vector<std::string> CommandTable::names() const {
  std::vector<std::string> out;
  out.reserve(handlers_.size());
  for (const auto& [name, handler] : handlers_)
    out.push_back(name);
  return out;
}

Reply CommandTable::dispatch(const std::string& name, std::string_view argsJsonText, StateWait wait) const {
  // The name is checked before the text is parsed, so an unknown command with broken arguments is
  // reported as unknown and not as bad JSON.
  if (!has(name)) return errorReply(ReplyKind::unknown, "There is no command named \"" + name + "\".");
  pf::Json args = pf::Json::object();
  bool blank = argsJsonText.find_first_not_of(" \t\r\n") == std::string_view::npos;
  if (!blank) {
    // With false as the third argument the parser returns a discarded value instead of throwing,
    // as this call stands outside the try block of dispatchJson().
    args = pf::Json::parse(argsJsonText, nullptr, false);
    if (args.is_discarded())
      return errorReply(ReplyKind::badRequest,
                        "The arguments of the command \"" + name + "\" are not valid JSON.");
  }
  return dispatchJson(name, args, wait);
}

Reply CommandTable::dispatchJson(const std::string& name, const pf::Json& args, StateWait wait) const {
  auto it = handlers_.find(name);
  if (it == handlers_.end())
    return errorReply(ReplyKind::unknown, "There is no command named \"" + name + "\".");
  if (!args.is_object())
    return errorReply(ReplyKind::badRequest,
                      "The arguments of the command \"" + name + "\" must be a JSON object.");
  // For an offState command the lock is never taken, which leaves its handler free to call
  // withState(). That function locks the same mutex, which is not recursive, so a state handler
  // must not call it.
  std::unique_lock lock(serial_, std::defer_lock);
  if (it->second.lock == CommandLock::state) {
    if (wait == StateWait::wait)
      lock.lock();
    else if (!lock.try_lock())
      return errorReply(ReplyKind::busy, "The command \"" + name +
                                             "\" did not run: another command was using the application.");
  }
  try {
    Reply r;
    r.ok = true;
    r.kind = ReplyKind::ok;
    // Invalid UTF-8 in a result is written as the replacement character; the default error handler
    // would throw and lose the whole reply.
    r.json = it->second.handler(args).dump(-1, ' ', false, pf::Json::error_handler_t::replace);
    return r;
  } catch (const ArgumentError& e) {
    // ArgumentError is itself a std::exception, so it must be caught before the general case or a
    // mistyped argument would be answered with 500.
    return errorReply(ReplyKind::badRequest, argumentSentence(name, e));
  } catch (const pf::UserError& e) {
    return errorReply(ReplyKind::userError, e.what());
  } catch (const std::exception& e) {
    return errorReply(ReplyKind::internal, "The command \"" + name + "\" failed unexpectedly: " + e.what());
  }
}

// The reference points into args; copy the text if it must outlive the record.
const std::string& argText(const pf::Json& args, std::string_view name) {
  const pf::Json& v = required(args, name, "text");
  if (!v.is_string()) wrongType(name, "text");
  return v.get_ref<const std::string&>();
}

double argNumber(const pf::Json& args, std::string_view name) {
  const pf::Json& v = required(args, name, "a number");
  if (!v.is_number()) wrongType(name, "a number");
  return v.get<double>();
}

std::int64_t argInteger(const pf::Json& args, std::string_view name) {
  const pf::Json& v = required(args, name, "a whole number");
  if (v.is_number_integer()) return v.get<std::int64_t>();
  // A whole number written as a float is accepted: 3.0 gives 3, while 2.5 fails the floor test and
  // 1e16 is beyond the limit.
  if (v.is_number_float()) {
    double d = v.get<double>();
    // Only values that a double carries exactly as whole numbers are taken.
    if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) <= 9007199254740991.0)
      return static_cast<std::int64_t>(d);
  }
  wrongType(name, "a whole number");
}

bool argBool(const pf::Json& args, std::string_view name) {
  const pf::Json& v = required(args, name, "true or false");
  if (!v.is_boolean()) wrongType(name, "true or false");
  return v.get<bool>();
}

const pf::Json& argObject(const pf::Json& args, std::string_view name) {
  const pf::Json& v = required(args, name, "an object");
  if (!v.is_object()) wrongType(name, "an object");
  return v;
}

const pf::Json& argArray(const pf::Json& args, std::string_view name) {
  const pf::Json& v = required(args, name, "a list");
  if (!v.is_array()) wrongType(name, "a list");
  return v;
}

// A parsed 7 is held as unsigned and 7.0 as a float, while a record built in code may hold a
// signed 7, hence the three branches. 255.0 is taken; 256, -1 and 1.5 are not, and one bad element
// refuses the whole list.
std::vector<std::uint8_t> argBytes(const pf::Json& args, std::string_view name) {
  constexpr const char* expected = "a list of byte values 0 to 255";
  const pf::Json& v = required(args, name, expected);
  if (!v.is_array()) wrongType(name, expected);
  std::vector<std::uint8_t> out;
  out.reserve(v.size());
  for (const auto& b : v) {
    if (b.is_number_unsigned() && b.get<std::uint64_t>() <= 255)
      out.push_back(static_cast<std::uint8_t>(b.get<std::uint64_t>()));
    else if (b.is_number_integer() && b.get<std::int64_t>() >= 0 && b.get<std::int64_t>() <= 255)
      out.push_back(static_cast<std::uint8_t>(b.get<std::int64_t>()));
    else if (b.is_number_float() && b.get<double>() >= 0 && b.get<double>() <= 255 &&
             std::floor(b.get<double>()) == b.get<double>())
      out.push_back(static_cast<std::uint8_t>(b.get<double>()));
    else
      wrongType(name, expected);
  }
  return out;
}

std::optional<std::string> optText(const pf::Json& args, std::string_view name) {
  if (!member(args, name)) return std::nullopt;
  return argText(args, name);
}

std::optional<double> optNumber(const pf::Json& args, std::string_view name) {
  if (!member(args, name)) return std::nullopt;
  return argNumber(args, name);
}

std::optional<bool> optBool(const pf::Json& args, std::string_view name) {
  if (!member(args, name)) return std::nullopt;
  return argBool(args, name);
}

} // namespace pf::app
