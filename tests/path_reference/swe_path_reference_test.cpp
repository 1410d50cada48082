// The curves of the exchange files against the Swiss Ephemeris (Debian libswe-dev with
// swe-standard-data): the shadow of the Moon built from the library's apparent geocentric
// places of the Sun and the Moon, with the catalogue's radii (Moon k = 0.272281 for the umbra,
// 0.272488 for the penumbra, the Sun 959.63" at 1 au, the Earth 6378.14 km with
// e^2 = 0.006694385) and the same Delta T and Earth rotation as the program (the sidereal
// time of the TT instant, turned back by 0.00417807 degrees a second of Delta T).
//
// Each vertex is measured by its distance from the true curve on the ground:
//   central line      the nearest point where the shadow axis meets the ellipsoid;
//   umbral/penumbral  g = least over time (with the point in daylight) of the distance from
//   limits            the axis less the cone's radius there: 0 on the limit; distance
//                     |g| / |grad g| (gradient over 100 m on the ground);
//   sunrise/sunset    at the instant the point has the axis on its horizon, distance from the
//                     axis less the penumbra's radius;
//   maximum at        at that instant, the rate of the distance from the axis.
//   sunrise/sunset
// The worst and the median of every kind are printed beside the tolerance.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "besselian/plotter.h"
#include "catalogue/calendar.h"
#include "catalogue/eclipse_delta_t.h"
#include "catalogue/element_file.h"
#include "../support/bundled_eclipse.h"
#include "eclipse_path/converged_path.h"
#include "eclipse_path/path_curves.h"
#include "../support/framed_eclipse.h"

#if defined(SAKU_WITH_SWE)
#include <swephexp.h>
#endif

