/*
 * Exercises the table that finds a handler by command name and turns its result, or the exception
 * it throws, into a Reply with a kind and JSON text. The first tests run the sample handlers of
 * fillSample; one runs the real engine commands on an App. The concurrent tests check the state
 * lock with threads, promises and futures: an ordinary command holds it while its handler runs,
 * and an offState command runs without it and enters through withState when it has to touch the
 * state.
 */
#include "app/app_info.hpp"
#include "app/command_table.hpp"
#include "app/engine_commands.hpp"
#include "app_fixture.hpp"
#include "base/error.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

using pf::Json;
using namespace pf::app;

namespace {

// One handler for each argument reader, plus two that throw. The handlers pass just the argument's
// name, yet the refusals tested below also name the command, so that part is supplied by the
// dispatch.
void fillSample(CommandTable& t) {
  t.add("demo.echo", [](const Json& a) { return Json{{"text", argText(a, "text")}}; });
  t.add("demo.sum", [](const Json& a) { return Json(argNumber(a, "a") + argInteger(a, "b")); });
  t.add("demo.bytes", [](const Json& a) { return Json(argBytes(a, "bytes").size()); });
  t.add("demo.flag", [](const Json& a) { return Json(optBool(a, "on").value_or(false)); });
  // The return type must be spelled out: a lambda that only throws would be deduced as returning
  // void and would not fit a handler that returns Json.
  t.add("demo.refuse",
        [](const Json&) -> Json { throw pf::UserError("The sheet is smaller than the part."); });
  t.add("demo.crash", [](const Json&) -> Json { throw std::out_of_range("index 7"); });
}

// at() throws when the reply has no "error" member, so a reply of the wrong form fails the test.
Json errorOf(const Reply& r) {
  return Json::parse(r.json).at("error");
}

} // namespace

TEST(CommandTable, DispatchesByExactNameAndArguments) {
  struct Case {
    const char* name;
    const char* args;
    const char* json;
  };
  const Case cases[] = {
      {"demo.echo", R"({"text":"ø 1/2\""})", R"({"text":"ø 1/2\""})"},
      {"demo.sum", R"({"a":1.5,"b":2})", "3.5"},
      {"demo.sum", R"({"a":1,"b":2.0})", "3.0"}, // a whole float is a whole number
      {"demo.bytes", R"({"bytes":[0,255,7]})", "3"},
      {"demo.bytes", R"({"bytes":[]})", "0"},
      {"demo.flag", "", "false"}, // an empty body is the empty record
      {"demo.flag", R"({"on":null})", "false"},
      {"demo.flag", R"({"on":true,"extra":1})", "true"},
  };
  CommandTable t;
  fillSample(t);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.args);
    Reply r = t.dispatch(c.name, c.args);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.kind, ReplyKind::ok);
    // Both sides are parsed first, so spacing and escaping in the reply text do not matter.
    EXPECT_EQ(Json::parse(r.json), Json::parse(c.json));
  }
}

