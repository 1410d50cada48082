/*
 * Collects timed events from any thread in a fixed in-memory array, and prints them to stderr on
 * request when SAKU_TRACE is set.
 */
#pragma once
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <pthread.h>
namespace probe {
/* Only the pointer in what is kept, so its text must outlive dump(). */
struct Ev { const char* what; long long ns; unsigned long th; int n; };
inline Ev evs[4096];
inline std::atomic<int> nev{0};
inline long long nowNs() { timespec t; clock_gettime(CLOCK_MONOTONIC, &t); return t.tv_sec * 1000000000LL + t.tv_nsec; }
/* fetch_add gives each caller its own slot without a lock; events after the 4096th are dropped,
   though nev counts on. */
inline void mark(const char* w, int n = -1) { int i = nev.fetch_add(1); if (i < 4096) evs[i] = Ev{w, nowNs(), (unsigned long)pthread_self(), n}; }
inline void dump() {
  if (!std::getenv("SAKU_TRACE")) return;
  int n = nev.load(); if (n > 4096) n = 4096;
  long long base = evs[0].ns; std::fprintf(stderr, "ABS main %lld\n", base);
  /* Milliseconds since slot 0: 2500000 ns later prints as 2.500. */
  for (int i = 0; i < n; ++i) std::fprintf(stderr, "%8.3f %lx %s %d\n", (evs[i].ns - base) / 1e6, evs[i].th & 0xffffff, evs[i].what, evs[i].n);
}
}
