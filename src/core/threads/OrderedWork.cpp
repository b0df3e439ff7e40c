#include "threads/OrderedWork.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace zerevuviv {

namespace {

// The state the threads of one run share. Items are taken by a counter;
// `prepared` flags publish each item's result to the calling thread.
class TOrderedRun {
 public:
  TOrderedRun(std::size_t count, const TPrepareItem& prepare)
      : count_(count), prepare_(prepare), prepared_(new std::atomic<bool>[count]) {
    for (std::size_t i = 0; i < count; ++i) prepared_[i].store(false, std::memory_order_relaxed);
  }

  // Prepares the next item not yet taken; false when none is left or the run stops.
  bool PrepareNext(int worker) {
    if (stop_.load(std::memory_order_relaxed)) return false;
    const std::size_t item = next_.fetch_add(1, std::memory_order_relaxed);
    if (item >= count_) return false;
    prepare_(item, worker);
    // The flag and `waiting_` are sequentially consistent: either the
    // calling thread sees the flag before it sleeps, or this thread sees it
    // waiting and wakes it. Most items are taken without any waking.
    prepared_[item].store(true);
    if (waiting_.load()) {
      { std::lock_guard<std::mutex> lock(mutex_); }
      preparedOne_.notify_one();
    }
    return true;
  }

  void Work(int worker) {
    while (PrepareNext(worker)) {
    }
  }

  // On the calling thread: until `item` is prepared, prepares others or waits.
  void AwaitPrepared(std::size_t item) {
    while (!prepared_[item].load(std::memory_order_acquire)) {
      if (PrepareNext(0)) continue;
      std::unique_lock<std::mutex> lock(mutex_);
      waiting_.store(true);
      preparedOne_.wait(lock, [&] { return prepared_[item].load(); });
      waiting_.store(false);
    }
  }

  void Stop() { stop_.store(true, std::memory_order_relaxed); }

 private:
  const std::size_t count_;
  const TPrepareItem& prepare_;
  std::unique_ptr<std::atomic<bool>[]> prepared_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> stop_{false};
  std::atomic<bool> waiting_{false};  // the calling thread sleeps on preparedOne_
  std::mutex mutex_;
  std::condition_variable preparedOne_;
};

// Stops the run and joins its threads however the calling thread leaves.
class TWorkerThreads {
 public:
  explicit TWorkerThreads(TOrderedRun& run) : run_(run) {}
  ~TWorkerThreads() {
    run_.Stop();
    for (std::thread& thread : threads_) thread.join();
  }
  TWorkerThreads(const TWorkerThreads&) = delete;
  TWorkerThreads& operator=(const TWorkerThreads&) = delete;

  // Starts workers 1 .. wanted - 1; fewer when the system refuses a thread.
  void Start(int wanted) {
    for (int worker = 1; worker < wanted; ++worker) {
      try {
        threads_.emplace_back([this, worker] { run_.Work(worker); });
      } catch (const std::system_error&) {
        return;
      }
    }
  }

 private:
  TOrderedRun& run_;
  std::vector<std::thread> threads_;
};

}  // namespace

void RunOrdered(std::size_t count, int threads, const TPrepareItem& prepare, const TFinishItem& finish) {
  const int wanted = int(std::min<std::size_t>(std::size_t(std::max(threads, 1)), std::max<std::size_t>(count, 1)));
  if (wanted <= 1) {
    for (std::size_t item = 0; item < count; ++item) {
      prepare(item, 0);
      finish(item);
    }
    return;
  }
  TOrderedRun run(count, prepare);
  TWorkerThreads workers(run);
  workers.Start(wanted);
  for (std::size_t item = 0; item < count; ++item) {
    run.AwaitPrepared(item);
    finish(item);
  }
}

}  // namespace zerevuviv