TEST(CommandTable, RefusesWithASentenceNamingCommandAndArgument) {
  struct Case {
    const char* name;
    const char* args;
    ReplyKind kind;
    const char* error;
  };
  // The kinds separate the causes: unknown for a name that does not match exactly, letter case
  // included; badRequest for arguments, where null counts as missing; userError for a UserError,
  // whose sentence passes unchanged; internal for any other exception here, whose text is appended
  // to a general sentence.
  const Case cases[] = {
      {"demo.nope", "{}", ReplyKind::unknown, "There is no command named \"demo.nope\"."},
      {"Demo.Echo", "{}", ReplyKind::unknown, "There is no command named \"Demo.Echo\"."},
      {"demo.echo", "{}", ReplyKind::badRequest,
       "The command \"demo.echo\" needs the argument \"text\" (text)."},
      {"demo.echo", R"({"text":null})", ReplyKind::badRequest,
       "The command \"demo.echo\" needs the argument \"text\" (text)."},
      {"demo.echo", R"({"text":12})", ReplyKind::badRequest,
       "The argument \"text\" of the command \"demo.echo\" must be text."},
      {"demo.sum", R"({"a":"1","b":2})", ReplyKind::badRequest,
       "The argument \"a\" of the command \"demo.sum\" must be a number."},
      {"demo.sum", R"({"a":1,"b":2.5})", ReplyKind::badRequest,
       "The argument \"b\" of the command \"demo.sum\" must be a whole number."},
      {"demo.bytes", R"({"bytes":[1,256]})", ReplyKind::badRequest,
       "The argument \"bytes\" of the command \"demo.bytes\" must be a list of byte values 0 to 255."},
      {"demo.bytes", R"({"bytes":[-1]})", ReplyKind::badRequest,
       "The argument \"bytes\" of the command \"demo.bytes\" must be a list of byte values 0 to 255."},
      {"demo.bytes", R"({"bytes":"AAEC"})", ReplyKind::badRequest,
       "The argument \"bytes\" of the command \"demo.bytes\" must be a list of byte values 0 to 255."},
      {"demo.flag", R"({"on":"yes"})", ReplyKind::badRequest,
       "The argument \"on\" of the command \"demo.flag\" must be true or false."},
      {"demo.echo", "[1]", ReplyKind::badRequest,
       "The arguments of the command \"demo.echo\" must be a JSON object."},
      {"demo.echo", "{\"text\":", ReplyKind::badRequest,
       "The arguments of the command \"demo.echo\" are not valid JSON."},
      {"demo.refuse", "{}", ReplyKind::userError, "The sheet is smaller than the part."},
      {"demo.crash", "{}", ReplyKind::internal, "The command \"demo.crash\" failed unexpectedly: index 7"},
  };
  CommandTable t;
  fillSample(t);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.args);
    Reply r = t.dispatch(c.name, c.args);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(errorOf(r), c.error);
    // Each refusal must also show in the HTTP status, not just in the body.
    EXPECT_NE(httpStatus(r.kind), 200);
  }
}

TEST(CommandTable, RegisteringANameTwiceIsRefused) {
  CommandTable t;
  t.add("a.b", [](const Json&) { return Json(); });
  EXPECT_THROW(t.add("a.b", [](const Json&) { return Json(); }), std::logic_error);
  // An empty handler is refused at registration, before any dispatch could reach it. The list of
  // names then shows that neither failed attempt left an entry.
  EXPECT_THROW(t.add("a.c", CommandHandler{}), std::logic_error);
  EXPECT_EQ(t.names(), std::vector<std::string>{"a.b"});
}

TEST(CommandTable, RunsOneRequestAtATime) {
  CommandTable t;
  // inside counts the handlers running at this moment; most keeps the highest count seen.
  std::atomic<int> inside{0};
  std::atomic<int> most{0};
  t.add("slow.step", [&](const Json&) {
    int now = ++inside;
    int seen = most.load();
    // A failed exchange reloads seen with the current maximum, so the loop ends once this thread
    // has stored its count or a count at least as high is already there.
    while (now > seen && !most.compare_exchange_weak(seen, now)) {
    }
    // Yielding while still counted as inside invites the other threads in; without the lock, most
    // could then rise above 1.
    std::this_thread::yield();
    --inside;
    return Json(nullptr);
  });
  std::vector<std::thread> threads;
  // Four threads with 200 calls each make 800 dispatches competing for the lock.
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&] {
      for (int k = 0; k < 200; ++k)
        EXPECT_TRUE(t.dispatch("slow.step", "{}").ok);
    });
  for (auto& th : threads)
    th.join();
  EXPECT_EQ(most.load(), 1);
}

TEST(EngineCommands, AppVersionAndCatalogListAnswer) {
  App app(pf::test::optionsAt(pf::test::freshDataDir("engine")));
  CommandTable t;
  registerEngineCommands(t, app);
  Reply v = t.dispatch("app.version", "");
  ASSERT_TRUE(v.ok) << v.json;
  Json j = Json::parse(v.json);
  // The version is pinned as text, so a version change has to be made here too.
  EXPECT_EQ(j.at("version"), "3.22.4");
  EXPECT_EQ(j.at("appId"), "com.plyforge.unfold");
  EXPECT_EQ(j.at("cloudBaseUrl"), std::string(cloudBaseUrl()));
  // rfind with position 0 can match only at the start, which makes it a prefix test.
  EXPECT_EQ(std::string(cloudBaseUrl()).rfind("https://", 0), 0u)
      << "a normal build talks HTTPS to the cloud";

  Reply c = t.dispatch("catalog.list", "{}");
  ASSERT_TRUE(c.ok) << c.json;
  Json cats = Json::parse(c.json);
  ASSERT_TRUE(cats.is_array());
  ASSERT_FALSE(cats.empty());
  size_t pages = 0;
  for (const auto& cat : cats) {
    EXPECT_FALSE(cat.at("title").get<std::string>().empty());
    pages += cat.at("pages").size();
  }
  EXPECT_EQ(pages, 22u) << "every component type is listed once, under its category";
  EXPECT_EQ(cats.at(0).at("pages").at(0).at("key"), "t1");
}

