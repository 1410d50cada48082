#include "eclipse_path/path_features.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "text/time_format.h"

namespace saku {
namespace {

bool onTheEarth(const GeoPoint& p) {
  return std::isfinite(p.longitude) && std::isfinite(p.latitude) && p.latitude >= -90.0 &&
         p.latitude <= 90.0;
}

// The longitude is taken into -180..180 (the solvers may give a hair beyond +180).
FeatureVertex vertexOf(const GeoPoint& p, double t) {
  return FeatureVertex{wrapLongitude(p.longitude), p.latitude, t};
}

FeatureVertex between(const FeatureVertex& a, const FeatureVertex& b, double lon, double f) {
  return FeatureVertex{lon, a.latitude + f * (b.latitude - a.latitude), a.t + f * (b.t - a.t)};
}

// The point of a curve that one stream takes at an instant, or null.
using Stream = std::function<const CurveSample*(const PathInstant&)>;

// Consecutive instants with a point make a line; an instant without one ends it.
void collectRuns(const std::vector<PathInstant>& instants, const Stream& stream,
                 std::vector<FeatureRing>& runs) {
  FeatureRing run;
  for (const PathInstant& in : instants) {
    const CurveSample* s = stream(in);
    if (s != nullptr && s->found && onTheEarth(s->point)) {
      run.push_back(vertexOf(s->point, in.t));
    } else if (!run.empty()) {
      runs.push_back(std::move(run));
      run.clear();
    }
  }
  if (!run.empty()) runs.push_back(std::move(run));
}

// A line cut where it crosses the antimeridian (a step of more than 180 degrees of
// longitude): the part before ends on it and the part after begins on it, at the latitude
// and instant interpolated across the crossing.
void splitAtAntimeridian(const FeatureRing& line, std::vector<FeatureRing>& parts) {
  FeatureRing part;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const FeatureVertex& v = line[i];
    if (!part.empty()) {
      const FeatureVertex a = part.back();  // a copy: the part is cleared below
      if (std::fabs(v.longitude - a.longitude) > 180.0) {
        const double edge = a.longitude >= 0.0 ? 180.0 : -180.0;
        const double across = v.longitude + 2.0 * edge;  // v seen from a's side
        const double f = across == a.longitude ? 0.0 : (edge - a.longitude) / (across - a.longitude);
        part.push_back(between(a, v, edge, f));
        if (part.size() >= 2) parts.push_back(part);
        part.clear();
        part.push_back(between(a, v, -edge, f));
      }
    }
    part.push_back(v);
  }
  if (part.size() >= 2) parts.push_back(part);
}

PathFeature lineFeature(PathFeatureKind kind, const std::vector<PathInstant>& instants,
                        const std::vector<Stream>& streams) {
  PathFeature f;
  f.kind = kind;
  std::vector<FeatureRing> runs;
  for (const Stream& s : streams) collectRuns(instants, s, runs);
  for (const FeatureRing& run : runs) splitAtAntimeridian(run, f.parts);
  return f;
}

// Sutherland-Hodgman against one vertical line: keeps the side where sign*(lon - edge) >= 0.
FeatureRing clipRing(const FeatureRing& ring, double edge, double sign) {
  FeatureRing out;
  const std::size_t n = ring.size();
  for (std::size_t i = 0; i < n; ++i) {
    const FeatureVertex& a = ring[i];
    const FeatureVertex& b = ring[(i + 1) % n];
    const bool aIn = sign * (a.longitude - edge) >= 0.0;
    const bool bIn = sign * (b.longitude - edge) >= 0.0;
    if (aIn) out.push_back(a);
    if (aIn != bIn) {
      const double f = (edge - a.longitude) / (b.longitude - a.longitude);
      out.push_back(between(a, b, edge, f));
    }
  }
  return out;
}

double signedArea(const FeatureRing& ring) {
  double a = 0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const FeatureVertex& p = ring[i];
    const FeatureVertex& q = ring[(i + 1) % ring.size()];
    a += p.longitude * q.latitude - q.longitude * p.latitude;
  }
  return a / 2.0;
}

