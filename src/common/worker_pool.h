// Threads kept ready for a short-lived computation: started as early as the caller can name
// how many it will want, so that their start (a new thread takes a millisecond or so before it
// runs on an idle CPU) overlaps with what the caller does meanwhile, and reused for every run
// of work handed to them afterwards.
//
// A run gives one function to every worker and to the thread that starts it; the function
// takes its share of the work itself (typically the next item of a list, from an atomic
// counter), so a worker that could not be started, or starts late, leaves its share to the
// others. Where threads cannot be had (WebAssembly without threads) there are no workers and
// the caller does all the work.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sched.h>
#endif

namespace saku {

// Given:    most  the most threads a computation takes (its own thread among them): beyond
//                 some eight, a short computation loses more to the threads' start and memory
//                 faults than they take over
// Returned: how many threads it may use at once: the CPUs of the process's affinity, at most
//           `most`, at least 1; 1 where threads cannot be had.
inline std::size_t usableThreads(std::size_t most) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  (void)most;
  return 1;
#else
  std::size_t cpus = std::max(1u, std::thread::hardware_concurrency());
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) cpus = static_cast<std::size_t>(CPU_COUNT(&set));
#endif
  return std::max<std::size_t>(1, std::min(cpus, most));
#endif
}

class WorkerPool {
 public:
  // Starts up to `workers` threads beside the caller's (none for 0). Only the first is started
  // here; it starts the others, so the caller goes on at once.
  explicit WorkerPool(std::size_t workers) {
    if (workers == 0) {
      markStarted(0);
      return;
    }
    try {
      first_ = std::thread([this, workers] {
        std::vector<std::thread> more;
        for (std::size_t i = 1; i < workers; ++i) {
          try {
            more.emplace_back([this] { serve(); });
          } catch (const std::system_error&) {
            break;  // no more threads: those started do the work
          }
        }
        others_ = std::move(more);
        markStarted(others_.size() + 1);
        serve();
      });
    } catch (const std::system_error&) {
      markStarted(0);
    }
  }

  ~WorkerPool() {
    stop();
    if (first_.joinable()) first_.join();
    for (std::thread& t : others_) t.join();
  }

  // No more runs: the workers end as soon as the run in progress is done (this waits for it),
  // so that they are gone, or going, while the caller finishes what it does without them.
  void stop() {
    awaitStarted();
    try {
      wait();
    } catch (...) {
      // a failure nobody waited for: the pool is going anyway
    }
    if (stopping_.exchange(true, std::memory_order_acq_rel)) return;
    generation_.fetch_add(1, std::memory_order_acq_rel);
    generation_.notify_all();
  }
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // The workers started (waits until the first has started the others).
  std::size_t workers() {
    awaitStarted();
    return started_;
  }

  // Gives `job` to every worker and returns (the caller then does its own share and calls
  // wait()). One run at a time: a run still going is waited for first.
  void start(std::function<void()> job) {
    awaitStarted();
    wait();
    if (stopping_.load(std::memory_order_acquire)) {
      job_ = nullptr;  // stopped: the caller does the whole run
      return;
    }
    job_ = std::move(job);
    busy_.store(static_cast<int>(started_), std::memory_order_release);
    generation_.fetch_add(1, std::memory_order_acq_rel);
    generation_.notify_all();
  }

  // Returns once every worker has returned from the run's job; an exception the job threw on a
  // worker is thrown here (the first one).
  void wait() {
    for (int n; (n = busy_.load(std::memory_order_acquire)) > 0;)
      busy_.wait(n, std::memory_order_acquire);
    std::exception_ptr f;
    {
      const std::lock_guard<std::mutex> hold(lock_);
      f = failure_;
      failure_ = nullptr;
    }
    if (f) std::rethrow_exception(f);
  }

  // start(job), job() on the calling thread, wait(): every thread runs job once.
  void run(const std::function<void()>& job) {
    start(job);
    try {
      job();
    } catch (...) {
      try {
        wait();
      } catch (...) {
        // the caller's own failure is the one told
      }
      throw;
    }
    wait();
  }

 private:
  void markStarted(std::size_t n) {
    started_ = n;
    startedKnown_.store(1, std::memory_order_release);
    startedKnown_.notify_all();
  }
  void awaitStarted() {
    while (startedKnown_.load(std::memory_order_acquire) == 0)
      startedKnown_.wait(0, std::memory_order_acquire);
  }

  // A worker: waits for each run and does it.
  void serve() {
    std::uint64_t seen = 0;
    for (;;) {
      std::uint64_t g;
      while ((g = generation_.load(std::memory_order_acquire)) == seen)
        generation_.wait(seen, std::memory_order_acquire);
      seen = g;
      if (stopping_.load(std::memory_order_acquire)) return;
      try {
        job_();
      } catch (...) {
        const std::lock_guard<std::mutex> hold(lock_);
        if (!failure_) failure_ = std::current_exception();
      }
      if (busy_.fetch_sub(1, std::memory_order_acq_rel) == 1) busy_.notify_all();
    }
  }

  std::thread first_;
  std::vector<std::thread> others_;  // started by the first
  std::size_t started_ = 0;          // set once, before startedKnown_
  std::atomic<int> startedKnown_{0};
  std::atomic<std::uint64_t> generation_{0};  // one more for each run, and to stop
  std::atomic<bool> stopping_{false};
  std::atomic<int> busy_{0};  // workers still in the run's job
  std::function<void()> job_;
  std::mutex lock_;
  std::exception_ptr failure_;
};

}  // namespace saku
