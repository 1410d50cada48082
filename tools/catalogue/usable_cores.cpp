#include "usable_cores.h"

#include <sched.h>

#include <thread>

namespace saku::builder {

unsigned usableCores() {
#ifdef __linux__
  // A mask of 1024 CPUs first; a machine with more asks for a larger set (EINVAL).
  for (int size = 1024; size <= (1 << 16); size *= 4) {
    cpu_set_t* set = CPU_ALLOC(size);
    if (!set) break;
    const size_t bytes = CPU_ALLOC_SIZE(size);
    CPU_ZERO_S(bytes, set);
    const int rc = sched_getaffinity(0, bytes, set);
    const int count = rc == 0 ? CPU_COUNT_S(bytes, set) : 0;
    CPU_FREE(set);
    if (count > 0) return static_cast<unsigned>(count);
    if (rc == 0) break;
  }
#endif
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware ? hardware : 1;
}

}  // namespace saku::builder
