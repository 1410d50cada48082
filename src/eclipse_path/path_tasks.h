// The curves of the exchange files are independent of one another (each a function of the
// instant, on the record's elements alone): they are solved as tasks on several threads, each
// thread with a geometry core of its own, and every task keeps its result in a place of its
// own, so that what is gathered afterwards is the same whatever the number of threads and
// whichever thread took which task. The files' texts are written feature by feature alike.
//
// The threads are started once, by PathWorkers, before the work is known (they come up while
// the caller reads the catalogue and solves the frame), and wait for it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "besselian/besselian_state.h"

namespace saku {

// How many threads the exchange files' curves may use: as many as the process may run at once
// (its CPU affinity), at most kMostPathThreads; 1 where threads cannot be had (the WebAssembly
// build).
inline constexpr std::size_t kMostPathThreads = 8;
std::size_t pathThreads();

// One task of a list: `run` is given the number of the thread it runs on (0 the caller's, up
// to PathWorkers::size() - 1); it begins only when every task of the list named in `after`
// (their indices) has ended.
struct WorkerTask {
  std::function<void(std::size_t worker)> run;
  std::vector<std::size_t> after;
};

// A task of the path's curves: solves with `core` (the thread's own copy of the caller's core,
// its plotter one that draws nothing; core.state is overwritten freely).
struct PathTask {
  std::function<void(BesselianCore& core)> run;
  std::vector<std::size_t> after;
};

class PathWorkers {
 public:
  // Given: threads  how many threads run the tasks, the caller's one of them (1: the caller
  //                 alone, no thread started). A thread that cannot be started leaves its
  //                 share to the others.
  explicit PathWorkers(std::size_t threads = pathThreads());
  ~PathWorkers();
  PathWorkers(const PathWorkers&) = delete;
  PathWorkers& operator=(const PathWorkers&) = delete;

  // The threads that may run tasks, the caller's included (those that could not be started
  // leave their share to the others; their numbers are never given to a task).
  std::size_t size() const { return count_; }

  // No more lists: the threads end on their own (the destructor lets them go too), and run()
  // does every task on the caller's thread from now on.
  void release();

  // Runs every task once (each `after` naming earlier tasks of the list only), on the
  // threads and on the caller's; returns when all have ended. An exception thrown by a task
  // is thrown here again (the first one, once every task has ended or been left).
  void run(const std::vector<WorkerTask>& tasks);

 private:
  // What the threads share with the caller, kept alive by each of them: they are never waited
  // for (one that has not even started when the work is done ends on its own, or with the
  // process).
  struct Shared;
  static void serve(Shared& shared, std::size_t worker);
  static void work(Shared& shared, std::size_t worker);

  std::size_t count_;
  std::shared_ptr<Shared> shared_;
};

// The tasks run on the workers, each on its thread's own copy of `core` (record set, only
// read; its plotter is not used).
void runPathTasks(PathWorkers& workers, const BesselianCore& core,
                  const std::vector<PathTask>& tasks);

}  // namespace saku
