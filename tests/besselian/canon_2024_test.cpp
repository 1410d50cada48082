// The total eclipse of 2024 April 8 (Saros 139) against the published canon, when the canon's
// table is found (SAKU_REFERENCE_DIR, or the repository's copy in tests/reference/).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "besselian/contacts.h"
#include "../support/canon_elements.h"
#include "besselian_fixture.h"

namespace saku {
namespace {

std::vector<std::string> splitCsv(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream in(line);
  std::string cell;
  while (std::getline(in, cell, ',')) cells.push_back(cell);
  return cells;
}

// The canon's row for the given TD date as column name -> text; empty when not found.
std::map<std::string, std::string> canonRow(const std::string& path, int year, int month,
                                            int day) {
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, line)) return {};
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const std::vector<std::string> names = splitCsv(line);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> cells = splitCsv(line);
    if (cells.size() != names.size()) continue;
    std::map<std::string, std::string> row;
    for (size_t i = 0; i < names.size(); ++i) row[names[i]] = cells[i];
    if (std::stoi(row["td_year"]) == year && std::stoi(row["td_month"]) == month &&
        std::stoi(row["td_day"]) == day) {
      return row;
    }
  }
  return {};
}

TEST(Canon, TotalEclipseOf2024April8) {
  const CanonLocation& canon = canonElements();
  if (canon.path.empty()) GTEST_SKIP() << canon.looked;
  const std::string path = canon.path;
  std::map<std::string, std::string> row = canonRow(path, 2024, 4, 8);
  ASSERT_FALSE(row.empty()) << "2024-04-08 not in " << path;
  auto num = [&](const std::string& name) { return std::stod(row.at(name)); };

  // Our record keeps mu linear and d, l1, l2 quadratic; the canon's higher terms are zero
  // or far below the tolerances here.
  EclipseRecord r;
  r.type = kTypeCentralTotal;
  r.t0 = num("t0");
  for (int k = 0; k < 4; ++k) {
    r.x[k] = num("x" + std::to_string(k));
    r.y[k] = num("y" + std::to_string(k));
  }
  for (int k = 0; k < 3; ++k) {
    r.d[k] = num("d" + std::to_string(k));
    r.l1[k] = num("l1" + std::to_string(k));
    r.l2[k] = num("l2" + std::to_string(k));
  }
  r.mu[0] = num("mu0");
  r.mu[1] = num("mu1");
  r.tanF1 = num("tanf1");
  r.tanF2 = num("tanf2");
  EXPECT_EQ(num("mu2"), 0.0);

  testing::CoreFixture f(r);
  // The canon's own Delta T, so that its longitude can be compared directly.
  const double deltaT = num("nasa_delta_t");
  ASSERT_EQ(deltaT, 74.0);
  const GreatestEclipse g = greatestEclipse(f.core, 0.0, deltaT, r.type, 0);
  ASSERT_TRUE(g.centralPointFound);

  const double secondsTd = (r.t0 + g.t) * 3600.0;
  const double canonSeconds = num("td_h") * 3600 + num("td_m") * 60 + num("td_s");
  const struct {
    const char* name;
    double got, want, tolerance;
  } cases[] = {
      {"greatest eclipse, s TD", secondsTd, canonSeconds, 2.0},
      {"gamma", g.gamma, num("gamma"), 0.00005},
      {"latitude, deg", g.place.latitude, 25.3, 0.1},
      {"longitude, deg", g.place.longitude, -104.1, 0.1},
      {"path width, km", g.width, 197.5, 197.5 * 0.01},
      {"central duration, s", std::fabs(g.duration) * 3600.0, 4 * 60 + 28, 2.0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(c.got, c.want, c.tolerance) << c.name;
    std::printf("2024-04-08 %-24s %12.5f canon %12.5f error %9.5f (tolerance %g)\n", c.name,
                c.got, c.want, c.got - c.want, c.tolerance);
  }
  EXPECT_LT(g.duration, 0.0);  // total
}

}  // namespace
}  // namespace saku