TEST(CommandTable, NetworkCommandsWaitWithoutHoldingTheState) {
  // A state command holds the lock until the network command has run; were the network command to need the
  // lock while waiting, neither would finish (the future's limit only keeps a broken build from hanging).
  CommandTable t;
  // A promise can be fulfilled only once, so cloud.fetch may be dispatched just once in this test.
  std::promise<void> networkRan;
  std::shared_future<void> ran = networkRan.get_future().share();
  int applied = 0;
  t.add("state.hold", [&](const Json&) {
    ran.wait();
    return Json(applied);
  });
  t.add(
      "cloud.fetch",
      [&](const Json&) {
        networkRan.set_value();
        return Json(nullptr);
      },
      CommandLock::offState);
  // withState takes the lock for the inner lambda alone, so the counter changes under the same
  // lock that state.hold reads it under.
  t.add(
      "cloud.apply", [&](const Json&) { return Json(t.withState([&] { return ++applied; })); },
      CommandLock::offState);
  EXPECT_TRUE(t.runsOffState("cloud.fetch"));
  EXPECT_FALSE(t.runsOffState("state.hold"));
  // An unknown name answers false and does not throw.
  EXPECT_FALSE(t.runsOffState("no.such"));

  // Either start order ends well: if the fetch runs first, the future is already set when
  // state.hold waits on it.
  auto holder = std::async(std::launch::async, [&] { return t.dispatch("state.hold", "{}"); });
  auto fetcher = std::async(std::launch::async, [&] { return t.dispatch("cloud.fetch", "{}"); });
  ASSERT_EQ(fetcher.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  ASSERT_EQ(holder.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_TRUE(fetcher.get().ok);
  // Still 0, because cloud.apply is dispatched only after both calls have finished.
  EXPECT_EQ(holder.get().json, "0");
  EXPECT_EQ(t.dispatch("cloud.apply", "{}").json, "1");
}

TEST(CommandTable, ACallThatMayNotWaitIsRefusedAsBusyWhileAnotherHoldsTheState) {
  CommandTable t;
  // entered tells the test that the handler is running and holds the state; release lets that
  // handler finish.
  std::promise<void> entered, release;
  std::shared_future<void> go = release.get_future().share();
  int echoes = 0;
  t.add("state.hold", [&](const Json&) {
    entered.set_value();
    go.wait();
    return Json(nullptr);
  });
  t.add("state.echo", [&](const Json&) { return Json(++echoes); });
  t.add(
      "cloud.poll", [](const Json&) { return Json("polled"); }, CommandLock::offState);

  EXPECT_EQ(t.dispatch("state.echo", "{}", StateWait::refuse).json, "1") << "a free state is used at once";
  auto holder = std::async(std::launch::async, [&] { return t.dispatch("state.hold", "{}"); });
  // Waiting for this signal makes the refusal below certain and not a matter of thread timing.
  entered.get_future().wait();
  Reply busy = t.dispatch("state.echo", "{}", StateWait::refuse);
  EXPECT_FALSE(busy.ok);
  EXPECT_EQ(busy.kind, ReplyKind::busy);
  EXPECT_EQ(httpStatus(busy.kind), 503);
  EXPECT_EQ(errorOf(busy),
            "The command \"state.echo\" did not run: another command was using the application.");
  EXPECT_EQ(echoes, 1) << "a refused call runs nothing";
  EXPECT_EQ(t.dispatch("cloud.poll", "{}", StateWait::refuse).json, "\"polled\"")
      << "a command that needs no state is not held up";
  // The unknown name is reported as unknown and not as busy, although the state is still held.
  EXPECT_EQ(t.dispatch("no.such", "{}", StateWait::refuse).kind, ReplyKind::unknown);
  // Must come before holder.get(), which would otherwise wait forever for a handler that is
  // waiting for this signal.
  release.set_value();
  ASSERT_TRUE(holder.get().ok);
  // 2 and not 3, since the refused call never raised the counter.
  EXPECT_EQ(t.dispatch("state.echo", "{}", StateWait::refuse).json, "2");
}
