#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace vellir::testing {

// Ends the whole test process with status 1 when the object still lives after
// `limit`: for a step that, done wrong, blocks for good instead of failing.
class Deadline {
public:
    explicit Deadline(std::chrono::seconds limit)
        : watcher_([this, limit] {
              std::unique_lock lock(mutex_);
              if (!done_.wait_for(lock, limit, [this] { return met_; })) {
                  std::fputs("the step did not end within its deadline\n", stderr);
                  std::_Exit(1);
              }
          })
    {
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;
    ~Deadline()
    {
        {
            const std::lock_guard lock(mutex_);
            met_ = true;
        }
        done_.notify_one();
        watcher_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool met_ = false;
    std::thread watcher_;
};

}  // namespace vellir::testing
