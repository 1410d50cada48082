// The committed element files against the Five Millennium Canon of Solar Eclipses, when its
// element table is found (see tests/support/canon_elements.h: SAKU_REFERENCE_DIR, or the
// repository's copy in tests/reference/).
// Prints every figure with its tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "../../tools/catalogue/canon_comparison.h"
#include "../support/canon_elements.h"

namespace saku::builder {
namespace {

TEST(CatalogueCanon, AgreesWithTheFiveMillenniumCanon) {
  const CanonLocation& canon = canonElements();
  if (canon.path.empty()) GTEST_SKIP() << canon.looked;
  const std::string csv = canon.path;
  const CanonTolerances tol;
  CanonComparison c;
  std::string error;
  ASSERT_TRUE(compareWithCanon(csv, std::string(SAKU_SOURCE_DIR) + "/data", tol, &c, &error))
      << error;
  std::printf("%s", c.report.c_str());

  EXPECT_EQ(c.canonCount, 11898);
  EXPECT_EQ(c.matched, c.canonCount);
  EXPECT_TRUE(c.unmatched.empty());
  EXPECT_EQ(static_cast<int>(c.extras.size()), c.gappedExtras) << "extra eclipses";
  EXPECT_EQ(c.sarosEqual, c.matched);
  EXPECT_EQ(c.lunationEqual, c.matched);
  EXPECT_GE(c.typeEqual, tol.typeAgreement * c.matched);
  auto worst = [](const EraFigures& e) { return std::fmax(std::fabs(e.dtMin), std::fabs(e.dtMax)); };
  EXPECT_LE(worst(c.present), tol.greatestSecondsPresent);
  EXPECT_LE(worst(c.modern), tol.greatestSecondsModern);
  EXPECT_LE(worst(c.all), tol.greatestSecondsAll);
  EXPECT_LE(c.modern.gamma, tol.gammaModern);
  EXPECT_LE(c.modern.magnitude, tol.magnitudeModern);
  // The canon's Moon runs ahead of DE431 in the remote past, never behind: greatest eclipse
  // is earlier in our files in every span before 1500.
  for (const EraFigures& e : c.eras) {
    if (e.lastYear <= 1500) {
      EXPECT_LT(e.dtMax, 0.0) << e.firstYear;
    }
  }
  EXPECT_TRUE(c.withinTolerances);
}

}  // namespace
}  // namespace saku::builder
