// Checks of the exchange files' lines against the solvers themselves, at the instants that
// the vertices carry: the central line and the umbral limits end where their curve ends (the
// curve is at the end vertex and no longer beyond it), on the Earth's outline or, for a limit,
// on the central line (a hybrid's transition); and between two vertices the curve keeps
// within the tolerance of the segment (at a quarter, half and three quarters of the way in
// time, where the tracer never looked), no segment longer than the tracer's longest.
//
// Units: degrees, hours TD from t0 (as FeatureVertex), kilometres.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "besselian/central_line.h"
#include "besselian/elements.h"
#include "besselian/penumbral_limits.h"
#include "eclipse_path/curve_sampler.h"
#include "eclipse_path/path_features.h"

namespace saku::line_checks {

struct LineReport {
  int ends = 0;             // ends checked (the antimeridian's cuts are not ends)
  int endsOffCurve = 0;     // the end vertex is not on its curve at its instant
  int endsNotSolved = 0;    // the curve goes on beyond the end vertex
  int endsElsewhere = 0;    // solved, but neither on the outline nor on the central line
  double worstEndKm = 0;    // of the end vertices from their curve
  double worstDeviationKm = 0;
  double worstChordKm = 0;
  int segments = 0;
  int segmentsOff = 0;      // the curve farther than the tolerance from the segment
  std::string firstProblem;
};

// The curve of a line at instant t: whether a point of the line's kind exists then, and the
// one of its candidates (the central line; for a limit either side, on either root) nearest
// `near`.
struct LineCurve {
  BesselianCore& core;
  double deltaT;
  PathFeatureKind kind;

