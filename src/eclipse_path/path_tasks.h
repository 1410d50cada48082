// The curves of the exchange files are independent of one another (each a function of the
// instant, on the record's elements alone): they are solved as tasks on several threads, each
// thread with a geometry core of its own, and every task keeps its result in a place of its
// own, so that what is gathered afterwards is the same whatever the number of threads and
// whichever thread took which task.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "besselian/besselian_state.h"

namespace saku {

// One task: solves with `core` (the thread's own copy of the caller's core, its plotter one
// that draws nothing; core.state is overwritten freely) and keeps its result where it was told.
using PathTask = std::function<void(BesselianCore& core)>;

// How many threads the exchange files' curves may use: as many as the process may run at once
// (its CPU affinity), at most kMostPathThreads; 1 where threads cannot be had (the WebAssembly
// build).
inline constexpr std::size_t kMostPathThreads = 8;
std::size_t pathThreads();

// Given:     core     record set (only read); its plotter is not used
//            tasks    run each once, in any order, on up to `threads` threads (the calling
//                     thread one of them); a thread that cannot be started leaves its share to
//                     the others
// Returned:  when every task has run. An exception thrown by a task is thrown here again (the
//            first one, after every thread has stopped).
void runPathTasks(const BesselianCore& core, const std::vector<PathTask>& tasks,
                  std::size_t threads);

}  // namespace saku
