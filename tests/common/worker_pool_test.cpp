#include "common/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <initializer_list>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace saku {
namespace {

// Every item of a list done exactly once by the threads of a run, for pools of several sizes
// and several runs one after another on the same pool.
TEST(WorkerPool, EveryItemOnceAndEveryThreadOncePerRun) {
  for (std::size_t workers : {0u, 1u, 3u, 7u}) {
    WorkerPool pool(workers);
    EXPECT_EQ(pool.workers(), workers);
    for (int round = 0; round < 20; ++round) {
      constexpr std::size_t kItems = 500;
      std::vector<std::atomic<int>> hits(kItems);
      std::atomic<std::size_t> next{0};
      std::mutex lock;
      std::multiset<std::thread::id> callers;
      pool.run([&] {
        {
          const std::lock_guard<std::mutex> hold(lock);
          callers.insert(std::this_thread::get_id());
        }
        for (std::size_t i; (i = next.fetch_add(1)) < kItems;) hits[i].fetch_add(1);
      });
      for (std::size_t i = 0; i < kItems; ++i)
        ASSERT_EQ(hits[i].load(), 1) << "item " << i << ", " << workers << " workers";
      EXPECT_EQ(callers.size(), workers + 1);
      std::set<std::thread::id> distinct(callers.begin(), callers.end());
      EXPECT_EQ(distinct.size(), workers + 1) << "a thread ran the job twice in one run";
    }
  }
}

// start() returns while the workers work; wait() returns only when they are done, so what
// they wrote is there to read.
TEST(WorkerPool, WaitSeesWhatTheWorkersDid) {
  WorkerPool pool(4);
  std::atomic<int> started{0}, finished{0};
  std::atomic<bool> release{false};
  pool.start([&] {
    started.fetch_add(1);
    while (!release.load()) std::this_thread::yield();
    finished.fetch_add(1);
  });
  while (started.load() < 4) std::this_thread::yield();
  EXPECT_EQ(finished.load(), 0);
  release.store(true);
  pool.wait();
  EXPECT_EQ(finished.load(), 4);
}

// A job that throws on a worker is reported to the caller once, and the pool serves the next
// run as before.
TEST(WorkerPool, AWorkersFailureIsThrownByWaitAndThePoolGoesOn) {
  WorkerPool pool(3);
  const std::thread::id caller = std::this_thread::get_id();
  EXPECT_THROW(pool.run([&] {
                 if (std::this_thread::get_id() != caller) throw std::runtime_error("worker");
               }),
               std::runtime_error);
  std::atomic<int> calls{0};
  EXPECT_NO_THROW(pool.run([&] { calls.fetch_add(1); }));
  EXPECT_EQ(calls.load(), 4);
}

// After stop() a run is the caller's alone, and still done whole.
TEST(WorkerPool, AStoppedPoolLeavesTheRunToTheCaller) {
  WorkerPool pool(3);
  std::atomic<int> calls{0};
  pool.run([&] { calls.fetch_add(1); });
  EXPECT_EQ(calls.load(), 4);
  pool.stop();
  pool.stop();  // a second stop is no fault
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> others{0};
  calls = 0;
  pool.run([&] {
    calls.fetch_add(1);
    if (std::this_thread::get_id() != caller) others.fetch_add(1);
  });
  EXPECT_EQ(calls.load(), 1);
  EXPECT_EQ(others.load(), 0);
}

#ifdef SAKU_PLACED_THREADS
// A thread may start on any CPU of the process but the computation's and its starter's; where
// that leaves none, on any of the process's.
TEST(PlacedThread, StartsAwayFromTheComputationsCpus) {
  auto set = [](std::initializer_list<int> cpus) {
    cpu_set_t s;
    CPU_ZERO(&s);
    for (int c : cpus) CPU_SET(c, &s);
    return s;
  };
  const struct {
    std::initializer_list<int> allowed;
    int first, starter;
    std::initializer_list<int> starting;
  } cases[] = {
      {{1, 4, 6}, 4, 6, {1}},           // the computation's CPU and the starter's left out
      {{1, 4, 6}, 4, 4, {1, 6}},        // the computation starts the thread itself
      {{1, 4, 6}, 4, -1, {1, 6}},       // the starter's CPU unknown
      {{1, 4, 6}, 4, 9, {1, 6}},        // the starter on a CPU the process may not use
      {{3}, 3, 3, {3}},                 // one CPU: that one
      {{2, 5}, 2, 5, {2, 5}},           // none left: any
  };
  for (const auto& c : cases) {
    CpuPlaces p;
    p.allowed = set(c.allowed);
    p.first = c.first;
    const cpu_set_t got = PlacedThread::startingCpus(p, c.starter);
    const cpu_set_t want = set(c.starting);
    EXPECT_TRUE(CPU_EQUAL(&got, &want)) << "first " << c.first << ", starter " << c.starter
                                        << ": " << CPU_COUNT(&got) << " CPUs";
  }
}

// A placed thread runs its body once, free to run on every CPU the computation may use: it is
// not left on those it was started on. The computation here may use two CPUs with another
// between them (where the machine has three).
TEST(PlacedThread, ItsBodyRunsOnceFreeOnEveryAllowedCpu) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  std::vector<int> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &before)) cpus.push_back(cpu);
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  CPU_SET(cpus.front(), &allowed);
  if (cpus.size() >= 3) CPU_SET(cpus[2], &allowed);
  ASSERT_EQ(sched_setaffinity(0, sizeof allowed, &allowed), 0);
  const CpuPlaces places = CpuPlaces::here();

  constexpr std::size_t kThreads = 5;
  std::vector<cpu_set_t> seen(kThreads);
  std::vector<std::atomic<int>> runs(kThreads);
  std::vector<PlacedThread> threads;
  for (std::size_t i = 0; i < kThreads; ++i)
    threads.emplace_back(places, [&seen, &runs, i] {
      sched_getaffinity(0, sizeof seen[i], &seen[i]);
      runs[i].fetch_add(1);
    });
  for (PlacedThread& t : threads) {
    EXPECT_TRUE(t.joinable());
    t.join();
    EXPECT_FALSE(t.joinable());
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
  for (std::size_t i = 0; i < kThreads; ++i) {
    EXPECT_EQ(runs[i].load(), 1) << "thread " << i;
    EXPECT_TRUE(CPU_EQUAL(&seen[i], &allowed))
        << "thread " << i << " may run on " << CPU_COUNT(&seen[i]) << " CPUs, not on the "
        << CPU_COUNT(&allowed) << " allowed";
  }
}
#endif

TEST(WorkerPool, ThreadsAreAtLeastOneAndAtMostAsked) {
  for (std::size_t most : {1u, 2u, 8u, 1000u}) {
    const std::size_t n = usableThreads(most);
    EXPECT_GE(n, 1u);
    EXPECT_LE(n, most);
  }
}

}  // namespace
}  // namespace saku
