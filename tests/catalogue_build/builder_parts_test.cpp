// The ephemeris-free parts of the catalogue builder: calendar, Saros numbering, the text of one
// eclipse and the judging of an eclipse from its elements.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/calendar.h"
#include "../../tools/catalogue/eclipse_geometry.h"
#include "../../tools/catalogue/element_file.h"
#include "../../tools/catalogue/saros.h"

namespace saku::builder {
namespace {

struct DateCase {
  double jd;
  int year, month, day;
};

TEST(CatalogueCalendar, JulianAndGregorianDates) {
  const DateCase cases[] = {
      {2451545.0, 2000, 1, 1},      // J2000.0, noon
      {2299159.5, 1582, 10, 4},     // last Julian day
      {2299160.5, 1582, 10, 15},    // first Gregorian day
      {1721057.5, 0, 1, 1},         // year 0 = 1 BC, Julian
      {1721117.5, 0, 3, 1},         // year 0 is a Julian leap year: Feb has 29 days
      {625307.5, -3000, 1, 1},     // 1712 Julian years after JD 0
      {3182394.5, 4000, 12, 31},
      {0.0, -4712, 1, 1},
  };
  for (const DateCase& c : cases) {
    const CalendarDate d = calendarFromJd(c.jd);
    EXPECT_EQ(d.year, c.year) << c.jd;
    EXPECT_EQ(d.month, c.month) << c.jd;
    EXPECT_EQ(d.day, c.day) << c.jd;
    const double back = jdFromCalendar(c.year, c.month, c.day + d.dayFraction);
    EXPECT_DOUBLE_EQ(back, c.jd) << c.jd;
  }
  EXPECT_NEAR(calendarFromJd(2460409.262840).dayFraction * 24.0, 18.308, 0.001);
}

TEST(CatalogueSaros, SeriesFromLunationNumber) {
  struct Case { int lunation, saros; };
  // Known eclipses: 2024 Apr 8, 2017 Aug 21, 1999 Aug 11, 2023 Oct 14, 2023 Apr 20,
  // 2014 Apr 29, and one Saros (223 lunations) and one inex (358) away from 2024 Apr 8.
  const Case cases[] = {{300, 139}, {218, 145}, {-5, 145}, {294, 134}, {288, 129},
                        {177, 148}, {300 + 223, 139}, {300 - 223 * 40, 139},
                        {300 + 358, 140}, {300 - 358, 138}};
  for (const Case& c : cases) EXPECT_EQ(sarosFromLunation(c.lunation), c.saros) << c.lunation;
  EXPECT_NEAR(meanNewMoonJd(0), 2451550.09766, 1e-9);
}

TEST(CatalogueFileTable, SpansAndNames) {
  const std::vector<ElementFileSpan>& spans = elementFileSpans();
  ASSERT_EQ(spans.size(), 35u);
  EXPECT_EQ(spans.front().name, "ecbc28.PRN");
  EXPECT_EQ(spans.front().firstYear, -3000);
  EXPECT_EQ(spans.back().name, "ecad40.PRN");
  EXPECT_EQ(spans.back().lastYear, 4000);
  for (size_t i = 1; i < spans.size(); ++i) {
    EXPECT_EQ(spans[i].firstYear, spans[i - 1].lastYear + 1) << spans[i].name;
  }
  struct Case { int year; const char* name; };
  const Case cases[] = {{-3000, "ecbc28.PRN"}, {-2800, "ecbc28.PRN"}, {-2799, "ecbc26.PRN"},
                        {0, "ecbc00.PRN"},     {1, "ecad02.PRN"},     {1950, "ecad20.PRN"},
                        {1951, "ecad22.PRN"},  {2200, "ecad22.PRN"},  {2201, "ecad24.PRN"},
                        {4000, "ecad40.PRN"}};
  for (const Case& c : cases) {
    const ElementFileSpan* s = spanForYear(c.year);
    ASSERT_NE(s, nullptr) << c.year;
    EXPECT_EQ(s->name, c.name) << c.year;
  }
  EXPECT_EQ(spanForYear(-3001), nullptr);
  EXPECT_EQ(spanForYear(4001), nullptr);
  EXPECT_EQ(spanByName("ecad23.PRN"), nullptr);
}

TEST(CatalogueText, ThreeLinesOfTenElevenTenWithCrLf) {
  EclipseRecord r;
  r.year = -1234;
  r.month = 5;
  r.day = 6;
  r.type = 4;
  r.magnitude = 1.000123456;
  r.spare1 = -0.4;
  r.julianDay = 1270000.123456789;
  r.spare2 = -40000;
  r.saros = 12;
  r.t0 = 23;
  r.x[3] = -1e-12;  // rounds to zero: written without a sign
  r.mu[0] = 359.999999999;
  const std::string text = formatEclipse(r);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t p; (p = text.find("\r\n", start)) != std::string::npos; start = p + 2) {
    lines.push_back(text.substr(start, p - start));
  }
  ASSERT_EQ(start, text.size()) << "text must end with CR LF";
  ASSERT_EQ(lines.size(), 3u);
  const size_t expected[] = {10, 11, 10};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(lines[i].find('\n'), std::string::npos);
    EXPECT_EQ(lines[i].find("  "), std::string::npos);
    std::istringstream in(lines[i]);
    size_t n = 0;
    for (double v; in >> v;) ++n;
    EXPECT_EQ(n, expected[i]) << lines[i];
  }
  EXPECT_EQ(lines[0].rfind("-1234 5 6 4 1.00012 -0.40000 1270000.123457 -40000 12 23.0", 0), 0u)
      << lines[0];
  EXPECT_EQ(text.find("-0.000"), std::string::npos) << text;
}