  // Which candidate: 0 the central line; 1..4 the limit of side +1, -1, then their roots
  // near the limb.
  bool at(int which, double t, GeoPoint& p) const {
    evaluateElements(core, t);
    if (which == 0) return centralLinePoint(core, t, deltaT, p) == kPointFound;
    const int16_t side = which == 1 || which == 3 ? 1 : -1;
    double L = 0;
    const PointStatus found =
        which <= 2 ? umbralLimitPoint(core, side, deltaT, kConverged, p, L)
                   : umbralLimitInnerPoint(core, side, deltaT, kConverged, p, L);
    if (found != kPointFound) return false;
    const bool north = -L * side > 0.0;
    return north == (kind == PathFeatureKind::kUmbralLimitNorth);
  }
  std::vector<int> candidates() const {
    if (kind == PathFeatureKind::kCentralLine) return {0};
    return {1, 2, 3, 4};
  }
};

inline double kmBetween(double lonA, double latA, double lonB, double latB) {
  const double k = std::cos(0.5 * (latA + latB) * kRadPerDeg);
  const double dx = std::remainder(lonA - lonB, 360.0) * k, dy = latA - latB;
  return std::sqrt(dx * dx + dy * dy) * sampling::kKmPerDegree;
}

// Distance (km) of p from the segment a-b drawn straight in longitude and latitude, in the
// plane tangent at p.
inline double offSegmentKm(const FeatureVertex& a, const FeatureVertex& b, const GeoPoint& p) {
  const double k = std::cos(p.latitude * kRadPerDeg) * sampling::kKmPerDegree;
  const double lon = a.longitude + std::remainder(p.longitude - a.longitude, 360.0);
  const double bLon = a.longitude + std::remainder(b.longitude - a.longitude, 360.0);
  const double ax = (a.longitude - lon) * k, ay = (a.latitude - p.latitude) * sampling::kKmPerDegree;
  const double bx = (bLon - lon) * k, by = (b.latitude - p.latitude) * sampling::kKmPerDegree;
  const double dx = bx - ax, dy = by - ay;
  const double len2 = dx * dx + dy * dy;
  const double f = len2 > 0.0 ? std::clamp(-(ax * dx + ay * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(ax + f * dx, ay + f * dy);
}

inline void note(LineReport& r, const std::string& what) {
  if (r.firstProblem.empty()) r.firstProblem = what;
}

// Given:     core (record set; core.state is left at some instant), deltaT seconds, the
//            features as convergedPathFeatures gives them, the tolerance they were traced to.
// Returned:  the report of the central line and the umbral limits, added to r.
inline void checkLines(BesselianCore& core, double deltaT, const std::vector<PathFeature>& fs,
                       double toleranceKm, LineReport& r) {
  constexpr double kBeyondHours = 1e-9;  // far past the ends' bisection, within any stretch
  for (const PathFeature& f : fs) {
    if (f.kind != PathFeatureKind::kCentralLine && f.kind != PathFeatureKind::kUmbralLimitNorth &&
        f.kind != PathFeatureKind::kUmbralLimitSouth)
      continue;
    const LineCurve curve{core, deltaT, f.kind};
    const char* name = pathFeatureKindName(f.kind);
    // The candidate nearest v at its instant, and its distance.
    auto nearest = [&](const FeatureVertex& v, double t, int& which, double& km) {
      km = 1e30;
      which = -1;
      for (int c : curve.candidates()) {
        GeoPoint p;
        if (!curve.at(c, t, p)) continue;
        const double d = kmBetween(p.longitude, p.latitude, v.longitude, v.latitude);
        if (d < km) {
          km = d;
          which = c;
        }
        if (km <= toleranceKm) break;
      }
    };
    for (std::size_t i = 0; i < f.parts.size(); ++i) {
      const FeatureRing& part = f.parts[i];
      for (int e = 0; e < 2 && part.size() >= 2; ++e) {
        const FeatureVertex& v = e == 0 ? part.front() : part.back();
        const FeatureVertex& inward = e == 0 ? part[1] : part[part.size() - 2];
        // A cut on the antimeridian: another part goes on from the same vertex.
        bool cut = false;
        if (std::fabs(v.longitude) == 180.0)
          for (std::size_t j = 0; j < f.parts.size() && !cut; ++j)
            for (const FeatureVertex* w : {&f.parts[j].front(), &f.parts[j].back()})
              cut = cut || (j != i && w->t == v.t && w->latitude == v.latitude &&
                            std::fabs(w->longitude) == 180.0);
        if (cut) continue;
        ++r.ends;
        char where[160];
        std::snprintf(where, sizeof where, "%s end %.6f %.6f t %.9f", name, v.longitude,
                      v.latitude, v.t);
        int which = -1;
        double km = 0;
        nearest(v, v.t, which, km);
        if (which < 0 || km > toleranceKm) {
          ++r.endsOffCurve;
          note(r, std::string(where) + ": not on its curve (" + std::to_string(km) + " km)");
          continue;
        }
        r.worstEndKm = std::fmax(r.worstEndKm, km);
        // Solved: the curve ends there, within the tolerance. Beyond the end vertex it has no
        // point of the line's kind, or none farther from it than the tolerance (where the
        // curve meets the limb tangentially its existence is decided by the last bits of a
        // margin over some 1e-7 h, the point moving metres). At a hybrid's pinch both limits
        // are at the end vertex; the line's own is the one that ends there.
        const double outward = v.t >= inward.t ? 1.0 : -1.0;
        bool ends = false;
        for (int c : curve.candidates()) {
          GeoPoint p, beyond;
          if (!curve.at(c, v.t, p) ||
              kmBetween(p.longitude, p.latitude, v.longitude, v.latitude) > toleranceKm)
            continue;
          double farthest = 0;
          for (double h = kBeyondHours; h < 1.0 && curve.at(c, v.t + outward * h, beyond);
               h *= 2.0)
            farthest = std::fmax(farthest, kmBetween(beyond.longitude, beyond.latitude,
                                                     v.longitude, v.latitude));
          ends = ends || farthest <= toleranceKm;
        }
        if (!ends) {
          ++r.endsNotSolved;
          note(r, std::string(where) + ": the curve goes on beyond it");
          continue;
        }
        // Where it ends: on the outline (the umbra's edge there; for the central line the
        // axis on the limb), or a limit on the central line.
        bool placed = false;
        double fromOutline = 1e30;
        evaluateElements(core, v.t);
        if (f.kind == PathFeatureKind::kCentralLine) {
          const BesselianState& s = core.state;
          const double eta1 = s.y / s.rho1;
          placed = std::fabs(1.0 - s.x * s.x - eta1 * eta1) < 1e-9;
        } else {
          for (int16_t side : {int16_t{1}, int16_t{-1}}) {
            GeoPoint p;
            evaluateElements(core, v.t);
            if (shadowEdgeOnOutline(core, Shadow::kUmbra, side, deltaT, kConverged.tolerance, p) ==
                kPointFound)
              fromOutline = std::fmin(
                  fromOutline, kmBetween(p.longitude, p.latitude, v.longitude, v.latitude));
          }
          placed = fromOutline <= toleranceKm;
          GeoPoint c;
          if (!placed && centralLinePoint(core, v.t, deltaT, c) == kPointFound &&
              kmBetween(c.longitude, c.latitude, v.longitude, v.latitude) <= toleranceKm)
            placed = true;
        }
        if (!placed) {
          ++r.endsElsewhere;
          char off[96];
          std::snprintf(off, sizeof off, " (%.3f km from the umbra's edge on the outline)",
                        fromOutline);
          note(r, std::string(where) + ": neither on the outline nor on the central line" + off);
        }
      }
      for (std::size_t k = 1; k < part.size(); ++k) {
        const FeatureVertex& a = part[k - 1];
        const FeatureVertex& b = part[k];
        ++r.segments;
        r.worstChordKm = std::fmax(
            r.worstChordKm, kmBetween(a.longitude, a.latitude, b.longitude, b.latitude));
        double worst = 0;
        for (double q : {0.25, 0.5, 0.75}) {
          const double t = a.t + q * (b.t - a.t);
          double best = 1e30;
          for (int c : curve.candidates()) {
            GeoPoint p;
            if (curve.at(c, t, p)) best = std::fmin(best, offSegmentKm(a, b, p));
            if (best <= toleranceKm) break;
          }
          worst = std::fmax(worst, best);
        }
        if (worst > toleranceKm) ++r.segmentsOff;
        if (worst > r.worstDeviationKm) {
          r.worstDeviationKm = worst;
          if (worst > toleranceKm) {
            char what[200];
            std::snprintf(what, sizeof what, "%s segment %.6f %.6f - %.6f %.6f: %.3f km off", name,
                          a.longitude, a.latitude, b.longitude, b.latitude, worst);
            note(r, what);
          }
        }
      }
    }
  }
}

}  // namespace saku::line_checks
