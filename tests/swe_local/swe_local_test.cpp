// The local circumstances of `saku local` and `saku eclipses --site` against the Swiss
// Ephemeris (Debian libswe-dev, its DE431 files of swe-basic-data) at the same Delta T: the
// contacts, the Sun's altitude and azimuth at each of them, the obscuration and the duration
// of the central phase, at sites in the central paths and the partial zones of 2024-04-08,
// 2026-08-12 and 2027-08-02, at sites where the eclipse rises or sets in progress, and over
// every eclipse of 1800-2200 seen from three sites. The worst errors are printed beside their
// tolerances.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../batch/batch_run.h"

#if SAKU_WITH_SWE
#include <swephexp.h>
#endif

namespace saku::batch_test {
namespace {

// The umbral contacts (C2, C3) and the duration of the central phase: 0.5 s. The penumbral
// contacts (C1, C4): the catalogue's elements take the Moon's radius of the penumbral cone as
// k1 = 0.272488 Earth radii (the canon's convention), some 150-200 m less than the Swiss
// Ephemeris' own; its partial phase is longer by 0.8 s on average over 1800-2200 (C1 0.4 s
// earlier, C4 0.4 s later). The penumbral tolerance is 1 s at a site the shadow's edge crosses squarely and grows
// as 1/sqrt(1 - S^2) where it grazes (S the sine of the angle between the motion and the line
// to the axis, from the magnitude); eclipses of a magnitude below 0.02 at the site, whose
// contacts are not determined to minutes, are left out.
constexpr double kContactSeconds = 0.5;
constexpr double kPenumbralSeconds = 1.0;
constexpr double kLeastMagnitude = 0.02;
constexpr double kAngleDegrees = 0.05;
constexpr double kObscuration = 0.002;
constexpr double kDurationSeconds = 0.5;
constexpr const char* kEphemeris = "/usr/share/libswe/ephe";


double number(const Row& r, const std::string& column) {
  const std::string& v = r.at(column);
  EXPECT_FALSE(v.empty()) << column;
  return std::atof(v.c_str());
}

struct Worst {
  double value = 0;
  std::string where;
  void see(double error, const std::string& at) {
    if (std::fabs(error) > std::fabs(value)) {
      value = error;
      where = at;
    }
  }
};

void report(const char* what, const Worst& w, double tolerance, const char* unit) {
  std::printf("  %-36s worst %9.4f %-3s (tolerance %.3f)  at %s\n", what, std::fabs(w.value),
              unit, tolerance, w.where.c_str());
}

class SwissEphemerisLocal : public ::testing::Test {
 protected:
  void SetUp() override {
#if !SAKU_WITH_SWE
    GTEST_SKIP() << "built without libswe-dev";
#else
    if (!catalogueBundled()) GTEST_SKIP() << "no element catalogue in data/";
    if (!std::filesystem::exists(std::string(kEphemeris) + "/semo_18.se1"))
      GTEST_SKIP() << "no Swiss Ephemeris files in " << kEphemeris << " (swe-basic-data)";
    swe_set_ephe_path(const_cast<char*>(kEphemeris));
#endif
  }
};

#if SAKU_WITH_SWE

// The Swiss Ephemeris' local circumstances of the eclipse whose maximum is nearest jdNear.
struct SweLocal {
  double tret[10] = {};
  double attr[20] = {};
  int flags = 0;
};

SweLocal sweEclipse(double jdNear, double lon, double lat, double height, double deltaT) {
  swe_set_delta_t_userdef(deltaT / 86400.0);
  double geopos[3] = {lon, lat, height};
  SweLocal s;
  char err[256] = "";
  s.flags = swe_sol_eclipse_when_loc(jdNear - 1.0, SEFLG_SWIEPH, geopos, s.tret, s.attr, 0, err);
  EXPECT_GE(s.flags, 0) << err;
  return s;
}

// Altitude (true, apparent) and azimuth (from north through east) of the Sun at jd.
struct SweSky {
  double altitude = 0, apparent = 0, azimuth = 0, magnitude = 0, obscuration = 0;
};
SweSky sweSky(double jd, double lon, double lat, double height) {
  double geopos[3] = {lon, lat, height};
  double attr[20] = {};
  char err[256] = "";
  swe_sol_eclipse_how(jd, SEFLG_SWIEPH, geopos, attr, err);
  SweSky s;
  s.azimuth = std::fmod(attr[4] + 180.0, 360.0);  // the library counts from the south, westward
  s.altitude = attr[5];
  s.apparent = attr[6];
  s.magnitude = attr[0];
  s.obscuration = attr[2];
  return s;
}

// 1/sqrt(1 - S^2) of the penumbral contacts from the magnitude and the ratio of diameters.
double grazingFactor(double magnitude, double ratio) {
  const double S = 1.0 - 2.0 * magnitude / (1.0 + ratio);
  return 1.0 / std::sqrt(std::max(1e-6, 1.0 - S * S));
}

double azimuthDifference(double a, double b) {
  double d = std::fmod(a - b + 540.0, 360.0) - 180.0;
  return d;
}

double jdOfDate(const std::string& iso) {
  int y = 0, m = 0, d = 0;
  std::sscanf(iso.c_str(), "%d-%d-%d", &y, &m, &d);
  return swe_julday(y, m, d, 0.0, SE_GREG_CAL);
}

struct Site {
  const char* name;
  const char* date;
  double lon, lat, height;
  std::vector<std::string> events;  // the rows expected, in time order
};

TEST_F(SwissEphemerisLocal, ContactsAltitudesObscurationAndDurationAtTheListedSites) {
  const Site sites[] = {
      {"Burgos", "2026-08-12", -3.70, 42.34, 860, {"C1", "C2", "maximum", "C3", "sunset", "C4"}},
      {"Leon", "2026-08-12", -5.57, 42.60, 840, {"C1", "C2", "maximum", "C3", "C4"}},
      {"Valencia", "2026-08-12", -0.38, 39.47, 15, {"C1", "C2", "maximum", "C3", "sunset", "C4"}},
      {"Palma", "2026-08-12", 2.65, 39.57, 10, {"C1", "C2", "maximum", "C3", "sunset", "C4"}},
      {"Madrid (partial zone)", "2026-08-12", -3.70, 40.42, 660, {"C1", "maximum", "sunset", "C4"}},
      {"Luxor", "2027-08-02", 32.64, 25.69, 90, {"C1", "C2", "maximum", "C3", "C4"}},
      {"Cairo (partial zone)", "2027-08-02", 31.24, 30.04, 25, {"C1", "maximum", "C4"}},
      {"Dallas", "2024-04-08", -96.80, 32.78, 140, {"C1", "C2", "maximum", "C3", "C4"}},
      // Near the southern limit of 2024: a short totality, its contacts least determined.
      {"near the limit, Texas", "2024-04-08", -98.60, 29.42, 200, {"C1", "C2", "maximum", "C3", "C4"}},
      {"New York (partial zone)", "2024-04-08", -74.0, 40.71, 10, {"C1", "maximum", "C4"}},
      {"Honolulu (sunrise)", "2017-08-21", -157.86, 21.31, 5, {"C1", "sunrise", "maximum", "C4"}},
  };
  Worst umbralContact, nearLimit, penumbralContact, altitude, apparent, azimuth, obscured,
      duration, limitDuration, sunHorizon;
  for (const Site& s : sites) {
    SCOPED_TRACE(s.name);
    char args[512];
    std::snprintf(args, sizeof args, "local %s --lat %.4f --lon %.4f --elevation %.0f --format csv",
                  s.date, s.lat, s.lon, s.height);
    const BatchRun b = runBatch(std::string(args) + " --data '" + dataDir() + "'");
    ASSERT_EQ(b.status, 0) << b.err;
    const auto rows = readCsv(b.out);
    std::vector<std::string> events;
    for (const Row& r : rows) events.push_back(r.at("event"));
    EXPECT_EQ(events, s.events) << b.out;
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].at("delta_t_model"), "modern");
    const double deltaT = number(rows[0], "delta_t_s");
    const double jd0 = jdOfDate(s.date);
    std::map<std::string, double> jd;
    for (const Row& r : rows) jd[r.at("event")] = jd0 + number(r, "ut_hours") / 24.0;
    const SweLocal swe = sweEclipse(jd.at("maximum"), s.lon, s.lat, s.height, deltaT);
    const std::map<std::string, int> index = {{"C1", 1}, {"C2", 2}, {"C3", 3}, {"C4", 4}};
    const Row* maxRow = nullptr;
    for (const Row& r : rows)
      if (r.at("event") == "maximum") maxRow = &r;
    ASSERT_NE(maxRow, nullptr);
    const double grazing =
        grazingFactor(number(*maxRow, "magnitude"), number(*maxRow, "diameter_ratio"));
    // Near a limit of the path the umbral contacts grow as sensitive to the radii: the
    // tolerance grows by the ratio of the central line's duration to the site's.
    double limitFactor = 1.0;
    if (jd.count("C2") && jd.count("C3")) {
      const BatchRun g = runBatch(std::string("eclipses --format csv --from ") +
                                  std::string(s.date).substr(0, 4) + " --to " +
                                  std::string(s.date).substr(0, 4) + " --data '" + dataDir() + "'");
      for (const Row& e : readCsv(g.out))
        if (e.at("date") == s.date)
          limitFactor = std::max(1.0, number(e, "duration_s") / number(rows[0], "duration_s"));
      if (limitFactor < 2.0) limitFactor = 1.0;
    }
    for (const Row& r : rows) {
      const std::string e = r.at("event");
      const std::string at = std::string(s.name) + " " + e;
      if (index.count(e)) {
        const double err = (jd.at(e) - swe.tret[index.at(e)]) * 86400.0;
        const bool umbral = e == "C2" || e == "C3";
        const double tolerance =
            umbral ? kContactSeconds * limitFactor : kPenumbralSeconds * grazing;
        (umbral ? (limitFactor > 1 ? nearLimit : umbralContact) : penumbralContact)
            .see(err, at + " (tolerance " + std::to_string(tolerance) + ")");
        EXPECT_LE(std::fabs(err), tolerance) << at;
      }
      const SweSky sky = sweSky(jd.at(e), s.lon, s.lat, s.height);
      const double alt = number(r, "sun_altitude");
      altitude.see(alt - sky.altitude, at);
      EXPECT_LE(std::fabs(alt - sky.altitude), kAngleDegrees) << at;
      const double az = azimuthDifference(number(r, "sun_azimuth"), sky.azimuth);
      azimuth.see(az, at);
      EXPECT_LE(std::fabs(az), kAngleDegrees) << at;
      if (sky.altitude > 1.0) {  // apparent altitudes near the horizon are the formulas' own
        const double app = number(r, "sun_altitude_apparent") - sky.apparent;
        apparent.see(app, at);
        EXPECT_LE(std::fabs(app), kAngleDegrees) << at;
      }
      if (e == "sunrise" || e == "sunset") {
        // The Sun's centre stands at -0.8 degrees (geometric) at the row's instant.
        sunHorizon.see(sky.altitude + 0.8, at);
        EXPECT_NEAR(sky.altitude, -0.8, kAngleDegrees) << at;
      }
      // The library gives no obscuration with the Sun below the horizon, and the Moon's area
      // over the Sun's (above 1) in totality.
      if (e == "maximum" && sky.altitude > 0) {
        const double err = number(r, "obscuration") - std::min(1.0, sky.obscuration);
        obscured.see(err, at);
        EXPECT_LE(std::fabs(err), kObscuration) << at;
      }
    }
    if (jd.count("C2") && jd.count("C3")) {
      const double ours = number(rows[0], "duration_s");
      const double theirs = (swe.tret[3] - swe.tret[2]) * 86400.0;
      (limitFactor > 1 ? limitDuration : duration).see(ours - theirs, s.name);
      EXPECT_LE(std::fabs(ours - theirs), kDurationSeconds * limitFactor) << s.name;
    }
  }
  std::printf("saku local against the Swiss Ephemeris, modern Delta T, %zu sites:\n",
              std::size(sites));
  report("C2, C3", umbralContact, kContactSeconds, "s");
  report("C2, C3 near the limit (scaled up)", nearLimit, kContactSeconds, "s");
  report("C1, C4 (times 1/sqrt(1-S^2))", penumbralContact, kPenumbralSeconds, "s");
  report("Sun's altitude, geometric", altitude, kAngleDegrees, "deg");
  report("Sun's altitude, apparent (> 1 deg)", apparent, kAngleDegrees, "deg");
  report("Sun's azimuth", azimuth, kAngleDegrees, "deg");
  report("obscuration", obscured, kObscuration, "");
  report("duration of the central phase", duration, kDurationSeconds, "s");
  report("duration near the limit (scaled up)", limitDuration, kDurationSeconds, "s");
  report("altitude at sunrise/sunset - (-0.8)", sunHorizon, kAngleDegrees, "deg");
}

