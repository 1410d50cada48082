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
//
// PlacedThread starts a thread away from the CPUs already busy with the computation and readies
// it before it works (the path's curves use it; WorkerPool's threads are plain ones, see below):
//   - A new thread is queued on the CPU of the thread that starts it, and the kernel may take
//     milliseconds to move it to an idle one (measured on a virtual machine of 15 CPUs: two
//     threads of 5 ms each shared one CPU for 3 to 4 ms, 10 ms in all). For a computation of a
//     few milliseconds that is most of its time. So each thread may start on any CPU of the
//     process but the computation's own and its starter's, and the kernel puts it on an idle
//     one of those where there is one; once it runs it is given back every CPU the process may
//     use, and the kernel moves it as usual when its CPU is wanted. (Naming one CPU for each
//     thread instead, the n-th after the computation's, was as fast on an idle machine and
//     0.5 ms slower with two other busy threads on it: a named CPU may be a busy one.)
//   - A thread's first touches of memory are its slowest steps: its first allocation makes its
//     heap (the C library's arena of the thread), and its stack's pages are new. Each is a page
//     fault or a change of the process's memory map, which takes microseconds and, while other
//     threads fault too, at times milliseconds. They are taken when the thread starts, before
//     its body runs, so that they hold up no work the body takes on.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#define SAKU_PLACED_THREADS 1
#include <pthread.h>
#include <sched.h>

#include <cerrno>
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

// Where a computation's threads go: the CPUs the process may use, and the one it began on.
struct CpuPlaces {
#ifdef SAKU_PLACED_THREADS
  cpu_set_t allowed;
  int first = -1;  // the CPU the computation began on; -1: unknown
#endif

  // Returned: the places seen from the calling thread (the computation's).
  static CpuPlaces here() {
    CpuPlaces p;
#ifdef SAKU_PLACED_THREADS
    CPU_ZERO(&p.allowed);
    if (sched_getaffinity(0, sizeof p.allowed, &p.allowed) == 0) p.first = sched_getcpu();
    if (p.first >= 0 && !CPU_ISSET(p.first, &p.allowed)) p.first = -1;
#endif
    return p;
  }
};

// A thread of a computation, started away from its CPUs; joined or detached like std::thread.
// Where threads cannot be placed it is started where the kernel puts it; it is readied (heap,
// stack) either way.
class PlacedThread {
 public:
  PlacedThread() = default;

  // Given:    places  from CpuPlaces::here() on the computation's thread
  //           body    what it runs, once readied
  // Notes:    throws std::system_error where no thread can be started.
  PlacedThread(const CpuPlaces& places, std::function<void()> body) {
#ifdef SAKU_PLACED_THREADS
    if (start(places, body)) return;
#else
    (void)places;
#endif
    plain_ = std::thread([body = std::move(body)] {
      ready();
      body();
    });
  }

  PlacedThread(PlacedThread&& other) noexcept { *this = std::move(other); }
  PlacedThread& operator=(PlacedThread&& other) noexcept {
    if (this != &other) {
      if (joinable()) std::terminate();  // as std::thread does
      plain_ = std::move(other.plain_);
#ifdef SAKU_PLACED_THREADS
      placed_ = other.placed_;
      running_ = other.running_;
      other.running_ = false;
#endif
    }
    return *this;
  }
  PlacedThread(const PlacedThread&) = delete;
  PlacedThread& operator=(const PlacedThread&) = delete;
  ~PlacedThread() {
    if (joinable()) std::terminate();  // as std::thread does
  }

  bool joinable() const {
#ifdef SAKU_PLACED_THREADS
    if (running_) return true;
#endif
    return plain_.joinable();
  }
  void join() {
#ifdef SAKU_PLACED_THREADS
    if (running_) {
      running_ = false;
      pthread_join(placed_, nullptr);
      return;
    }
#endif
    plain_.join();
  }
  void detach() {
#ifdef SAKU_PLACED_THREADS
    if (running_) {
      running_ = false;
      pthread_detach(placed_);
      return;
    }
#endif
    plain_.detach();
  }

  // How much of its stack a thread touches before its body runs: the path's tasks use less
  // (touching more only adds page faults: 64 KB, 120 more in all).
  static constexpr std::size_t kReadyStackBytes = 16 * 1024;

#ifdef SAKU_PLACED_THREADS
  // Given:    places   as for the constructor
  //           starter  the CPU of the thread that starts the new one (-1: unknown)
  // Returned: the CPUs the new thread may start on: those of places.allowed but places.first
  //           and starter; all of places.allowed where that leaves none.
  static cpu_set_t startingCpus(const CpuPlaces& places, int starter) {
    cpu_set_t cpus = places.allowed;
    for (int busy : {places.first, starter})
      if (busy >= 0 && busy < CPU_SETSIZE) CPU_CLR(busy, &cpus);
    return CPU_COUNT(&cpus) > 0 ? cpus : places.allowed;
  }
#endif

 private:
  // The thread's heap made and its stack's first pages touched.
  static void ready() {
    ::operator delete(::operator new(4096));
    readyStack();
  }
  // Not inlined: the pages touched are those just below the body's frame, from the top down.
  [[gnu::noinline]] static void readyStack() {
    char pages[kReadyStackBytes];
    volatile char* const touch = pages;
    for (std::size_t i = 0; i < kReadyStackBytes; i += 4096) touch[kReadyStackBytes - 1 - i] = 0;
  }

#ifdef SAKU_PLACED_THREADS
  struct Start {
    cpu_set_t allowed;
    std::function<void()> body;
  };

  // noexcept: an exception out of the body ends the process, as on a std::thread.
  static void* run(void* arg) noexcept {
    const std::unique_ptr<Start> start(static_cast<Start*>(arg));
    // Every allowed CPU again: where this one is wanted, the kernel moves the thread on.
    sched_setaffinity(0, sizeof start->allowed, &start->allowed);
    ready();
    start->body();
    return nullptr;
  }

  // Starts the thread on one of startingCpus(); false where it cannot be placed (it is then
  // started as a plain thread). Throws std::system_error where no thread can be had.
  bool start(const CpuPlaces& places, const std::function<void()>& body) {
    if (places.first < 0) return false;
    auto start = std::make_unique<Start>(Start{places.allowed, body});
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    const cpu_set_t cpus = startingCpus(places, sched_getcpu());
    int failed = pthread_attr_setaffinity_np(&attr, sizeof cpus, &cpus);
    if (failed == 0) failed = pthread_create(&placed_, &attr, &PlacedThread::run, start.get());
    pthread_attr_destroy(&attr);
    if (failed == EAGAIN)
      throw std::system_error(failed, std::generic_category(), "pthread_create");
    if (failed != 0) return false;
    start.release();  // the thread's now
    running_ = true;
    return true;
  }

  pthread_t placed_{};
  bool running_ = false;
#endif
  std::thread plain_;
};

class WorkerPool {
 public:
  // Starts up to `workers` threads beside the caller's (none for 0). Only the first is started
  // here; it starts the others, so the caller goes on at once.
  explicit WorkerPool(std::size_t workers) {
    if (workers == 0) {
      markStarted(0);
      return;
    }
    // Plain threads, not placed ones: the scan of the catalogue, which reads its files on
    // them, measured 0.7 to 2 ms slower with its threads placed.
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