// The umbral path: the northern limit forward and the southern limit back, closed. The ring
// is made continuous in longitude, then cut into the 360-degree bands it covers.
PathFeature umbralPathFeature(const PathFeature& north, const PathFeature& south) {
  PathFeature f;
  f.kind = PathFeatureKind::kUmbralPath;
  FeatureRing ring;
  for (const FeatureRing& part : north.parts) ring.insert(ring.end(), part.begin(), part.end());
  for (auto p = south.parts.rbegin(); p != south.parts.rend(); ++p)
    ring.insert(ring.end(), p->rbegin(), p->rend());
  // The parts end and begin on the antimeridian: the seam vertices go, continuity returns below.
  FeatureRing unwrapped;
  for (const FeatureVertex& v : ring) {
    FeatureVertex u = v;
    if (!unwrapped.empty()) {
      const FeatureVertex& last = unwrapped.back();
      double step = std::fmod(v.longitude - last.longitude, 360.0);
      if (step > 180.0) step -= 360.0;
      if (step < -180.0) step += 360.0;
      u.longitude = last.longitude + step;
      if (u.longitude == last.longitude && u.latitude == last.latitude) continue;
    }
    unwrapped.push_back(u);
  }
  if (unwrapped.size() < 3) return f;
  // A ring that winds around a pole does not close in longitude; such a path has no polygon
  // of this simple kind, and none is written.
  double closing = std::fmod(unwrapped.front().longitude - unwrapped.back().longitude, 360.0);
  if (closing > 180.0) closing -= 360.0;
  if (closing < -180.0) closing += 360.0;
  if (std::fabs(unwrapped.back().longitude + closing - unwrapped.front().longitude) > 1e-6)
    return f;

  double lo = unwrapped.front().longitude, hi = lo;
  for (const FeatureVertex& v : unwrapped) {
    lo = std::fmin(lo, v.longitude);
    hi = std::fmax(hi, v.longitude);
  }
  for (int band = static_cast<int>(std::floor((lo + 180.0) / 360.0));
       band <= static_cast<int>(std::floor((hi + 180.0) / 360.0)); ++band) {
    const double shift = 360.0 * band;
    FeatureRing piece = clipRing(clipRing(unwrapped, shift - 180.0, +1.0), shift + 180.0, -1.0);
    if (piece.size() < 3) continue;
    for (FeatureVertex& v : piece) v.longitude -= shift;
    if (signedArea(piece) < 0.0) std::reverse(piece.begin(), piece.end());
    piece.push_back(piece.front());
    f.parts.push_back(std::move(piece));
  }
  return f;
}

}  // namespace

const char* pathFeatureKindName(PathFeatureKind kind) {
  switch (kind) {
    case PathFeatureKind::kCentralLine: return "central_line";
    case PathFeatureKind::kUmbralLimitNorth: return "umbral_limit_north";
    case PathFeatureKind::kUmbralLimitSouth: return "umbral_limit_south";
    case PathFeatureKind::kPenumbralLimitNorth: return "penumbral_limit_north";
    case PathFeatureKind::kPenumbralLimitSouth: return "penumbral_limit_south";
    case PathFeatureKind::kRiseSetCurve: return "rise_set_curve";
    case PathFeatureKind::kMaxAtSunrise: return "max_at_sunrise";
    case PathFeatureKind::kMaxAtSunset: return "max_at_sunset";
    case PathFeatureKind::kUmbralPath: return "umbral_path";
    case PathFeatureKind::kPartialZone: return "partial_zone";
    case PathFeatureKind::kGreatestEclipse: return "greatest_eclipse";
    case PathFeatureKind::kGreatestDuration: return "greatest_duration";
    case PathFeatureKind::kMagnitudeIsoline: return "magnitude_isoline";
    case PathFeatureKind::kUmbralOutline: return "umbral_outline";
    case PathFeatureKind::kPenumbralOutline: return "penumbral_outline";
  }
  return "";
}