// The distance from the site to the central line and its side, against the central line of
// the library (swe_sol_eclipse_where) searched for its point nearest the site, where the Sun
// stands high: with the Sun low over Spain in 2026 the library's central line lies 9 km from
// the one its own contacts give (their duration at Burgos and Valencia agrees with saku's to
// 0.2 s), so those sites are checked by the contacts above. Tolerance 1 km and 0.5 % of the
// distance (the sphere of this test against the ellipsoid of saku's).
TEST_F(SwissEphemerisLocal, DistanceToTheCentralLine) {
  constexpr double kKm = 1.0;
  struct Place {
    const char* name;
    const char* date;
    double lon, lat;
  } places[] = {{"Luxor", "2027-08-02", 32.64, 25.69},  {"Dallas", "2024-04-08", -96.80, 32.78},
                {"Jeddah", "2027-08-02", 39.17, 21.54}, {"Kerrville", "2024-04-08", -99.14, 30.05},
                {"near the limit, Texas", "2024-04-08", -98.60, 29.42},
                {"Cairo", "2027-08-02", 31.24, 30.04}};
  Worst distance;
  for (const Place& p : places) {
    char args[256];
    std::snprintf(args, sizeof args, "local %s --site %.2f,%.2f --format csv", p.date, p.lon, p.lat);
    const BatchRun b = runBatch(std::string(args) + " --data '" + dataDir() + "'");
    ASSERT_EQ(b.status, 0) << b.err;
    const auto rows = readCsv(b.out);
    ASSERT_FALSE(rows.empty());
    const double ours = number(rows[0], "central_distance_km");
    swe_set_delta_t_userdef(number(rows[0], "delta_t_s") / 86400.0);
    double jdMax = 0;
    for (const Row& r : rows)
      if (r.at("event") == "maximum") jdMax = jdOfDate(p.date) + number(r, "ut_hours") / 24.0;
    // The nearest point of the library's central line, by minutes and then seconds.
    auto at = [&](double jd, double& lat) {
      double geopos[10] = {}, attr[20] = {};
      char err[256] = "";
      swe_sol_eclipse_where(jd, SEFLG_SWIEPH, geopos, attr, err);
      lat = geopos[1];
      const double f1 = p.lat * M_PI / 180, f2 = geopos[1] * M_PI / 180;
      const double dl = (geopos[0] - p.lon) * M_PI / 180;
      const double c = std::sin(f1) * std::sin(f2) + std::cos(f1) * std::cos(f2) * std::cos(dl);
      return 6371.0 * std::acos(std::clamp(c, -1.0, 1.0));
    };
    double best = 1e9, bestJd = jdMax, lat = 0;
    for (double step : {60.0, 1.0, 0.05}) {
      const double from = bestJd - 60 * step / 86400.0;
      for (int i = 0; i <= 120; ++i) {
        const double jd = from + i * step / 86400.0;
        const double d = at(jd, lat);
        if (d < best) best = d, bestJd = jd;
      }
    }
    at(bestJd, lat);
    distance.see(ours - best, p.name);
    EXPECT_NEAR(ours, best, kKm + 0.005 * best) << p.name;
    EXPECT_EQ(rows[0].at("central_side"), p.lat > lat ? "north" : "south") << p.name;
  }
  std::printf("distance to the central line against the Swiss Ephemeris' central line:\n");
  report("distance (tolerance 1 km + 0.5 %)", distance, kKm, "km");
}

