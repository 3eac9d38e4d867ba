#pragma once
// One worker thread that runs jobs in the order they were posted: the engine's commands leave the window's
// main loop and still run one at a time.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace pf::desktop {

class SerialWorker {
public:
  SerialWorker() : thread_([this] { run(); }) {}
  ~SerialWorker() {
    {
      std::lock_guard g(lock_);
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  void post(std::function<void()> job) {
    {
      std::lock_guard g(lock_);
      jobs_.push_back(std::move(job));
      ++unfinished_;
    }
    wake_.notify_one();
  }

  // Nothing posted is waiting or running: a job run elsewhere now cannot overtake one posted before it.
  bool idle() const {
    std::lock_guard g(lock_);
    return unfinished_ == 0;
  }

private:
  void run() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock g(lock_);
        wake_.wait(g, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
      std::lock_guard g(lock_);
      --unfinished_;
    }
  }

  mutable std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::size_t unfinished_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

} // namespace pf::desktop
