// A process killed (SIGKILL) while it autosaves: the next start opens the last acknowledged draft or a later
// one, never a corrupt or empty one. Each trial forks a process that moves a part again and again through the
// nesting session (each move writes the draft) and reports every acknowledged position; the parent kills it
// at a random moment and reopens the database.
#include "app/app.hpp"
#include "app/draft_writer.hpp"
#include "app/manufacturing_store.hpp"
#include "app/nesting_session.hpp"

#include "../nesting/nest_test_support.hpp"
#include "app_fixture.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace pf::app {
namespace {

constexpr int TRIALS = 50;

[[noreturn]] void autosaveForever(const std::filesystem::path& dir, int ackFd) {
  App app(test::optionsAt(dir));
  ManufacturingStore store(app.objects());
  // The autosave as the page's server runs it: on its worker, with a connection of its own.
  DraftWriter writer(store, app.database()->path());
  SessionState initial;
  std::int64_t start = 0;
  if (auto d = writer.readDraft(CURRENT_PROJECT_TAG)) {
    initial = stateOfDraft(*d);
    start = static_cast<std::int64_t>(initial.layout.parts().front().transform.dx);
  } else {
    nest::test::addShape(initial.layout, nest::test::rectangle(100, 50), "p");
  }
  NestingSession::Options o;
  o.repository = &writer;
  NestingSession session(std::move(o), std::move(initial));
  for (std::int64_t dx = start + 1;; ++dx) {
    session.act("move", {{"id", "p"}, {"dx", dx % 1000}, {"dy", 0}});
    writer.flush();
    if (session.saveState() != "saved") _exit(3);
    // Acknowledged: the write has committed and read back.
    if (write(ackFd, &dx, sizeof dx) != sizeof dx) _exit(4);
  }
}

TEST(DraftKill, AKilledAutosaveLeavesTheLastAcknowledgedDraftOrALaterOne) {
  const auto dir = test::freshDataDir("draft-kill");
  std::mt19937 random(20261230);
  std::int64_t acknowledged = 0;
  for (int trial = 0; trial < TRIALS; ++trial) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      autosaveForever(dir, fds[1]);
    }
    close(fds[1]);
    // Waits for a random number of acknowledgements, then kills the writer wherever it is.
    const int wanted = 1 + static_cast<int>(random() % 12);
    for (int got = 0; got < wanted; ++got) {
      std::int64_t dx = 0;
      ASSERT_EQ(read(fds[0], &dx, sizeof dx), static_cast<ssize_t>(sizeof dx)) << "trial " << trial;
      acknowledged = dx;
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // The writer may have run ahead of the reader: its last acknowledgement is the last one in the pipe.
    for (std::int64_t dx = 0; read(fds[0], &dx, sizeof dx) == static_cast<ssize_t>(sizeof dx);)
      acknowledged = dx;
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "trial " << trial << " ended on its own: " << status;

    App app(test::optionsAt(dir));
    ASSERT_TRUE(app.objects()->manufacturingReady()) << "trial " << trial;
    ManufacturingStore store(app.objects());
    const auto draft = store.readDraft(CURRENT_PROJECT_TAG);
    ASSERT_TRUE(draft) << "trial " << trial;
    const SessionState s = stateOfDraft(*draft);
    ASSERT_EQ(s.layout.parts().size(), 1u);
    const double dx = s.layout.parts().front().transform.dx;
    // The draft holds the acknowledged position or the one being written when the kill came.
    EXPECT_TRUE(dx == static_cast<double>(acknowledged % 1000) ||
                dx == static_cast<double>((acknowledged + 1) % 1000))
        << "trial " << trial << ": draft at " << dx << ", acknowledged " << acknowledged;
  }
}

} // namespace
} // namespace pf::app
