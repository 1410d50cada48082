// What saku path adds to the curves, against the Swiss Ephemeris (Debian libswe-dev, its
// files of swe-basic-data) at the same Delta T: the duration at greatest duration, the
// magnitude and obscuration at vertices of the isolines, and rows of the path table near
// greatest eclipse (with `saku line` beside them), the central point against the shadow axis
// met with the Earth from the Swiss Ephemeris' geocentric places. The worst errors are printed beside their
// tolerances.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "../batch/batch_run.h"

#if SAKU_WITH_SWE
#include <swephexp.h>
#endif

namespace saku::batch_test {
namespace {

// SetUp looks for the Moon's file here, because the library falls back on a built-in analytical
// ephemeris when its files are missing and the comparison would no longer be against the files.
constexpr const char* kEphemeris = "/usr/share/libswe/ephe";
constexpr double kDurationSeconds = 0.5;
// Bounds the errors of magnitudes and obscurations alike, both taken as fractions.
constexpr double kMagnitude = 0.005;
constexpr double kCentralKm = 0.05;

// Ends each command line of these tests, so that their runs share one Delta T model; it starts
// with a space because it is appended directly to the arguments, and the quotes keep a directory
// with spaces in one piece.
std::string data() { return " --delta-t modern --data '" + dataDir() + "'"; }

double number(const Row& r, const std::string& column) { return std::atof(r.at(column).c_str()); }

// Finds the first occurrence of the key by text search and flattens nested arrays: coordinates
// [[1,2],[3,4]] give 1, 2, 3, 4, so longitudes stand at even indexes. A missing key gives an empty
// vector, on which the callers' at(0) throws.
std::vector<double> numbersOf(const std::string& feature, const std::string& key) {
  std::vector<double> v;
  std::size_t at = feature.find("\"" + key + "\":");
  if (at == std::string::npos) return v;
  // Skips the key, its two quotes and the colon: 13 characters for duration_s.
  at += key.size() + 3;
  int depth = 0;
  std::size_t end = at;
  for (; end < feature.size(); ++end) {
    // An array ends at the bracket that brings the depth back to 0; a bare number ends at the
    // first comma or brace outside brackets. Commas inside an array are therefore passed over.
    if (feature[end] == '[') ++depth;
    if (feature[end] == ']' && --depth == 0) break;
    if (depth == 0 && (feature[end] == ',' || feature[end] == '}')) break;
  }
  const std::string text = feature.substr(at, end - at + 1);
  static const std::regex num(R"(-?[0-9]+(\.[0-9]+)?(e[-+]?[0-9]+)?)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), num); it != std::sregex_iterator(); ++it)
    v.push_back(std::atof(it->str().c_str()));
  return v;
}
// Matches only where the value of times_ut is itself a string, as on a point feature; an array of
// instants gives the empty string.
std::string firstTime(const std::string& feature) {
  static const std::regex instant("\"times_ut\":\"([0-9]{4}-[0-9:T.-]+Z)\"");
  std::smatch m;
  return std::regex_search(feature, m, instant) ? std::string(m[1]) : "";
}

// Haversine form on a sphere: at 0.05 km the angle is 7.8e-6 rad, whose cosine differs from 1 by
// only 3e-11, so an arccosine would lose digits just where the tolerance lies.
double km(double lon1, double lat1, double lon2, double lat2) {
  const double k = M_PI / 180, r = 6371.0088;
  const double h = std::pow(std::sin((lat2 - lat1) * k / 2), 2) +
                   std::cos(lat1 * k) * std::cos(lat2 * k) * std::pow(std::sin((lon2 - lon1) * k / 2), 2);
  return 2 * r * std::asin(std::sqrt(h));
}

// Keeps the error of largest size with its sign, and the first of equal ones; where stays empty if
// no error differs from zero.
struct Worst {
  double value = 0;
  std::string where;
  void see(double e, const std::string& at) {
    if (std::fabs(e) > std::fabs(value)) value = e, where = at;
  }
};
void report(const char* what, const Worst& w, double tolerance, const char* unit) {
  std::printf("  %-46s worst %9.4f %-3s (tolerance %.3f)  at %s\n", what, std::fabs(w.value), unit,
              tolerance, w.where.c_str());
}

// Delta T (seconds) and the local rows of `saku local` at a place.
std::vector<Row> sakuLocal(const std::string& date, double lon, double lat) {
  char site[64];
  // Longitude comes first, as in the features' coordinates; six decimals of a degree are about 0.1
  // m on the ground.
  std::snprintf(site, sizeof site, "%.6f,%.6f", lon, lat);
  const BatchRun l = runBatch("local " + date + " --format csv --site " + site + data());
  // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot stand in a
  // function that returns one.
  EXPECT_EQ(l.status, 0) << l.err;
  return readCsv(l.out);
}

class SwissEphemerisPath : public ::testing::Test {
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

// The day takes its hour as a decimal, so 18:17:30 becomes 18.2917; the seconds are read as a
// double to keep their fraction.
double julianDayUt(const std::string& iso) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0;
  double s = 0;
  std::sscanf(iso.c_str(), "%d-%d-%dT%d:%d:%lfZ", &y, &mo, &d, &h, &mi, &s);
  return swe_julday(y, mo, d, h + mi / 60.0 + s / 3600.0, SE_GREG_CAL);
}

// The maximum is in tret[0] and C1 to C4 in tret[1] to tret[4]; attr[0] is the magnitude and
// attr[2] the obscuration. A contact that does not occur stays 0.
struct SweLocal {
  double tret[10] = {};
  double attr[20] = {};
};
SweLocal sweEclipse(double jdNear, double lon, double lat, double deltaT) {
  // The library takes Delta T in days and keeps it as global state until it is set again.
  swe_set_delta_t_userdef(deltaT / 86400.0);
  double geopos[3] = {lon, lat, 0};
  SweLocal s;
  char err[256] = "";
  // The search runs forward from its start, so it begins a day early to catch a maximum shortly
  // before jdNear; the previous new moon is some 29 days back and cannot be found instead.
  EXPECT_GE(swe_sol_eclipse_when_loc(jdNear - 1.0, SEFLG_SWIEPH, geopos, s.tret, s.attr, 0, err), 0)
      << err;
  return s;
}

// Where the shadow axis meets the Earth at an instant: the line through the Moon's centre
// from the Sun, from the Swiss Ephemeris' apparent geocentric places of date, met with the
// program's ellipsoid (equatorial radius 6378.14 km, e^2 = 0.006694385), the longitude from
// the apparent sidereal time of the instant. East longitude and geodetic latitude, degrees.
bool sweAxisPoint(double jdUt, double deltaT, double& lon, double& lat) {
  const double jdTt = jdUt + deltaT / 86400.0;
  double s[6], m[6];
  char err[256] = "";
  if (swe_calc(jdTt, SE_SUN, SEFLG_SWIEPH | SEFLG_EQUATORIAL, s, err) < 0) return false;
  if (swe_calc(jdTt, SE_MOON, SEFLG_SWIEPH | SEFLG_EQUATORIAL, m, err) < 0) return false;
  // Distances come in astronomical units; the factor, about 23454.8, turns them into equatorial
  // radii, so that the ellipsoid below has a semi-axis of 1.
  const double k = M_PI / 180, au = 149597870.700 / 6378.14;
  auto cart = [&](const double* p, double v[3]) {
    const double r = p[2] * au;
    v[0] = r * std::cos(p[1] * k) * std::cos(p[0] * k);
    v[1] = r * std::cos(p[1] * k) * std::sin(p[0] * k);
    v[2] = r * std::sin(p[1] * k);
  };
  double S[3], M[3];
  cart(s, S);
  cart(m, M);
  double g[3] = {M[0] - S[0], M[1] - S[1], M[2] - S[2]};
  const double gn = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
  for (double& c : g) c /= gn;
  // (M + u g) on x^2 + y^2 + z^2 / (1 - e^2) = 1: the first root.
  const double q = 1.0 / (1.0 - 0.006694385);
  const double A = g[0] * g[0] + g[1] * g[1] + q * g[2] * g[2];
  const double B = 2 * (M[0] * g[0] + M[1] * g[1] + q * M[2] * g[2]);
  const double C = M[0] * M[0] + M[1] * M[1] + q * M[2] * M[2] - 1;
  const double disc = B * B - 4 * A * C;
  // The axis passes the Earth by, as in a partial eclipse; lon and lat are left as they were.
  if (disc < 0) return false;
  // g points from the Sun through the Moon, so the smaller root is where the axis enters on the
  // day side; the larger is its exit on the night side.
  const double u = (-B - std::sqrt(disc)) / (2 * A);
  const double P[3] = {M[0] + u * g[0], M[1] + u * g[1], M[2] + u * g[2]};
  const double gast = swe_sidtime(jdUt) * 15.0;
  // Right ascension less sidereal time is the east longitude, brought within 180 degrees of zero:
  // 10 - 300 = -290 becomes 70.
  lon = std::remainder(std::atan2(P[1], P[0]) / k - gast, 360.0);
  // The factor q turns the geocentric latitude of a surface point into the geodetic one: 45
  // degrees becomes about 45.19.
  lat = std::atan(q * P[2] / std::hypot(P[0], P[1])) / k;
  return true;
}

TEST_F(SwissEphemerisPath, DurationAtGreatestDuration) {
  Worst duration;
  for (const char* date : {"2024-04-08", "2026-08-12", "2027-08-02", "2023-10-14", "2021-06-10",
                           "2023-04-20", "2019-07-02"}) {
    const BatchRun g = runBatch(std::string("path ") + date + " --isolines none --outline-step none" + data());
    ASSERT_EQ(g.status, 0) << g.err;
    const auto point = featureLines(g.out, "greatest_duration");
    ASSERT_EQ(point.size(), 1u) << date;
    const auto xy = numbersOf(point[0], "coordinates");
    const double seconds = numbersOf(point[0], "duration_s").at(0);
    // Run only for the Delta T that saku uses on this date, which is then handed to the library.
    const auto rows = sakuLocal(date, xy[0], xy[1]);
    ASSERT_FALSE(rows.empty());
    const double deltaT = number(rows[0], "delta_t_s");
    const SweLocal s = sweEclipse(julianDayUt(firstTime(point[0])), xy[0], xy[1], deltaT);
    // Without this check a place outside the library's central path would show up merely as a
    // duration of 0 s.
    ASSERT_GT(s.tret[2], 0) << date << ": no central phase by the Swiss Ephemeris";
    const double swiss = (s.tret[3] - s.tret[2]) * 86400;
    duration.see(seconds - swiss, date);
    EXPECT_NEAR(seconds, swiss, kDurationSeconds) << date;
    std::printf("  %s greatest duration %.2f s, Swiss Ephemeris %.2f s\n", date, seconds, swiss);
  }
  report("duration at greatest duration", duration, kDurationSeconds, "s");
}

TEST_F(SwissEphemerisPath, MagnitudeAndObscurationAtIsolineVertices) {
  Worst magnitude, obscured;
  for (const char* date : {"2024-04-08", "2023-10-14", "2022-10-25", "2021-12-04"}) {
    // The first pass takes the default magnitude isolines, the second two obscurations; both come
    // as magnitude_isoline features and differ in the key that holds the value.
    for (const bool area : {false, true}) {
      const BatchRun g = runBatch(std::string("path ") + date + " --outline-step none" +
                                  (area ? " --obscuration --isolines 0.3,0.6" : "") + data());
      ASSERT_EQ(g.status, 0) << g.err;
      const auto isolines = featureLines(g.out, "magnitude_isoline");
      ASSERT_FALSE(isolines.empty()) << date;
      double deltaT = -1;
      for (const std::string& f : isolines) {
        const double value = numbersOf(f, area ? "obscuration" : "magnitude").at(0);
        const auto xy = numbersOf(f, "coordinates");
        for (int k = 0; k < 4; ++k) {
          // Four vertices at 1/8, 3/8, 5/8 and 7/8 of the line, clear of its ends: 81 vertices
          // give numbers 10, 30, 50 and 70, doubled to index their longitudes.
          const std::size_t i = 2 * ((xy.size() / 2 - 1) * (2 * k + 1) / 8);
          if (deltaT < 0) deltaT = number(sakuLocal(date, xy[i], xy[i + 1]).at(0), "delta_t_s");
          const SweLocal s = sweEclipse(julianDayUt(std::string(date) + "T12:00:00.0Z"), xy[i],
                                        xy[i + 1], deltaT);
          const std::string at = std::string(date) + " " + std::to_string(value) + " at " +
                                 std::to_string(xy[i]) + "," + std::to_string(xy[i + 1]);
          if (area) {
            obscured.see(s.attr[2] - value, at);
            EXPECT_NEAR(s.attr[2], value, kMagnitude) << at;
          } else {
            magnitude.see(s.attr[0] - value, at);
            EXPECT_NEAR(s.attr[0], value, kMagnitude) << at;
          }
        }
      }
    }
  }
  report("magnitude at the maximum on the isolines", magnitude, kMagnitude, "");
  report("obscuration at the maximum on the isolines", obscured, kMagnitude, "");
}

TEST_F(SwissEphemerisPath, PathTableNearGreatestEclipseAgreesWithLineAndSwiss) {
  Worst lineKm, lineSeconds, swissKm, swissSeconds;
  for (const char* date : {"2024-04-08", "2026-08-12"}) {
    const BatchRun g = runBatch(std::string("path ") + date + " --isolines none --outline-step none" + data());
    ASSERT_EQ(g.status, 0) << g.err;
    const auto greatest = featureLines(g.out, "greatest_eclipse");
    ASSERT_EQ(greatest.size(), 1u);
    const double jdGreatest = julianDayUt(firstTime(greatest[0]));
    const BatchRun t = runBatch(std::string("path ") + date + " --format csv" + data());
    ASSERT_EQ(t.status, 0) << t.err;
    const auto rows = readCsv(t.out);
    ASSERT_GT(rows.size(), 3u);
    // The three rows nearest greatest eclipse.
    std::vector<const Row*> near;
    // With rows a minute apart the nearest is at most 0.5 minutes away and its two neighbours at
    // most 1.5, so 1.6 lets in at least three. The pointers stay valid while rows is unchanged.
    for (const Row& r : rows)
      if (std::fabs(julianDayUt(r.at("ut")) - jdGreatest) * 1440 < 1.6) near.push_back(&r);
    ASSERT_GE(near.size(), 3u) << date;
    for (const Row* r : near) {
      const double lon = number(*r, "central_lon"), lat = number(*r, "central_lat");
      const double seconds = number(*r, "duration_s");
      const std::string at = std::string(date) + " " + r->at("ut");
      // saku line on the row's meridian.
      char from[32];
      std::snprintf(from, sizeof from, "%.9f", lon);
      const BatchRun l = runBatch(std::string("line ") + date + " --format csv --count 1 --from " +
                                  from + data());
      ASSERT_EQ(l.status, 0) << l.err;
      const auto line = readCsv(l.out);
      ASSERT_EQ(line.size(), 1u);
      // Both points have the same longitude, so this measures the difference in latitude alone;
      // 0.05 km is about 0.00045 degrees.
      lineKm.see(km(lon, lat, lon, number(line[0], "central_line")), at);
      EXPECT_LT(km(lon, lat, lon, number(line[0], "central_line")), kCentralKm) << at;
      lineSeconds.see(seconds - number(line[0], "duration_s"), at);
      EXPECT_NEAR(seconds, number(line[0], "duration_s"), kDurationSeconds) << at;
      // The Swiss Ephemeris: the central line at the row's instant and the central phase there.
      const double deltaT = number(sakuLocal(date, lon, lat).at(0), "delta_t_s");
      double swissLon = 0, swissLat = 0;
      ASSERT_TRUE(sweAxisPoint(julianDayUt(r->at("ut")), deltaT, swissLon, swissLat)) << at;
      swissKm.see(km(lon, lat, swissLon, swissLat), at);
      EXPECT_LT(km(lon, lat, swissLon, swissLat), kCentralKm) << at;
      // Taken at saku's central point and not at the library's, so that both durations belong to
      // the same place.
      const SweLocal s = sweEclipse(julianDayUt(r->at("ut")), lon, lat, deltaT);
      swissSeconds.see(seconds - (s.tret[3] - s.tret[2]) * 86400, at);
      EXPECT_NEAR(seconds, (s.tret[3] - s.tret[2]) * 86400, kDurationSeconds) << at;
    }
  }
  report("central point against saku line (same meridian)", lineKm, kCentralKm, "km");
  report("duration against saku line", lineSeconds, kDurationSeconds, "s");
  report("central point against the Swiss Ephemeris", swissKm, kCentralKm, "km");
  report("duration against the Swiss Ephemeris", swissSeconds, kDurationSeconds, "s");
}

#endif

}  // namespace
}  // namespace saku::batch_test
