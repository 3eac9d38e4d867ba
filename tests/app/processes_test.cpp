// Real processes on one real database file: two running copies saving at once, and a copy killed in the
// middle of a stream of saves. Each child reports every record it saw acknowledged through a pipe.
#include "app/app.hpp"
#include "app/app_store.hpp"
#include "app_fixture.hpp"

#include <csignal>
#include <gtest/gtest.h>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using pf::Json;
using namespace pf::app;

namespace {

// Runs in the child: saves `count` records one by one, writing each acknowledged id to fd.
[[noreturn]] void saveRecords(const std::filesystem::path& dir, int fd, std::int64_t firstId, int count) {
  // The exit code tells the parent what went wrong: 3 for a refused save, 4 for a failed or short
  // pipe write, 5 for an exception.
  int status = 0;
  try {
    App app(pf::test::optionsAt(dir));
    for (int i = 0; i < count; ++i) {
      std::string id = "r" + std::to_string(firstId + i);
      auto& log = app.state().log;
      log.insert(log.begin(), Json{{"id", id}, {"k", "t1"}, {"note", std::string(2000, 'n')}});
      if (log.size() > LOG_CAP) log.resize(LOG_CAP);
      app.state().vals["t1_Cm"] = std::to_string(i);
      if (!app.save()) {
        status = 3;
        break;
      }
      // The id is sent after save() has returned true. Sending it earlier would make the parent
      // expect records that were never promised.
      std::string line = id + "\n";
      if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) status = 4;
    }
  } catch (...) {
    status = 5;
  }
  // Leaves without running the exit handlers and buffered output copied from the parent test
  // process by fork. The App has already been destroyed at the end of the try block.
  _exit(status);
}

struct Child {
  pid_t pid = -1;
  int fd = -1;
};

// Starts a child that saves and returns its pid with the read end of its pipe. The caller must
// close that descriptor and wait for the pid.
Child spawn(const std::filesystem::path& dir, std::int64_t firstId, int count) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    saveRecords(dir, fds[1], firstId, count);
  }
  // The parent has to drop its write end, or readAcks would never see end of file. It also keeps a
  // child forked later from inheriting that end and holding the pipe open.
  close(fds[1]);
  return {pid, fds[0]};
}

// Reads acknowledged ids until the pipe closes or `stopAfter` ids have arrived.
std::vector<std::string> readAcks(int fd, std::size_t stopAfter = SIZE_MAX) {
  std::vector<std::string> ids;
  std::string pending;
  char buf[256];
  // The limit is tested between reads, so one read carrying several ids can return more than
  // stopAfter.
  while (ids.size() < stopAfter) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    pending.append(buf, static_cast<std::size_t>(n));
    // A read may end inside an id; the unfinished tail stays in pending until the next read
    // completes it.
    for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
      ids.push_back(pending.substr(0, nl));
      pending.erase(0, nl + 1);
    }
  }
  return ids;
}

int waitFor(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

std::set<std::string> idsIn(const std::vector<Json>& list) {
  std::set<std::string> out;
  for (const auto& r : list)
    out.insert(itemId(r));
  return out;
}

} // namespace

// The two id ranges start 100000 apart, so 25 records from each child cannot collide. Their 50
// records stay under the log's cap of 60, so a missing one cannot be explained by trimming.
TEST(Processes, TwoCopiesSavingAtOnceLoseNoAcknowledgedRecord) {
  auto dir = pf::test::freshDataDir("processes");
  { App init(pf::test::optionsAt(dir)); } // create the file before both start
  Child a = spawn(dir, 1700000000000, 25);
  Child b = spawn(dir, 1700000100000, 25);
  // Reading A to its end first does not block B: 25 ids of 15 bytes, newline included, are 375
  // bytes and wait in B's pipe.
  auto acksA = readAcks(a.fd);
  auto acksB = readAcks(b.fd);
  close(a.fd);
  close(b.fd);
  int sa = waitFor(a.pid), sb = waitFor(b.pid);
  ASSERT_TRUE(WIFEXITED(sa) && WEXITSTATUS(sa) == 0) << sa;
  ASSERT_TRUE(WIFEXITED(sb) && WEXITSTATUS(sb) == 0) << sb;
  ASSERT_EQ(acksA.size(), 25u);
  ASSERT_EQ(acksB.size(), 25u);

  // Opened once both children have exited, so what it holds was read from the database file.
  App after(pf::test::optionsAt(dir));
  auto inSnapshot = idsIn(after.state().log);
  auto inDatabase = idsIn(after.objects()->getRecords());
  for (const auto& ids : {acksA, acksB}) {
    for (const auto& id : ids) {
      EXPECT_TRUE(inSnapshot.count(id)) << id << " missing from the snapshot";
      EXPECT_TRUE(inDatabase.count(id)) << id << " missing from the object database";
    }
  }
  EXPECT_EQ(after.state().log.size(), 50u);
}

TEST(Processes, ACopyKilledMidStreamLeavesAReadableDatabaseWithEverythingAcknowledged) {
  auto dir = pf::test::freshDataDir("processes");
  { App init(pf::test::optionsAt(dir)); }
  // 55 records leave room for a kill after about 20 and still fit under the cap, so each
  // acknowledged id must be found in the snapshot.
  Child c = spawn(dir, 1700000000000, 55);
  auto acks = readAcks(c.fd, 20);
  // SIGKILL cannot be caught, so no destructor or closing save runs. The child is not reaped until
  // waitFor, so the pid is still its own even if it has already finished.
  kill(c.pid, SIGKILL);
  auto rest = readAcks(c.fd); // acknowledged before the signal landed
  acks.insert(acks.end(), rest.begin(), rest.end());
  close(c.fd);
  int status = waitFor(c.pid);
  ASSERT_GE(acks.size(), 20u);
  if (WIFEXITED(status)) GTEST_LOG_(INFO) << "the child finished before the kill";

  App after(pf::test::optionsAt(dir));
  EXPECT_TRUE(after.takeStartNotices().empty()) << "the snapshot reads back";
  auto inSnapshot = idsIn(after.state().log);
  for (const auto& id : acks)
    EXPECT_TRUE(inSnapshot.count(id)) << id << " was acknowledged but is gone";
  auto check = after.database()->prepare("PRAGMA integrity_check");
  ASSERT_TRUE(check.step());
  EXPECT_EQ(check.text(0), "ok");
  EXPECT_TRUE(after.save());
}
