// The Delta T of the table looked up from a hint is the number the lookup without one gives,
// bit for bit, whatever the hint: right, wrong, at either end or beyond the table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "catalogue/delta_t_table.h"

namespace saku {
namespace {

TEST(DeltaTHint, EveryHintGivesTheLookupWithoutOne) {
  const DeltaTTable table{{-3001, -500, 0, 10, 10.25, 1600, 4001}, {100, 60, 50, 70, 70.5, 30, 1000}};
  std::vector<double> years = {-5000, 5000};
  for (double y : table.years)
    for (double d : {-1.0, -1e-9, 0.0, 1e-9, 0.1, 1.0}) years.push_back(y + d);
  int compared = 0;
  for (double year : years)
    for (std::size_t hint = 0; hint <= table.years.size() + 1; ++hint) {
      std::size_t h = hint;
      const double withHint = tableDeltaT(table, year, h);
      EXPECT_EQ(withHint, tableDeltaT(table, year)) << "year " << year << ", hint " << hint;
      EXPECT_LE(h, table.years.size() - 2);
      // The hint left behind finds the same again.
      std::size_t again = h;
      EXPECT_EQ(tableDeltaT(table, year, again), withHint);
      EXPECT_EQ(again, h);
      ++compared;
    }
  std::size_t h = 3;
  EXPECT_TRUE(std::isnan(tableDeltaT(table, std::nan(""), h)));
  std::printf("%d lookups with a hint compared with the lookup without one\n", compared);
}

}  // namespace
}  // namespace saku