std::vector<PathFeature> pathFeatures(const PathCurves& curves) {
  const std::vector<PathInstant>& in = curves.instants;
  // The umbral limit on one side of the central line, whichever solver side lies there now.
  auto umbralLimit = [](bool north) -> Stream {
    return [north](const PathInstant& i) -> const CurveSample* {
      for (int s = 0; s < 2; ++s)
        if (i.umbral[s].found && i.umbralNorth[s] == north) return &i.umbral[s];
      return nullptr;
    };
  };
  using Pair = CurveSample(PathInstant::*)[2];
  auto side = [](Pair curve, int s) -> Stream {
    return [curve, s](const PathInstant& i) -> const CurveSample* { return &(i.*curve)[s]; };
  };
  auto maxAt = [](bool sunrise, int s) -> Stream {
    return [sunrise, s](const PathInstant& i) -> const CurveSample* {
      return i.maxAtSunrise[s] == sunrise ? &i.maxRiseSet[s] : nullptr;
    };
  };

  std::vector<PathFeature> all;
  all.push_back(lineFeature(PathFeatureKind::kCentralLine, in,
                            {[](const PathInstant& i) { return &i.central; }}));
  all.push_back(lineFeature(PathFeatureKind::kUmbralLimitNorth, in, {umbralLimit(true)}));
  all.push_back(lineFeature(PathFeatureKind::kUmbralLimitSouth, in, {umbralLimit(false)}));
  all.push_back(lineFeature(PathFeatureKind::kPenumbralLimitNorth, in,
                            {side(&PathInstant::penumbral, 1)}));
  all.push_back(lineFeature(PathFeatureKind::kPenumbralLimitSouth, in,
                            {side(&PathInstant::penumbral, 0)}));
  all.push_back(lineFeature(PathFeatureKind::kRiseSetCurve, in,
                            {side(&PathInstant::riseSet, 0), side(&PathInstant::riseSet, 1)}));
  all.push_back(lineFeature(PathFeatureKind::kMaxAtSunrise, in, {maxAt(true, 0), maxAt(true, 1)}));
  all.push_back(lineFeature(PathFeatureKind::kMaxAtSunset, in, {maxAt(false, 0), maxAt(false, 1)}));
  if (!all[1].parts.empty() && !all[2].parts.empty())
    all.push_back(umbralPathFeature(all[1], all[2]));

  const GreatestEclipse& g = curves.frame.greatest;
  if (onTheEarth(g.place)) {
    PathFeature point;
    point.kind = PathFeatureKind::kGreatestEclipse;
    point.parts.push_back({vertexOf(g.place, g.t)});
    all.push_back(std::move(point));
  }

  std::vector<PathFeature> shown;
  for (PathFeature& f : all)
    if (!f.parts.empty()) shown.push_back(std::move(f));
  return shown;
}

int featureColour(PathFeatureKind k, const CurveColours& colours, double type) {
  const int code = static_cast<int>(type);
  const bool annular = code == kTypeCentralAnnular || code == kTypeNonCentralAnnular;
  switch (k) {
    case PathFeatureKind::kCentralLine: return colours.central;
    case PathFeatureKind::kUmbralLimitNorth:
    case PathFeatureKind::kUmbralLimitSouth:
    case PathFeatureKind::kUmbralPath:
    case PathFeatureKind::kUmbralOutline:
      return annular ? colours.annular : colours.total;
    case PathFeatureKind::kPenumbralLimitNorth:
    case PathFeatureKind::kPenumbralLimitSouth:
    case PathFeatureKind::kPartialZone:
    case PathFeatureKind::kPenumbralOutline:
    case PathFeatureKind::kMagnitudeIsoline: return colours.penumbral;
    case PathFeatureKind::kRiseSetCurve: return colours.horizon;
    case PathFeatureKind::kMaxAtSunrise:
    case PathFeatureKind::kMaxAtSunset: return colours.horizonMax;
    case PathFeatureKind::kGreatestEclipse:
    case PathFeatureKind::kGreatestDuration: return kPathMarkerColour;
  }
  return 15;
}

}  // namespace saku
