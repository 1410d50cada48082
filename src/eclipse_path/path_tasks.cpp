#include "eclipse_path/path_tasks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "besselian/plotter.h"
#include "common/worker_pool.h"

namespace saku {
namespace {

// How long a thread without work looks for more before it sleeps: the work of one process
// comes in lists a few milliseconds apart, and a sleeping thread takes about a millisecond to
// wake on an idle machine.
constexpr auto kLookingFor = std::chrono::milliseconds(20);
// How long a thread whose remaining tasks wait for others looks before it sleeps.
constexpr auto kLookingForTask = std::chrono::microseconds(500);

}  // namespace

std::size_t pathThreads() { return usableThreads(kMostPathThreads); }

struct PathWorkers::Shared {
  std::mutex lock;
  std::condition_variable wake;      // a new list, or the end
  std::condition_variable progress;  // a task of the list has ended
  std::atomic<std::uint64_t> generation{0};
  bool stop = false;
  // The list in hand (null between lists), what is taken and what has ended.
  const std::vector<WorkerTask>* tasks = nullptr;
  std::vector<char> taken, ended;
  std::size_t remaining = 0;
  std::exception_ptr failure;
};

PathWorkers::PathWorkers(std::size_t threads)
    : count_(1), shared_(std::make_shared<Shared>()) {
  if (threads < 2) return;
  // Only the first thread is started here, and it starts the others: the caller goes on at
  // once (a thread's start costs its starter some 50 microseconds).
  // Each thread starts away from the caller's CPU and its starter's.
  const CpuPlaces places = CpuPlaces::here();
  try {
    PlacedThread(places, [shared = shared_, threads, places] {
      for (std::size_t i = 2; i < threads; ++i) {
        try {
          PlacedThread(places, [shared, i] { serve(*shared, i); }).detach();
        } catch (const std::system_error&) {
          break;  // no more threads: those started and the caller's do the work
        }
      }
      serve(*shared, 1);
    }).detach();
    count_ = threads;
  } catch (const std::system_error&) {
    // no thread at all: the caller does the work
  }
}

PathWorkers::~PathWorkers() { release(); }

void PathWorkers::release() {
  Shared& s = *shared_;
  {
    const std::lock_guard<std::mutex> hold(s.lock);
    if (s.stop) return;
    s.stop = true;
    s.generation.fetch_add(1);
  }
  s.wake.notify_all();
}

void PathWorkers::serve(Shared& s, std::size_t worker) {
  std::uint64_t seen = 0;
  for (;;) {
    // Looks for the next list for a while, then sleeps until it comes.
    const auto until = std::chrono::steady_clock::now() + kLookingFor;
    while (s.generation.load() == seen && std::chrono::steady_clock::now() < until)
      std::this_thread::yield();
    std::unique_lock<std::mutex> hold(s.lock);
    s.wake.wait(hold, [&] { return s.generation.load() != seen; });
    seen = s.generation.load();
    if (s.stop) return;
    hold.unlock();
    work(s, worker);
  }
}

void PathWorkers::work(Shared& s, std::size_t worker) {
  std::unique_lock<std::mutex> hold(s.lock);
  auto waitingSince = std::chrono::steady_clock::now();
  // The list is looked up again after every wait: a thread that comes late may find it ended
  // (null), or the next one in its place.
  while (s.tasks != nullptr && s.remaining > 0) {
    const std::vector<WorkerTask>& tasks = *s.tasks;
    // The first task not taken whose tasks before it have ended.
    std::size_t next = tasks.size();
    for (std::size_t i = 0; i < tasks.size() && next == tasks.size(); ++i) {
      if (s.taken[i]) continue;
      bool ready = true;
      for (std::size_t a : tasks[i].after) ready = ready && s.ended[a];
      if (ready) next = i;
    }
    if (next == tasks.size()) {
      // Everything left waits for tasks in hand on other threads: looked for a while, then
      // slept until one of them ends (the thread that ends it goes on with what it lets
      // begin).
      if (std::chrono::steady_clock::now() < waitingSince + kLookingForTask) {
        hold.unlock();
        std::this_thread::yield();
        hold.lock();
      } else {
        s.progress.wait(hold);
      }
      continue;
    }
    waitingSince = std::chrono::steady_clock::now();
    s.taken[next] = 1;
    hold.unlock();
    try {
      tasks[next].run(worker);
    } catch (...) {
      const std::lock_guard<std::mutex> again(s.lock);
      if (!s.failure) s.failure = std::current_exception();
    }
    hold.lock();
    s.ended[next] = 1;  // the list cannot have changed: its caller waits for this
    --s.remaining;
    s.progress.notify_all();
  }
}

void PathWorkers::run(const std::vector<WorkerTask>& tasks) {
  if (tasks.empty()) return;
  Shared& s = *shared_;
  {
    const std::lock_guard<std::mutex> hold(s.lock);
    s.tasks = &tasks;
    s.taken.assign(tasks.size(), 0);
    s.ended.assign(tasks.size(), 0);
    s.remaining = tasks.size();
    s.failure = nullptr;
    s.generation.fetch_add(1);
  }
  s.wake.notify_all();
  work(s, 0);
  // Every task taken by another thread ends there; threads that find no more to take leave on
  // their own, after the list.
  std::exception_ptr failure;
  // The caller looks (it goes on at once, where a sleeping thread takes its time to wake).
  for (;;) {
    std::unique_lock<std::mutex> hold(s.lock);
    if (s.remaining == 0) {
      s.tasks = nullptr;
      failure = s.failure;
      s.failure = nullptr;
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
