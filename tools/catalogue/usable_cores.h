// The number of processors this process may run on: the CPUs of its affinity mask (taskset,
// cgroup cpusets, a batch scheduler's share), not every core of the machine.
#pragma once

namespace saku::builder {

// Returns the CPUs in the calling thread's affinity mask; where the mask cannot be read, the
// machine's hardware threads; 1 when neither is known. Never 0.
unsigned usableCores();

}  // namespace saku::builder
