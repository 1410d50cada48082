#include "eclipse_path/path_tasks.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "besselian/plotter.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sched.h>
#endif

namespace saku {
namespace {

// How long a thread without work looks for more before it sleeps: the work of one process
// comes in lists a few milliseconds apart, and a sleeping thread takes about a millisecond to
// wake on an idle machine.
constexpr auto kLookingFor = std::chrono::milliseconds(20);

}  // namespace

std::size_t pathThreads() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  return 1;
#else
  std::size_t cpus = std::max(1u, std::thread::hardware_concurrency());
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) cpus = static_cast<std::size_t>(CPU_COUNT(&set));
#endif
  return std::max<std::size_t>(1, std::min(cpus, kMostPathThreads));
#endif
}

PathWorkers::PathWorkers(std::size_t threads) : count_(1) {
  if (threads < 2) return;
  // Only the first thread is started here, and it starts the others: the caller goes on at
  // once (a thread's start costs its starter some 50 microseconds).
  try {
    first_ = std::thread([this, threads] {
      std::vector<std::thread> more;
      for (std::size_t i = 2; i < threads; ++i) {
        try {
          more.emplace_back([this, i] { serve(i); });
        } catch (const std::system_error&) {
          break;  // no more threads: those started and the caller's do the work
        }
      }
      {
        const std::lock_guard<std::mutex> hold(lock_);
        others_ = std::move(more);
      }
      serve(1);
    });
    count_ = threads;
  } catch (const std::system_error&) {
    // no thread at all: the caller does the work
  }
}

PathWorkers::~PathWorkers() {
  release();
  if (first_.joinable()) first_.join();  // after it, others_ is complete
  for (std::thread& t : others_) t.join();
}

void PathWorkers::release() {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    if (stop_) return;
    stop_ = true;
    generation_.fetch_add(1);
  }
  wake_.notify_all();
}

void PathWorkers::serve(std::size_t worker) {
  std::uint64_t seen = 0;
  for (;;) {
    // Looks for the next list for a while, then sleeps until it comes.
    const auto until = std::chrono::steady_clock::now() + kLookingFor;
    while (generation_.load() == seen && std::chrono::steady_clock::now() < until)
      std::this_thread::yield();
    std::unique_lock<std::mutex> hold(lock_);
    wake_.wait(hold, [&] { return generation_.load() != seen; });
    seen = generation_.load();
    if (stop_) return;
    hold.unlock();
    work(worker);
  }
}

void PathWorkers::work(std::size_t worker) {
  std::unique_lock<std::mutex> hold(lock_);
  // The list is looked up again after every wait: a thread that comes late may find it ended
  // (null), or the next one in its place.
  while (tasks_ != nullptr && remaining_ > 0) {
    const std::vector<WorkerTask>& tasks = *tasks_;
    // The first task not taken whose tasks before it have ended.
    std::size_t next = tasks.size();
    for (std::size_t i = 0; i < tasks.size() && next == tasks.size(); ++i) {
      if (taken_[i]) continue;
      bool ready = true;
      for (std::size_t a : tasks[i].after) ready = ready && ended_[a];
      if (ready) next = i;
    }
    if (next == tasks.size()) {
      // Everything left waits for tasks in hand on other threads.
      hold.unlock();
      std::this_thread::yield();
      hold.lock();
      continue;
    }
    taken_[next] = 1;
    hold.unlock();
    try {
      tasks[next].run(worker);
    } catch (...) {
      const std::lock_guard<std::mutex> again(lock_);
      if (!failure_) failure_ = std::current_exception();
    }
    hold.lock();
    ended_[next] = 1;  // the list cannot have changed: its caller waits for this
    --remaining_;
  }
}

void PathWorkers::run(const std::vector<WorkerTask>& tasks) {
  if (tasks.empty()) return;
  {
    const std::lock_guard<std::mutex> hold(lock_);
    tasks_ = &tasks;
    taken_.assign(tasks.size(), 0);
    ended_.assign(tasks.size(), 0);
    remaining_ = tasks.size();
    failure_ = nullptr;
    generation_.fetch_add(1);
  }
  wake_.notify_all();
  work(0);
  // Every task taken by another thread ends there; threads that find no more to take leave on
  // their own, after the list.
  std::exception_ptr failure;
  for (;;) {
    std::unique_lock<std::mutex> hold(lock_);
    if (remaining_ == 0) {
      tasks_ = nullptr;
      failure = failure_;
      failure_ = nullptr;
      break;
    }
    hold.unlock();
    std::this_thread::yield();
  }
  if (failure) std::rethrow_exception(failure);
}

void runPathTasks(PathWorkers& workers, const BesselianCore& core,
                  const std::vector<PathTask>& tasks) {
  std::vector<NullPlotter> quiet(workers.size());
  std::vector<BesselianCore> cores(workers.size(), core);
  for (std::size_t i = 0; i < cores.size(); ++i) cores[i].plotter = &quiet[i];
  std::vector<WorkerTask> list;
  list.reserve(tasks.size());
  for (const PathTask& t : tasks)
    list.push_back(WorkerTask{[&t, &cores](std::size_t worker) { t.run(cores[worker]); }, t.after});
  workers.run(list);
}

}  // namespace saku