namespace saku {
namespace {

#if defined(SAKU_WITH_SWE)

constexpr double kPi = 3.141592653589793;
constexpr double kDeg = kPi / 180.0;
constexpr double kAuKm = 149597870.700;
constexpr double kEarthKm = 6378.14;
constexpr double kE2 = 0.006694385;
constexpr double kMoonUmbra = 0.272281 * kEarthKm;
constexpr double kMoonPenumbra = 0.272488 * kEarthKm;
constexpr double kSunKm = 959.63 / 206264.80624709636 * kAuKm;

using Vec = std::array<double, 3>;
Vec operator-(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec operator+(const Vec& a, const Vec& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec operator*(double k, const Vec& a) { return {k * a[0], k * a[1], k * a[2]}; }
double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double norm(const Vec& a) { return std::sqrt(dot(a, a)); }

// A point of the ellipsoid, Earth-fixed km, from geodetic degrees.
Vec surface(double lonDeg, double latDeg) {
  const double lat = latDeg * kDeg, lon = lonDeg * kDeg;
  const double n = kEarthKm / std::sqrt(1.0 - kE2 * std::sin(lat) * std::sin(lat));
  return {n * std::cos(lat) * std::cos(lon), n * std::cos(lat) * std::sin(lon),
          n * (1.0 - kE2) * std::sin(lat)};
}

Vec outwardNormal(const Vec& p) {
  const Vec n{p[0], p[1], p[2] / (1.0 - kE2)};
  return (1.0 / norm(n)) * n;
}

// The Sun and the Moon from the library on nodes 30 s apart, Earth-fixed, interpolated
// between them (four-point Lagrange: far below a millimetre over 30 s).
class Shadow {
 public:
  Shadow(double jdUtAtT0, double deltaT, double tFirst, double tLast)
      : jdUtAtT0_(jdUtAtT0), deltaT_(deltaT), tFirst_(tFirst - 0.2) {
    const int n = static_cast<int>((tLast - tFirst + 0.4) / kNodeHours) + 4;
    for (int i = 0; i < n; ++i) {
      Vec sun, moon;
      ok_ = place(tFirst_ + i * kNodeHours, sun, moon) && ok_;
      sun_.push_back(sun);
      moon_.push_back(moon);
    }
  }
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

  // Sun and Moon at t (hours TD from t0), Earth-fixed km.
  void at(double t, Vec& sun, Vec& moon) const {
    const double u = (t - tFirst_) / kNodeHours;
    int i = static_cast<int>(std::floor(u)) - 1;
    i = std::clamp(i, 0, static_cast<int>(sun_.size()) - 4);
    const double x = u - i;
    double w[4];
    for (int a = 0; a < 4; ++a) {
      w[a] = 1;
      for (int b = 0; b < 4; ++b)
        if (b != a) w[a] *= (x - b) / (a - b);
    }
    sun = {0, 0, 0};
    moon = {0, 0, 0};
    for (int a = 0; a < 4; ++a) {
      sun = sun + w[a] * sun_[i + a];
      moon = moon + w[a] * moon_[i + a];
    }
  }

 private:
  static constexpr double kNodeHours = 30.0 / 3600.0;

  bool place(double t, Vec& sun, Vec& moon) {
    const double jdUt = jdUtAtT0_ + t / 24.0;
    const double jdTt = jdUt + deltaT_ / 86400.0;
    const double theta = (swe_sidtime(jdTt) * 15.0 - 0.00417807 * deltaT_) * kDeg;
    auto fixed = [&](int body, Vec& v) {
      double xx[6];
      char serr[256] = "";
      const int32 got = swe_calc(jdTt, body, SEFLG_SWIEPH | SEFLG_EQUATORIAL, xx, serr);
      if (got < 0 || (got & SEFLG_SWIEPH) == 0) {
        error_ = serr[0] ? serr : "the Swiss Ephemeris fell back to a lesser theory";
        return false;
      }
      const double ra = xx[0] * kDeg - theta, dec = xx[1] * kDeg, r = xx[2] * kAuKm;
      v = {r * std::cos(dec) * std::cos(ra), r * std::cos(dec) * std::sin(ra), r * std::sin(dec)};
      return true;
    };
    return fixed(SE_SUN, sun) && fixed(SE_MOON, moon);
  }

  double jdUtAtT0_, deltaT_, tFirst_;
  std::vector<Vec> sun_, moon_;
  bool ok_ = true;
  std::string error_;
};

// The shadow at one instant seen from a point P: distance from the axis, the radii of the
// umbra (absolute) and the penumbra there, and the height of the axis over P's horizon.
struct Seen {
  double distance, umbra, penumbra, horizon;
};

Seen seen(const Shadow& sh, double t, const Vec& p) {
  Vec sun, moon;
  sh.at(t, sun, moon);
  const Vec sm = moon - sun;
  const double g = norm(sm);
  const Vec u = (1.0 / g) * sm;  // from the Sun through the Moon
  const Vec pm = p - moon;
  const double w = dot(pm, u);   // beyond the Moon's centre, km
  const Vec across = pm - w * u;
  const double sinF2 = (kSunKm - kMoonUmbra) / g, sinF1 = (kSunKm + kMoonPenumbra) / g;
  const double c2 = kMoonUmbra / sinF2, c1 = kMoonPenumbra / sinF1;
  Seen s;
  s.distance = norm(across);
  s.umbra = std::fabs((c2 - w) * sinF2 / std::sqrt(1.0 - sinF2 * sinF2));
  s.penumbra = (c1 + w) * sinF1 / std::sqrt(1.0 - sinF1 * sinF1);
  s.horizon = -dot(outwardNormal(p), u);  // > 0: the Sun (along the axis) above the horizon
  return s;
}

// Least of f over [a, b] by golden section (f unimodal there).
double leastOver(const std::function<double(double)>& f, double a, double b, double& at) {
  const double r = 0.6180339887498949;
  double c = b - r * (b - a), d = a + r * (b - a);
  double fc = f(c), fd = f(d);
  for (int i = 0; i < 80 && b - a > 1e-10; ++i) {
    if (fc < fd) {
      b = d;
      d = c;
      fd = fc;
      c = b - r * (b - a);
      fc = f(c);
    } else {
      a = c;
      c = d;
      fc = fd;
      d = a + r * (b - a);
      fd = f(d);
    }
  }
  at = 0.5 * (a + b);
  return f(at);
}

// The instant near t when the axis stands on P's horizon (bisection on a bracket found by
// stepping out), or NaN.
double horizonInstant(const Shadow& sh, const Vec& p, double t) {
  const double h0 = seen(sh, t, p).horizon;
  for (double step = 1.0 / 3600; step < 1.0; step *= 1.6)
    for (double dir : {-1.0, 1.0}) {
      double a = t, b = t + dir * step;
      if ((seen(sh, b, p).horizon > 0) == (h0 > 0)) continue;
      for (int i = 0; i < 60; ++i) {
        const double m = 0.5 * (a + b);
        ((seen(sh, m, p).horizon > 0) == (h0 > 0) ? a : b) = m;
      }
      return 0.5 * (a + b);
    }
  // No crossing: the axis touches the horizon (midnight sun, where a curve at sunrise turns
  // into one at sunset); the instant where it comes nearest.
  double at = t;
  leastOver([&](double x) { return std::fabs(seen(sh, x, p).horizon); }, t - 0.3, t + 0.3, at);
  return at;
}

// Ground distance (km) of a point from the level set g = 0, from g at the point and 100 m
// north and east of it.
double distanceFromLevel(const std::function<double(double lon, double lat)>& g, double lon,
                         double lat) {
  const double h = 0.1;  // km
  const double dLat = h / 111.2, dLon = h / (111.2 * std::max(0.01, std::cos(lat * kDeg)));
  const double g0 = g(lon, lat);
  const double gn = (g(lon, lat + dLat) - g0) / h, ge = (g(lon + dLon, lat) - g0) / h;
  return std::fabs(g0) / std::hypot(gn, ge);
}

struct Tally {
  std::vector<double> errors;
  std::string worstAt;
  double worst = 0;
  void add(double e, const std::string& where) {
    if (!std::isfinite(e)) e = 1e9;
    errors.push_back(e);
    if (e > worst) {
      worst = e;
      worstAt = where;
    }
  }
  double median() {
    if (errors.empty()) return 0;
    std::vector<double> s = errors;
    std::nth_element(s.begin(), s.begin() + s.size() / 2, s.end());
    return s[s.size() / 2];
  }
};

struct Reference {
  int year, month, day;
  const char* why;
};

const Reference kEclipses[] = {
    {-2405, 4, 3, "one limit"},       {-584, 5, 28, "Thales"},
    {-101, 11, 22, "ancient"},        {1348, 7, 26, "medieval"},
    {1824, 1, 1, "one limit"},        {1900, 5, 28, "total, ends at sunrise"},
    {1890, 6, 17, "annular, a limit from the limb"}, {1999, 8, 11, "total"},
    {2012, 5, 20, "antimeridian"},    {2021, 6, 10, "polar annular"},
    {2021, 12, 4, "Antarctic"},       {2023, 4, 20, "hybrid"},
    {2024, 4, 8, "total"},            {2026, 8, 12, "Spain"},
    {2067, 12, 6, "hybrid"},          {3000, 10, 19, "hybrid, far future"},
};

TEST(PathReference, CurvesAgainstTheSwissEphemeris) {
  swe_set_ephe_path(const_cast<char*>("/usr/share/libswe/ephe"));
  std::map<std::string, Tally> tally;
  Tally segments;
  int eclipses = 0;
  for (const Reference& ref : kEclipses) {
    EclipseRecord record;
    if (!firstBundledEclipse(ref.year, ref.month, record)) GTEST_SKIP() << "no element files in data/";
    if (static_cast<int>(record.day) != ref.day) {
      ADD_FAILURE() << "no eclipse on " << ref.year << "-" << ref.month << "-" << ref.day;
      continue;
    }
    FramedEclipse e(record);
    BesselianCore& core = e.core;
    const PathFrame& frame = e.frame;
    const std::vector<PathFeature> features =
        convergedPathFeatures(core, frame, kPathToleranceKm);
    const EclipseDate d = eclipseDateUT(record);
    const double midnight = jdFromCalendar(static_cast<int>(d.year), static_cast<int>(d.month),
                                           static_cast<int>(d.day));
    const Shadow sh(midnight + frame.utHoursAtT0 / 24.0, record.deltaT,
                    frame.firstPenumbralContact - 0.5, frame.lastPenumbralContact + 0.5);
    ASSERT_TRUE(sh.ok()) << sh.error();
    ++eclipses;
    char name[64];
    std::snprintf(name, sizeof name, "%d-%02d-%02d", ref.year, ref.month,
                  static_cast<int>(record.day));

    for (const PathFeature& f : features) {
      if (isPolygonKind(f.kind) || f.kind == PathFeatureKind::kGreatestEclipse) continue;
      for (const FeatureRing& part : f.parts) {
        const std::size_t n = part.size();
        // No segment longer than the sampler's chord limit: a vertex solved onto another
        // root of the curve's solver shows as a jump.
        for (std::size_t i = 1; i < n; ++i) {
          const double k = std::cos(0.5 * (part[i].latitude + part[i - 1].latitude) * kDeg);
          const double dx = std::remainder(part[i].longitude - part[i - 1].longitude, 360.0) * k;
          const double dy = part[i].latitude - part[i - 1].latitude;
          char where[128];
          std::snprintf(where, sizeof where, "%s %s %.6f %.6f", name, pathFeatureKindName(f.kind),
                        part[i].longitude, part[i].latitude);
          segments.add(std::hypot(dx, dy) * 111.19492664455873, where);
        }
        const std::size_t stride = std::max<std::size_t>(1, n / 60);
        for (std::size_t i = 0; i < n; ++i) {
          const bool cut = std::fabs(part[i].longitude) == 180.0;
          if (!(i % stride == 0 || i + 1 == n || cut)) continue;
          const FeatureVertex& v = part[i];
          double error = 0;
          const double t = v.t;
          if (f.kind == PathFeatureKind::kCentralLine) {
            const Vec p = surface(v.longitude, v.latitude);
            auto axisPoint = [&](double at) {
              Vec sun, moon;
              sh.at(at, sun, moon);
              const Vec u = (1.0 / norm(moon - sun)) * (moon - sun);
              // Where moon + s*u meets the ellipsoid (the near side).
              const Vec m{moon[0], moon[1], moon[2] / std::sqrt(1.0 - kE2)};
              const Vec uu{u[0], u[1], u[2] / std::sqrt(1.0 - kE2)};
              const double A = dot(uu, uu), B = 2 * dot(m, uu), C = dot(m, m) - kEarthKm * kEarthKm;
              const double disc = B * B - 4 * A * C;
              if (disc < 0) return moon;  // the axis misses the Earth: far from any vertex
              const double s = (-B - std::sqrt(disc)) / (2 * A);
              return moon + s * u;
            };
            const bool end = !cut && (i == 0 || i + 1 == n);
            double at = t;
            if (!end) {
              error = leastOver([&](double x) { return norm(axisPoint(x) - p); }, t - 0.01,
                                t + 0.01, at);
            } else {
              // The end on the limb: where the axis grazes the ellipsoid, found by bisection
              // on whether it meets it.
              auto meets = [&](double x) { return norm(axisPoint(x) - p) < 1e5; };
              const double inward = i == 0 ? 1.0 : -1.0;  // the line goes on that way
              double in = t + inward * 0.001, out = t - inward * 0.01;
              for (int k = 0; k < 60; ++k) {
                const double m = 0.5 * (in + out);
                (meets(m) ? in : out) = m;
              }
              error = norm(axisPoint(in) - p);
            }
          } else if (f.kind == PathFeatureKind::kUmbralLimitNorth ||
                     f.kind == PathFeatureKind::kUmbralLimitSouth ||
                     f.kind == PathFeatureKind::kPenumbralLimitNorth ||
                     f.kind == PathFeatureKind::kPenumbralLimitSouth) {
            const bool umbra = f.kind == PathFeatureKind::kUmbralLimitNorth ||
                               f.kind == PathFeatureKind::kUmbralLimitSouth;
            auto g = [&](double lon, double lat) {
              const Vec p = surface(lon, lat);
              auto gap = [&](double at) {
                const Seen s = seen(sh, at, p);
                // Below the horizon the shadow does not reach the point: the gap grows.
                const double base = s.distance - (umbra ? s.umbra : s.penumbra);
                return s.horizon >= 0 ? base : base - s.horizon * 1e6;
              };
              double at = t;
              return leastOver(gap, t - 0.15, t + 0.15, at);
            };
            error = distanceFromLevel(g, v.longitude, v.latitude);
          } else {
            const bool riseSet = f.kind == PathFeatureKind::kRiseSetCurve;
            auto g = [&](double lon, double lat) -> double {
              const Vec p = surface(lon, lat);
              const double th = horizonInstant(sh, p, t);
              if (!std::isfinite(th)) return NAN;
              if (riseSet) {
                const Seen s = seen(sh, th, p);
                return s.distance - s.penumbra;
              }
              const double h = 1.0 / 36000;
              return (seen(sh, th + h, p).distance - seen(sh, th - h, p).distance) / (2 * h);
            };
            error = distanceFromLevel(g, v.longitude, v.latitude);
          }
          char where[128];
          std::snprintf(where, sizeof where, "%s %.6f %.6f", name, v.longitude, v.latitude);
          const bool centralEnd = f.kind == PathFeatureKind::kCentralLine && !cut &&
                                  (i == 0 || i + 1 == n);
          tally[centralEnd ? "central line ends" : pathFeatureKindName(f.kind)].add(error, where);
          if (cut) tally["antimeridian cut"].add(error, where);
        }
      }
    }
  }
  ASSERT_GT(eclipses, 10);
  const struct {
    const char* kind;
    bool median;
    double tolerance;
  } limits[] = {
      {"central_line", false, 0.02},         {"central line ends", false, 0.02},
      {"umbral_limit_north", false, 0.05},
      {"umbral_limit_south", false, 0.05},   {"penumbral_limit_north", false, 0.15},
      {"penumbral_limit_south", false, 0.15}, {"rise_set_curve", true, 0.2},
      {"max_at_sunrise", true, 1.5},         {"max_at_sunset", true, 1.5},
      {"antimeridian cut", false, 1.0},
  };
  std::printf("%-22s %8s %10s %10s %9s  worst at\n", "curve", "vertices", "median km", "worst km",
              "tolerance");
  for (const auto& l : limits) {
    Tally& t = tally[l.kind];
    std::printf("%-22s %8zu %10.4f %10.4f %9.3f%s  %s\n", l.kind, t.errors.size(), t.median(),
                t.worst, l.tolerance, l.median ? " (median)" : "", t.worstAt.c_str());
    EXPECT_FALSE(t.errors.empty()) << l.kind;
    EXPECT_LE(l.median ? t.median() : t.worst, l.tolerance) << l.kind << " " << t.worstAt;
  }
  // The sampler's chord limit.
  std::printf("%-22s %8zu %10.4f %10.4f %9.3f  %s\n", "segment length", segments.errors.size(),
              segments.median(), segments.worst, 250.0, segments.worstAt.c_str());
  EXPECT_LE(segments.worst, 250.0) << segments.worstAt;
}

#else

TEST(PathReference, CurvesAgainstTheSwissEphemeris) {
  GTEST_SKIP() << "built without the Swiss Ephemeris (Debian libswe-dev)";
}

#endif

}  // namespace
}  // namespace saku