// Every eclipse of 1800-2200 of which some phase is seen from the site: the four contacts of
// `saku eclipses --site --visible` against the library's for the same eclipse.
TEST_F(SwissEphemerisLocal, ContactsOfEveryEclipseSeenFrom1800To2200) {
  struct Place {
    const char* name;
    double lon, lat;
  } places[] = {{"Burgos", -3.70, 42.34}, {"Dallas", -96.80, 32.78}, {"Luxor", 32.64, 25.69}};
  Worst umbral, penumbral;
  int eclipses = 0, contacts = 0, grazing = 0, passedOver = 0;
  double c1Sum = 0, c4Sum = 0;
  int c1Count = 0, c4Count = 0;
  for (const Place& p : places) {
    char args[256];
    std::snprintf(args, sizeof args, "eclipses --from 1800 --to 2200 --site %.2f,%.2f --visible --format csv",
                  p.lon, p.lat);
    const BatchRun b = runBatch(std::string(args) + " --data '" + dataDir() + "'");
    ASSERT_EQ(b.status, 0) << b.err;
    const auto rows = readCsv(b.out);
    ASSERT_GT(rows.size(), 50u) << p.name;
    for (const Row& r : rows) {
      const std::string at = std::string(p.name) + " " + r.at("date");
      const double deltaT = number(r, "delta_t_s");
      auto jdOf = [&](const std::string& iso) {
        int y = 0, mo = 0, d = 0, h = 0, mi = 0;
        double sec = 0;
        std::sscanf(iso.c_str(), "%d-%d-%dT%d:%d:%lfZ", &y, &mo, &d, &h, &mi, &sec);
        return swe_julday(y, mo, d, h + mi / 60.0 + sec / 3600.0, SE_GREG_CAL);
      };
      const SweLocal swe = sweEclipse(jdOf(r.at("max_ut")), p.lon, p.lat, 0, deltaT);
      // The same eclipse (the library puts an unseen maximum at the sunrise or sunset). It
      // passes over eclipses seen only with the Sun at the horizon: those have their maximum
      // below it.
      if (std::fabs(swe.tret[0] - jdOf(r.at("max_ut"))) > 1.0) {
        ++passedOver;
        EXPECT_LT(number(r, "sun_altitude"), 0.0) << at << ": not found by the library";
        continue;
      }
      const double magnitude = number(r, "site_magnitude");
      if (magnitude < kLeastMagnitude) {
        ++grazing;
        continue;
      }
      ++eclipses;
      const double factor = grazingFactor(magnitude, swe.attr[1]);
      const char* columns[] = {"c1_ut", "c2_ut", "c3_ut", "c4_ut"};
      for (int i = 0; i < 4; ++i) {
        const std::string& v = r.at(columns[i]);
        if (v.empty()) continue;
        ++contacts;
        // The instants are written to a tenth of a second.
        const double err = (jdOf(v) - swe.tret[i + 1]) * 86400.0;
        const bool isUmbral = i == 1 || i == 2;
        const double tolerance = isUmbral ? kContactSeconds + 0.05 : kPenumbralSeconds * factor;
        (isUmbral ? umbral : penumbral).see(err, at + " " + columns[i] + " (tolerance " +
                                                     std::to_string(tolerance) + ")");
        if (i == 0) c1Sum += err, ++c1Count;
        if (i == 3) c4Sum += err, ++c4Count;
        EXPECT_LE(std::fabs(err), tolerance) << at << " " << columns[i];
      }
    }
  }
  std::printf("saku eclipses --site --visible 1800-2200 against the Swiss Ephemeris: %d eclipses, "
              "%d contacts (%d grazing eclipses of magnitude below %.2f left out; %d seen only at "
              "the horizon, which the library does not list)\n",
              eclipses, contacts, grazing, kLeastMagnitude, passedOver);
  report("C2, C3 (written to 0.1 s)", umbral, kContactSeconds + 0.05, "s");
  report("C1, C4 (times 1/sqrt(1-S^2))", penumbral, kPenumbralSeconds, "s");
  std::printf("  mean C1 error %+.2f s, mean C4 error %+.2f s (the penumbral radius)\n",
              c1Sum / std::max(1, c1Count), c4Sum / std::max(1, c4Count));
}

#endif

}  // namespace
}  // namespace saku::batch_test
