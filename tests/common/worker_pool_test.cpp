#include "common/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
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
// Places are counted round the CPUs the process may use, from the computation's own, skipping
// those it may not use; with one CPU, or the computation's unknown, threads are not placed.
TEST(PlacedThread, PlacesCountRoundTheAllowedCpus) {
  CpuPlaces p;
  CPU_ZERO(&p.allowed);
  for (int cpu : {1, 4, 6}) CPU_SET(cpu, &p.allowed);
  p.first = 4;
  const struct {
    std::size_t place;
    int cpu;
  } cases[] = {{0, 4}, {1, 6}, {2, 1}, {3, 4}, {4, 6}, {7, 6}};
  for (const auto& c : cases) EXPECT_EQ(PlacedThread::cpuAt(p, c.place), c.cpu) << "place " << c.place;

  CpuPlaces unknown = p;
  unknown.first = -1;
  EXPECT_EQ(PlacedThread::cpuAt(unknown, 1), -1);
  CpuPlaces one;
  CPU_ZERO(&one.allowed);
  CPU_SET(3, &one.allowed);
  one.first = 3;
  EXPECT_EQ(PlacedThread::cpuAt(one, 1), -1);
}

// A placed thread runs its body once, free to run on every CPU the computation may use: it is
// not left on the one it was started on. The computation here may use two CPUs with another
// between them (where the machine has three), so that a place counted wrong would show.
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
    threads.emplace_back(places, i + 1, [&seen, &runs, i] {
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
