// Work shared out over threads and taken back in order on the calling thread.
#include "threads/OrderedWork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "threads/ThreadCount.h"

namespace zerevuviv {
namespace {

// Items take uneven times, so that later items are often ready first.
void Busy(std::size_t item) { std::this_thread::sleep_for(std::chrono::microseconds((item * 7919) % 300)); }

// Runs the same 200 items on one, two and eight threads; what the caller sees must not depend on
// the number.
TEST(OrderedWorkTest, EveryItemIsPreparedOnceAndFinishedInOrderOnTheCallingThread) {
  for (const int threads : {1, 2, 8}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    const std::size_t count = 200;
    // Sized once at construction, because atomics cannot be moved if the vector has to grow.
    std::vector<std::atomic<int>> prepared(count);
    std::vector<std::size_t> results(count, 0);
    // Needs no lock: only the finishing callback touches it, and that one is checked to run on the
    // calling thread.
    std::vector<std::size_t> finished;
    std::atomic<bool> otherThreadPrepared{false};
    const std::thread::id caller = std::this_thread::get_id();
    RunOrdered(
        count, threads,
        [&](std::size_t item, int worker) {
          Busy(item);
          if (worker != 0) otherThreadPrepared = true;
          // Worker 0 is the calling thread and no other worker is; the comparison checks both
          // directions.
          EXPECT_EQ(worker == 0, std::this_thread::get_id() == caller);
          // A plain write to the item's own element. Reading it in the finishing callback is sound
          // only if RunOrdered makes each prepare happen before its finish.
          results[item] = item * item;
          prepared[item].fetch_add(1);
        },
        [&](std::size_t item) {
          EXPECT_EQ(std::this_thread::get_id(), caller);
          EXPECT_EQ(prepared[item].load(), 1);
          EXPECT_EQ(results[item], item * item);  // the prepare's result is visible
          finished.push_back(item);
        });
    ASSERT_EQ(finished.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
      EXPECT_EQ(finished[i], i);
      EXPECT_EQ(prepared[i].load(), 1);
    }
    EXPECT_EQ(otherThreadPrepared.load(), threads > 1);
  }
}

// With one thread each item is finished before the next is prepared. Preparing all three first
// would give p0p1p2 at the start. The unlocked string relies on both callbacks running on the
// caller.
TEST(OrderedWorkTest, OneThreadAlternatesPrepareAndFinish) {
  std::string trace;
  RunOrdered(
      3, 1, [&](std::size_t item, int) { trace += "p" + std::to_string(item); },
      [&](std::size_t item) { trace += "f" + std::to_string(item); });
  EXPECT_EQ(trace, "p0f0p1f1p2f2");
}

TEST(OrderedWorkTest, AThrowingFinishStopsTheRunAndNothingPreparesAfterIt) {
  for (const int threads : {1, 4}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    const std::size_t count = 500;
    std::atomic<int> running{0};
    std::atomic<std::size_t> preparedCount{0};
    std::vector<std::size_t> finished;
    EXPECT_THROW(RunOrdered(
                     count, threads,
                     [&](std::size_t item, int) {
                       // Raised on entry and lowered on exit, so a value other than 0 after
                       // RunOrdered has thrown means that a prepare is still at work.
                       running.fetch_add(1);
                       Busy(item);
                       preparedCount.fetch_add(1);
                       running.fetch_sub(1);
                     },
                     [&](std::size_t item) {
                       // Throws before the push, so items 0 to 9 are recorded: ten entries, the
                       // last one 9.
                       if (item == 10) throw std::runtime_error("declined");
                       finished.push_back(item);
                     }),
                 std::runtime_error);
    EXPECT_EQ(running.load(), 0);  // every thread has ended
    // The count is taken twice with a pause of 5 ms between, longer than any Busy sleep asks for,
    // so that a worker left running would show.
    const std::size_t after = preparedCount.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(preparedCount.load(), after);
    EXPECT_LT(after, count);  // the rest was never started
    ASSERT_EQ(finished.size(), 10u);
    EXPECT_EQ(finished.back(), 9u);
  }
}

TEST(OrderedWorkTest, TheThreadsVariableCapsTheCores) {
  // hardware_concurrency may return 0 when the number is unknown; the count used here is at least
  // 1.
  const int cores = std::max(1, int(std::thread::hardware_concurrency()));
  struct Case {
    const char* value;  // nullptr: unset
    int expected;
  };
  // Only a whole positive number lowers the count. Larger values are held at the cores, and "3x"
  // is ignored, not read as 3.
  const std::vector<Case> cases = {
      {nullptr, cores}, {"1", 1}, {"2", std::min(2, cores)}, {"100000", cores},
      {"0", cores},     {"-3", cores}, {"two", cores},       {"3x", cores},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "unset");
    if (c.value)
      setenv(ThreadsVariable, c.value, 1);
    else
      unsetenv(ThreadsVariable);
    EXPECT_EQ(AvailableThreads(), c.expected);
    EXPECT_EQ(ThreadsFor(0), c.expected);
    // An explicit request passes by both the variable and the cores: 5 stays 5 even when the
    // variable says 1.
    EXPECT_EQ(ThreadsFor(5), 5);
  }
  // The environment belongs to the whole process, so the last case's value must not reach tests
  // that run later.
  unsetenv(ThreadsVariable);
}

}  // namespace
}  // namespace zerevuviv
