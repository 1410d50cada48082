// deltat.tab of any content: parseDeltaTTable, then Delta T read from what it accepted.
//
// Checks: a refused table is empty and its message names the file; an accepted one has as
// many years as values, at least two rows, years strictly increasing and reaching from
// kFirstTableYear to kLastTableYear, every number finite and every Delta T within its
// bounds; inside the table's span Delta T
// lies between the two rows around the instant.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "catalogue/delta_t_table.h"
#include "fuzz_support.h"

using namespace saku;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  DeltaTTable table;
  std::string message;
  const bool ok = parseDeltaTTable(in, "fuzz.tab", table, message);
  if (!ok) {
    FUZZ_CHECK(table.years.empty() && table.seconds.empty());
    FUZZ_CHECK(message.rfind("fuzz.tab", 0) == 0);
    return 0;
  }
  FUZZ_CHECK(message.empty());
  FUZZ_CHECK(table.years.size() == table.seconds.size() && table.years.size() >= 2);
  FUZZ_CHECK(table.years.front() <= kFirstTableYear && table.years.back() >= kLastTableYear);
  for (size_t i = 0; i < table.years.size(); ++i) {
    FUZZ_CHECK(std::isfinite(table.years[i]) && table.seconds[i] >= kLeastTableDeltaT &&
               table.seconds[i] <= kGreatestTableDeltaT);
    if (i > 0) FUZZ_CHECK(table.years[i] > table.years[i - 1]);
  }
  for (double year : {kFirstTableYear, -500.0, 1620.0, 2024.27, kLastTableYear}) {
    const auto above = std::upper_bound(table.years.begin(), table.years.end(), year);
    const size_t i = static_cast<size_t>(above - table.years.begin());
    const double a = table.seconds[i == 0 ? 0 : i - 1];
    const double b = table.seconds[std::min(i, table.seconds.size() - 1)];
    const double dt = tableDeltaT(table, year);
    // Between the two rows around it, up to the rounding of the interpolation (an interval
    // that spans more than the doubles can hold gives an infinite slope: not a finite value).
    if (std::isfinite(dt))
      FUZZ_CHECK(dt >= std::min(a, b) - 1e-6 * (1 + std::fabs(a) + std::fabs(b)) &&
                 dt <= std::max(a, b) + 1e-6 * (1 + std::fabs(a) + std::fabs(b)));
  }
  return 0;
}
