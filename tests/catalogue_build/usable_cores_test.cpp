// The builder starts one worker per CPU the process may run on: under taskset (or a cgroup
// cpuset) that is the mask, not every core of the machine.
#include <gtest/gtest.h>
#include <sched.h>

#include <vector>

#include "../../tools/catalogue/usable_cores.h"

namespace saku::builder {
namespace {

TEST(UsableCores, FollowsTheAffinityMask) {
  cpu_set_t original;
  CPU_ZERO(&original);
  ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
  std::vector<int> allowed;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &original)) allowed.push_back(c);
  ASSERT_FALSE(allowed.empty());
  EXPECT_EQ(usableCores(), allowed.size());

  // Narrowed to one CPU, then to two when the process has them.
  for (size_t keep : {size_t{1}, size_t{2}}) {
    if (keep > allowed.size()) break;
    cpu_set_t narrow;
    CPU_ZERO(&narrow);
    for (size_t i = 0; i < keep; ++i) CPU_SET(allowed[i], &narrow);
    ASSERT_EQ(sched_setaffinity(0, sizeof narrow, &narrow), 0);
    EXPECT_EQ(usableCores(), keep) << "affinity mask of " << keep << " CPU(s)";
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
  EXPECT_EQ(usableCores(), allowed.size());
}

}  // namespace
}  // namespace saku::builder