// The example record of the geometry core: a central total eclipse, axis 0.27 from the centre.
ElementPolynomials exampleElements() {
  ElementPolynomials p;
  const double x[] = {0.1, 0.55, 0, -0.000008}, y[] = {0.25, -0.15, -0.0001, 0.000002};
  for (int k = 0; k < 4; ++k) {
    p.x[k] = x[k];
    p.y[k] = y[k];
  }
  p.d[0] = 20;
  p.d[1] = 0.004;
  p.mu[0] = 100;
  p.mu[1] = 15.004;
  p.l1[0] = 0.54;
  p.l1[1] = 0.0001;
  p.l1[2] = -0.00001;
  p.l2[0] = -0.006;
  p.l2[1] = 0.0001;
  p.l2[2] = -0.00001;
  p.tanF1 = 0.0046;
  p.tanF2 = 0.00458;
  return p;
}

TEST(CatalogueGeometry, TypeFollowsWhereAxisAndConesMeetTheEarth) {
  struct Case {
    double yShift;   // added to y0
    double l2Shift;  // added to l2[0]
    int type;        // 0: no eclipse
  };
  // Greatest eclipse of the example lies at about gamma 0.267 (central).
  const Case cases[] = {
      {0.0, 0.0, kTypeCentralTotal},
      {0.0, 0.016, kTypeCentralAnnular},   // umbra at the surface +0.006..+0.01: annular
      {0.0, 0.0075, kTypeAnnularTotal},    // total near greatest, annular at the ends
      {0.74, 0.0075, kTypeCentralAnnular}, // farther out the surface is nearer the plane
      {0.76, 0.0, kTypeNonCentralTotal},   // axis passes just outside the north limb
      {0.76, 0.02, kTypeNonCentralAnnular},
      {0.76, 0.0075, kTypePartial},        // umbra too thin to reach the limb
      {1.0, 0.0, kTypePartial},
      {1.30, 0.0, kTypePartial},           // penumbra (0.54) still reaches the limb
      {1.35, 0.0, 0},                      // beyond the penumbra
  };
  for (const Case& c : cases) {
    ElementPolynomials p = exampleElements();
    p.y[0] += c.yShift;
    p.l2[0] += c.l2Shift;
    const EclipseCircumstances e = eclipseCircumstances(p);
    EXPECT_EQ(e.exists, c.type != 0) << c.yShift << " " << c.l2Shift;
    EXPECT_EQ(e.type, c.type) << c.yShift << " " << c.l2Shift;
  }
}

TEST(CatalogueGeometry, GreatestEclipseGammaAndMagnitudeOfTheExample) {
  const ElementPolynomials p = exampleElements();
  const EclipseCircumstances e = eclipseCircumstances(p);
  // Least x^2 + y^2: the geometry core's greatest eclipse (on the ellipsoid) lies at
  // -0.053855 h with gamma 0.267502; on the fundamental plane it is a few seconds away.
  EXPECT_NEAR(e.tGreatest, -0.0538, 0.002);
  EXPECT_NEAR(e.gamma, 0.2675, 0.0005);
  EXPECT_NEAR(e.magnitude, 1.039658, 0.0002);  // ratio of diameters at the surface
  // Partial: the fraction of the Sun's diameter covered at the limb point nearest the axis,
  // which lies between the polar (rho1) and the equatorial (1) radius of the outline.
  ElementPolynomials q = p;
  q.y[0] += 1.0;
  const EclipseCircumstances f = eclipseCircumstances(q);
  ASSERT_EQ(f.type, kTypePartial);
  const double t = f.tGreatest;
  const double l1 = 0.54 + 0.0001 * t - 0.00001 * t * t;
  const double l2 = -0.006 + 0.0001 * t - 0.00001 * t * t;
  const double cd = std::cos((20.0 + 0.004 * t) * 0.017453292519943295);
  const double rho1 = std::sqrt(1.0 - 0.006694385 * cd * cd);
  EXPECT_GE(f.magnitude, (l1 - (std::fabs(f.gamma) - rho1)) / (l1 + l2));
  EXPECT_LE(f.magnitude, (l1 - (std::fabs(f.gamma) - 1.0)) / (l1 + l2));
  EXPECT_GT(f.gamma, 1.2);
}

}  // namespace
}  // namespace saku::builder
