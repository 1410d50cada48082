#include "eclipse_path/converged_path.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <functional>
#include <utility>

#include "besselian/central_line.h"
#include "besselian/elements.h"
#include "besselian/penumbral_limits.h"
#include "besselian/plotter.h"

namespace saku {
namespace {

constexpr double kKmPerDegree = 111.19492664455873;  // on the sphere of 6371 km
constexpr double kScanHours = 1.0 / 60;  // the search for where a curve exists, hours
constexpr int kEndBisections = 46;       // ends and cuts to (1/60 h) / 2^46, about 1e-15 h
constexpr double kMaxChordKm = 250.0;    // no segment longer, however straight
constexpr int kMinDepth = 3;             // at least 8 segments to a piece
constexpr int kMaxDepth = 40;
constexpr double kSearchMarginHours = 0.25;  // beyond the frame's contacts

// A curve at one instant: whether its point exists, the feature it belongs to then (north or
// south of the central line, sunrise or sunset) and the point.
struct CurveValue {
  bool found = false;
  int key = 0;
  GeoPoint point;
};

using CurveFunction = std::function<CurveValue(double t)>;

// A vertex with its longitude continued along the curve (it may leave -180..180).
struct Vertex {
  double lon = 0, lat = 0, t = 0;
};
using Polyline = std::vector<Vertex>;

// One stretch of a curve: from t0 to t1 it exists and keeps one key.
struct Piece {
  double t0 = 0, t1 = 0;
  int key = 0;
  CurveValue v0, v1;
  Polyline line;
};

double continued(double lon, double reference) {
  return reference + std::remainder(lon - reference, 360.0);
}

Vertex vertexNear(const CurveValue& v, double t, double referenceLon) {
  return Vertex{continued(v.point.longitude, referenceLon), v.point.latitude, t};
}

// Ground distance (km) of point m from the segment a-b drawn straight in longitude and
// latitude, measured in the plane tangent at m; and the segment's length there.
void segmentDeviation(const Vertex& a, const Vertex& b, const Vertex& m, double& deviation,
                      double& chord) {
  const double k = std::cos(m.lat * kRadPerDeg);
  const double ax = (a.lon - m.lon) * k * kKmPerDegree, ay = (a.lat - m.lat) * kKmPerDegree;
  const double bx = (b.lon - m.lon) * k * kKmPerDegree, by = (b.lat - m.lat) * kKmPerDegree;
  const double dx = bx - ax, dy = by - ay;
  const double len2 = dx * dx + dy * dy;
  double f = len2 > 0.0 ? -(ax * dx + ay * dy) / len2 : 0.0;
  f = std::clamp(f, 0.0, 1.0);
  const double px = ax + f * dx, py = ay + f * dy;
  deviation = std::sqrt(px * px + py * py);
  chord = std::sqrt(len2);
}

class CurveSampler {
 public:
  CurveSampler(const CurveFunction& f, double toleranceKm) : f_(f), tolerance_(toleranceKm) {}

  // The stretches where the curve exists between tA and tB, each end solved: where the point
  // ceases to exist, or where the key changes (there the vertex ends one piece and begins the
  // next).
  std::vector<Piece> pieces(double tA, double tB) const {
    std::vector<Piece> out;
    const int n = std::max(2, static_cast<int>(std::ceil((tB - tA) / kScanHours)));
    const double h = (tB - tA) / n;
    auto same = [](const CurveValue& a, const CurveValue& b) {
      return a.found == b.found && (!a.found || a.key == b.key);
    };
    double tPrev = tA;
    CurveValue prev = f_(tA);
    Piece open;
    bool inside = prev.found;
    if (inside) open = Piece{tA, tA, prev.key, prev, prev, {}};
    for (int i = 1; i <= n; ++i) {
      const double t = i == n ? tB : tA + i * h;
      const CurveValue v = f_(t);
      // Every change of state within the step, one after another: a piece may begin, change
      // its key and end between two instants of the scan.
      double a = tPrev;
      CurveValue va = prev;
      while (!same(va, v)) {
        double lo = a, hi = t;
        CurveValue vlo = va, vhi = v;
        for (int k = 0; k < kEndBisections; ++k) {
          const double m = 0.5 * (lo + hi);
          const CurveValue vm = f_(m);
          if (same(vm, vlo)) {
            lo = m;
            vlo = vm;
          } else {
            hi = m;
            vhi = vm;
          }
        }
        // From state vlo (until lo) to state vhi (from hi).
        if (vlo.found) {
          open.t1 = lo;
          open.v1 = vlo;
          out.push_back(open);
          inside = false;
        }
        if (vhi.found) {
          if (vlo.found) {
            // A change of key: the next piece begins at the same vertex.
            CurveValue start = vlo;
            start.key = vhi.key;
            open = Piece{lo, lo, vhi.key, start, start, {}};
          } else {
            open = Piece{hi, hi, vhi.key, vhi, vhi, {}};
          }
          inside = true;
        }
        a = hi;
        va = vhi;
        if (hi >= t) break;
      }
      tPrev = t;
      prev = v;
    }
    if (inside) {
      open.t1 = tPrev;
      open.v1 = prev;
      out.push_back(open);
    }
    for (Piece& p : out) p.line = line(p.t0, p.v0, p.t1, p.v1, p.key);
    return out;
  }

  // The stretch of the curve (whatever its key) that holds instant t, found by stepping out
  // from t by doubling steps and solving its ends: for stretches too short for the scan of
  // pieces(). False when the curve has no point at t.
  bool pieceAround(double t, Piece& out) const {
    const CurveValue v = f_(t);
    if (!v.found) return false;
    double ends[2];
    CurveValue values[2];
    for (int k = 0; k < 2; ++k) {
      const double dir = k == 0 ? -1.0 : 1.0;
      double inside = t, h = 1e-5;
      CurveValue vin = v;
      double outside = t;
      bool bounded = false;
      for (int i = 0; i < 40; ++i) {
        outside = t + dir * h;
        const CurveValue vo = f_(outside);
        if (!vo.found) {
          bounded = true;
          break;
        }
        inside = outside;
        vin = vo;
        h *= 2.0;
      }
      if (!bounded) return false;
      for (int i = 0; i < kEndBisections + 20; ++i) {
        const double m = 0.5 * (inside + outside);
        const CurveValue vm = f_(m);
        if (vm.found) {
          inside = m;
          vin = vm;
        } else {
          outside = m;
        }
      }
      ends[k] = inside;
      values[k] = vin;
    }
    out = Piece{ends[0], ends[1], v.key, values[0], values[1], {}};
    out.line = line(out.t0, out.v0, out.t1, out.v1, v.key);
    return true;
  }

  // The polyline of the curve from t0 to t1 (its values there given), vertices added until
  // every segment keeps within the tolerance, and a vertex solved on every crossing of the
  // antimeridian (longitude an odd multiple of 180 exactly).
  Polyline line(double t0, const CurveValue& v0, double t1, const CurveValue& v1,
                int key) const {
    Polyline out;
    const Vertex a = vertexNear(v0, t0, v0.point.longitude);
    out.push_back(a);
    refine(a, vertexNear(v1, t1, a.lon), key, 0, out);
    return withCuts(out, key);
  }

 private:
  void refine(const Vertex& a, const Vertex& bIn, int key, int depth, Polyline& out) const {
    const double tm = 0.5 * (a.t + bIn.t);
    const CurveValue vm = f_(tm);
    if (!vm.found || vm.key != key || depth >= kMaxDepth) {
      out.push_back(Vertex{continued(bIn.lon, out.back().lon), bIn.lat, bIn.t});
      return;
    }
    const Vertex m = vertexNear(vm, tm, a.lon);
    const Vertex b{continued(bIn.lon, m.lon), bIn.lat, bIn.t};
    double deviation = 0, chord = 0;
    segmentDeviation(a, b, m, deviation, chord);
    if (depth < kMinDepth || deviation > tolerance_ || chord > kMaxChordKm) {
      refine(a, m, key, depth + 1, out);
      refine(out.back(), b, key, depth + 1, out);
    } else {
      out.push_back(b);
    }
  }

  Polyline withCuts(const Polyline& in, int key) const {
    Polyline out;
    for (std::size_t i = 0; i < in.size(); ++i) {
      if (i > 0) {
        const Vertex& a = out.back();
        const Vertex& b = in[i];
        const double bandA = std::floor((a.lon + 180.0) / 360.0);
        const double bandB = std::floor((b.lon + 180.0) / 360.0);
        if (bandA != bandB && a.lon != 180.0 + 360.0 * std::min(bandA, bandB) &&
            std::fabs(bandA - bandB) == 1.0) {
          const double edge = 180.0 + 360.0 * std::min(bandA, bandB);
          double ta = a.t, tb = b.t;
          Vertex cut{edge, a.lat + (b.lat - a.lat) * (edge - a.lon) / (b.lon - a.lon), 0};
          for (int k = 0; k < kEndBisections; ++k) {
            const double tm = 0.5 * (ta + tb);
            const CurveValue vm = f_(tm);
            if (!vm.found || vm.key != key) break;
            const double lon = continued(vm.point.longitude, a.lon);
            cut.lat = vm.point.latitude;
            if ((lon < edge) == (a.lon < edge))
              ta = tm;
            else
              tb = tm;
          }
          cut.t = 0.5 * (ta + tb);
          if (b.lon != edge) out.push_back(cut);
        }
      }
      out.push_back(in[i]);
    }
    return out;
  }

  const CurveFunction& f_;
  double tolerance_;
};

bool onCut(double lon) {
  const double r = std::remainder(lon - 180.0, 360.0);
  return r == 0.0;
}

FeatureVertex featureVertex(const Vertex& v, double shift) {
  return FeatureVertex{v.lon - shift, v.lat, v.t};
}

// A piece as line parts in -180..180, cut at the antimeridian vertices.
void appendLineParts(const Polyline& line, std::vector<FeatureRing>& parts) {
  std::size_t begin = 0;
  for (std::size_t i = 1; i < line.size(); ++i) {
    if (!onCut(line[i].lon) && i + 1 < line.size()) continue;
    // The inside of a segment lies within one band of 360 degrees.
    const double mid = 0.5 * (line[begin].lon + line[begin + 1].lon);
    const double shift = 360.0 * std::floor((mid + 180.0) / 360.0);
    FeatureRing part;
    for (std::size_t k = begin; k <= i; ++k) part.push_back(featureVertex(line[k], shift));
    parts.push_back(std::move(part));
    begin = i;
  }
}

// Concatenation of polylines into one continuous ring; the seams shift each by whole turns.
void appendContinued(Polyline& ring, const Polyline& line, bool reversed) {
  if (line.empty()) return;
  const double first = reversed ? line.back().lon : line.front().lon;
  const double shift = ring.empty() ? 0.0 : continued(first, ring.back().lon) - first;
  auto add = [&](const Vertex& v) {
    Vertex w{v.lon + shift, v.lat, v.t};
    if (!ring.empty() && std::fabs(ring.back().lon - w.lon) < 1e-12 &&
        std::fabs(ring.back().lat - w.lat) < 1e-12)
      return;
    ring.push_back(w);
  };
  if (reversed)
    for (auto it = line.rbegin(); it != line.rend(); ++it) add(*it);
  else
    for (const Vertex& v : line) add(v);
}

Polyline reversedLine(Polyline line) {
  std::reverse(line.begin(), line.end());
  return line;
}

// Sutherland-Hodgman against one meridian: keeps the side where sign*(lon - edge) >= 0.
Polyline clipRing(const Polyline& ring, double edge, double sign) {
  Polyline out;
  const std::size_t n = ring.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Vertex& a = ring[i];
    const Vertex& b = ring[(i + 1) % n];
    const bool aIn = sign * (a.lon - edge) >= 0.0;
    const bool bIn = sign * (b.lon - edge) >= 0.0;
    if (aIn) out.push_back(a);
    if (aIn != bIn) {
      const double f = (edge - a.lon) / (b.lon - a.lon);
      out.push_back(Vertex{edge, a.lat + f * (b.lat - a.lat), a.t + f * (b.t - a.t)});
    }
  }
  // Consecutive repeats (a vertex on the edge itself) go.
  Polyline unique;
  for (const Vertex& v : out)
    if (unique.empty() || unique.back().lon != v.lon || unique.back().lat != v.lat)
      unique.push_back(v);
  while (unique.size() > 1 && unique.front().lon == unique.back().lon &&
         unique.front().lat == unique.back().lat)
    unique.pop_back();
  return unique;
}

// A simple polygon split by a meridian: the parts where sign*(lon - edge) >= 0, each a ring
// of its own (clipRing alone would join them by edges along the meridian, which a polygon may
// not have). The stretches of the ring inside run from where it comes over the meridian to
// where it leaves; along the meridian, the crossings taken in order of latitude pair up as the
// spans between the parts.
std::vector<Polyline> splitByMeridian(const Polyline& ring, double edge, double sign) {
  const std::size_t n = ring.size();
  auto inside = [&](const Vertex& v) { return sign * (v.lon - edge) >= 0.0; };
  std::size_t start = n;
  for (std::size_t i = 0; i < n; ++i)
    if (!inside(ring[i])) {
      start = i;
      break;
    }
  if (start == n) return {ring};
  std::vector<Polyline> chains;
  Polyline current;
  auto push = [](Polyline& line, const Vertex& v) {
    if (line.empty() || line.back().lon != v.lon || line.back().lat != v.lat) line.push_back(v);
  };
  for (std::size_t k = 0; k < n; ++k) {
    const Vertex& a = ring[(start + k) % n];
    const Vertex& b = ring[(start + k + 1) % n];
    const bool aIn = inside(a), bIn = inside(b);
    if (aIn) push(current, a);
    if (aIn != bIn) {
      const double f = (edge - a.lon) / (b.lon - a.lon);
      const Vertex cross{edge, a.lat + f * (b.lat - a.lat), a.t + f * (b.t - a.t)};
      if (!aIn) {
        current.clear();
        push(current, cross);
      } else {
        push(current, cross);
        chains.push_back(current);
        current.clear();
      }
    }
  }
  if (chains.empty()) return {};
  // Ends on the meridian in order of latitude: 0-1, 2-3, ... are spans inside the polygon.
  struct End {
    double lat;
    std::size_t chain;
    bool entry;
  };
  std::vector<End> ends;
  for (std::size_t c = 0; c < chains.size(); ++c) {
    ends.push_back(End{chains[c].front().lat, c, true});
    ends.push_back(End{chains[c].back().lat, c, false});
  }
  std::stable_sort(ends.begin(), ends.end(),
                   [](const End& a, const End& b) { return a.lat < b.lat; });
  std::vector<std::size_t> nextChain(chains.size(), chains.size());
  for (std::size_t i = 0; i + 1 < ends.size(); i += 2) {
    const End& a = ends[i];
    const End& b = ends[i + 1];
    if (a.entry == b.entry) return {clipRing(ring, edge, sign)};  // not a simple polygon
    if (!a.entry) nextChain[a.chain] = b.chain;
    else nextChain[b.chain] = a.chain;
  }
  std::vector<Polyline> out;
  std::vector<bool> used(chains.size(), false);
  for (std::size_t c = 0; c < chains.size(); ++c) {
    if (used[c]) continue;
    Polyline r;
    for (std::size_t k = c; k < chains.size() && !used[k]; k = nextChain[k]) {
      used[k] = true;
      for (const Vertex& v : chains[k]) push(r, v);
    }
    while (r.size() > 1 && r.front().lon == r.back().lon && r.front().lat == r.back().lat)
      r.pop_back();
    if (r.size() >= 3) out.push_back(std::move(r));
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

// A continuous ring as polygons on the map: closed through the pole when it winds around one,
// then cut into the 360-degree bands it covers, each counterclockwise and closed.
std::vector<FeatureRing> polygonsOfRing(Polyline ring) {
  std::vector<FeatureRing> out;
  if (ring.size() < 3) return out;
  const double closeTo = continued(ring.front().lon, ring.back().lon);
  const double winding = closeTo - ring.front().lon;
  if (std::fabs(winding) > 180.0) {
    // Around a pole: the ring runs from the antimeridian to the same a turn on, and is closed
    // up it, along the pole and down again.
    Polyline extended = ring;
    extended.push_back(Vertex{ring.front().lon + winding, ring.front().lat, ring.front().t});
    // Opened where it crosses the antimeridian nearest the pole, so that the seams up to
    // the pole cross nothing.
    double meanLat = 0;
    for (const Vertex& v : ring) meanLat += v.lat;
    const double pole = meanLat >= 0.0 ? 90.0 : -90.0;
    std::size_t segment = 0;
    double meridian = 0, best = -1e9;
    bool chosen = false;
    for (std::size_t i = 0; i + 1 < extended.size(); ++i) {
      const double a = extended[i].lon, b = extended[i + 1].lon;
      const double lo = std::fmin(a, b), hi = std::fmax(a, b);
      for (double k = std::ceil((lo - 180.0) / 360.0); 180.0 + 360.0 * k < hi; ++k) {
        const double m = 180.0 + 360.0 * k;
        const double lat = extended[i].lat + (m - a) / (b - a) * (extended[i + 1].lat - extended[i].lat);
        const double towardPole = pole > 0 ? lat : -lat;
        if (towardPole > best) {
          best = towardPole;
          segment = i;
          meridian = m;
          chosen = true;
        }
      }
    }
    if (!chosen) return out;
    const Vertex& a = extended[segment];
    const Vertex& b = extended[segment + 1];
    const double f = (meridian - a.lon) / (b.lon - a.lon);
    const Vertex cut{meridian, a.lat + f * (b.lat - a.lat), a.t + f * (b.t - a.t)};
    Polyline opened{cut};
    for (std::size_t i = segment + 1; i < extended.size(); ++i) opened.push_back(extended[i]);
    for (std::size_t i = 1; i <= segment; ++i)
      opened.push_back(Vertex{ring[i].lon + winding, ring[i].lat, ring[i].t});
    opened.push_back(Vertex{cut.lon + winding, cut.lat, cut.t});
    opened.push_back(Vertex{cut.lon + winding, pole, cut.t});
    opened.push_back(Vertex{cut.lon, pole, cut.t});
    ring = std::move(opened);
    // Vertices repeated where the cut met one.
    Polyline unique;
    for (const Vertex& v : ring)
      if (unique.empty() || unique.back().lon != v.lon || unique.back().lat != v.lat)
        unique.push_back(v);
    ring = std::move(unique);
  }
  double lo = ring.front().lon, hi = lo;
  for (const Vertex& v : ring) {
    lo = std::fmin(lo, v.lon);
    hi = std::fmax(hi, v.lon);
  }
  for (int band = static_cast<int>(std::floor((lo + 180.0) / 360.0));
       band <= static_cast<int>(std::floor((hi + 180.0) / 360.0)); ++band) {
    const double shift = 360.0 * band;
    for (const Polyline& west : splitByMeridian(ring, shift - 180.0, +1.0))
      for (const Polyline& piece : splitByMeridian(west, shift + 180.0, -1.0)) {
        if (piece.size() < 3) continue;
        FeatureRing r;
        for (const Vertex& v : piece) r.push_back(featureVertex(v, shift));
        if (signedArea(r) == 0.0) continue;
        if (signedArea(r) < 0.0) std::reverse(r.begin(), r.end());
        r.push_back(r.front());
        out.push_back(std::move(r));
      }
  }
  return out;
}

// Runs the solvers without drawing, and gives the core its plotter back.
class QuietSolvers {
 public:
  explicit QuietSolvers(BesselianCore& core) : core_(core), saved_(core.plotter) {
    core_.plotter = &quiet_;
  }
  ~QuietSolvers() { core_.plotter = saved_; }
  QuietSolvers(const QuietSolvers&) = delete;
  QuietSolvers& operator=(const QuietSolvers&) = delete;

 private:
  BesselianCore& core_;
  Plotter* saved_;
  NullPlotter quiet_;
};

double localHourAngle(const BesselianState& s, const GeoPoint& p, double deltaT) {
  return std::remainder(s.mu - kEarthRotationPerSecond * deltaT + p.longitude, 360.0);
}

double distanceKm(const GeoPoint& a, const GeoPoint& b) {
  const double k = std::cos(0.5 * (a.latitude + b.latitude) * kRadPerDeg);
  const double dx = std::remainder(a.longitude - b.longitude, 360.0) * k;
  const double dy = a.latitude - b.latitude;
  return std::sqrt(dx * dx + dy * dy) * kKmPerDegree;
}

// The region one shadow sweeps: its limits (north key 1, south key 0) and its edge on the
// outline, both sides. The edge of a span (from where it first cuts the outline to where it
// last does) is a loop: side +1 forward in time, then side -1 back.
struct Zone {
  std::vector<Piece> limits;
  CurveFunction edge[2];         // side +1, side -1
  // Whether the edge's point of a side (0: +1, 1: -1) at t bounds the region: the eclipse
  // begins there at sunset or ends there at sunrise, so that beyond it the Sun is down while
  // the shadow is there.
  std::function<bool(int side, double t)> bounds;
  std::vector<Piece> edgeSpans;  // where the edge cuts the outline (from side +1)
};

// A place on the loop of a span: s in [0, 1] side +1 at t0 + s*(t1 - t0), s in [1, 2] side -1
// at t1 - (s - 1)*(t1 - t0).
struct LoopPlace {
  int side;
  double t;
};

LoopPlace loopPlace(const Piece& span, double s) {
  s = s - 2.0 * std::floor(s / 2.0);
  const double d = span.t1 - span.t0;
  if (s <= 1.0) return LoopPlace{0, span.t0 + s * d};
  return LoopPlace{1, span.t1 - (s - 1.0) * d};
}

double loopPosition(const Piece& span, int side, double t) {
  const double f = (t - span.t0) / (span.t1 - span.t0);
  return side == 0 ? f : 2.0 - f;
}

class ZoneRing {
 public:
  ZoneRing(const Zone& z, const CurveSampler* samplers[2]) : z_(z), samplers_(samplers) {}

  // The side of the edge whose point at t is nearest p.
  int sideNear(double t, const GeoPoint& p) const {
    const CurveValue a = z_.edge[0](t), b = z_.edge[1](t);
    if (!a.found) return 1;
    if (!b.found) return 0;
    return distanceKm(a.point, p) <= distanceKm(b.point, p) ? 0 : 1;
  }

  const Piece* spanHolding(double t) const {
    for (const Piece& s : z_.edgeSpans)
      if (t >= s.t0 - 1e-9 && t <= s.t1 + 1e-9) return &s;
    return nullptr;
  }

  // The loop from position `from` to `to` going up (+1) or down (-1), appended to the ring.
  void appendArc(Polyline& ring, const Piece& span, double from, double to, int direction) const {
    if (direction > 0) {
      while (to < from) to += 2.0;
    } else {
      while (to > from) to -= 2.0;
    }
    // Split where the arc passes a meeting of the sides (s = 0, 1, 2, ...).
    double a = from;
    while ((to - a) * direction > 1e-12) {
      const double next = direction > 0 ? std::floor(a + 1e-12) + 1.0 : std::ceil(a - 1e-12) - 1.0;
      const double b = direction > 0 ? std::fmin(next, to) : std::fmax(next, to);
      const double mid = 0.5 * (a + b);
      const LoopPlace pm = loopPlace(span, mid);
      double ta = loopPlace(span, a).t, tb = loopPlace(span, b).t;
      // The ends of a stretch on one side: positions a and b are read on the mid's side.
      const double base = 2.0 * std::floor(mid / 2.0);
      const double la = a - base, lb = b - base;
      const double d = span.t1 - span.t0;
      if (pm.side == 0) {
        ta = span.t0 + std::clamp(la, 0.0, 1.0) * d;
        tb = span.t0 + std::clamp(lb, 0.0, 1.0) * d;
      } else {
        ta = span.t1 - std::clamp(la - 1.0, 0.0, 1.0) * d;
        tb = span.t1 - std::clamp(lb - 1.0, 0.0, 1.0) * d;
      }
      const bool forward = tb > ta;
      const double t0 = forward ? ta : tb, t1 = forward ? tb : ta;
      const CurveValue v0 = z_.edge[pm.side](t0), v1 = z_.edge[pm.side](t1);
      if (v0.found && v1.found && t1 > t0)
        appendContinued(ring, samplers_[pm.side]->line(t0, v0, t1, v1, v0.key), !forward);
      a = b;
    }
  }

  // Of the two arcs of the loop between positions p and q, the one that bounds the region,
  // as the direction to go from p.
  int boundingDirection(const Piece& span, double p, double q) const {
    double up = q;
    while (up < p) up += 2.0;
    const LoopPlace m = loopPlace(span, 0.5 * (p + up));
    return z_.bounds(m.side, m.t) ? +1 : -1;
  }

  std::vector<FeatureRing> polygons() const {
    std::vector<const Piece*> north, south;
    for (const Piece& p : z_.limits) (p.key == 1 ? north : south).push_back(&p);
    std::vector<FeatureRing> out;
    if (north.empty() && south.empty()) {
      for (const Piece& span : z_.edgeSpans) {
        Polyline ring;
        appendArc(ring, span, 0.0, 2.0, +1);
        for (FeatureRing& r : polygonsOfRing(ring)) out.push_back(std::move(r));
      }
      return out;
    }
    auto byStart = [](const Piece* a, const Piece* b) { return a->t0 < b->t0; };
    std::sort(north.begin(), north.end(), byStart);
    std::sort(south.begin(), south.end(), byStart);
    if (!north.empty() && north.size() == south.size()) return phases(north, south);
    if (!north.empty() && !south.empty()) return out;  // not of these shapes
    // One limit: the other side of the region is the edge on the outline all along.
    const Piece* a = north.empty() ? south[0] : north[0];
    if (north.size() + south.size() != 1) return out;
    const Piece* span = spanHolding(a->t1);
    if (span == nullptr || spanHolding(a->t0) != span) return out;
    const double aEnd = loopPosition(*span, sideNear(a->t1, a->v1.point), a->t1);
    const double aStart = loopPosition(*span, sideNear(a->t0, a->v0.point), a->t0);
    Polyline ring;
    appendContinued(ring, a->line, false);
    appendArc(ring, *span, aEnd, aStart, boundingDirection(*span, aEnd, aStart));
    return polygonsOfRing(ring);
  }

  // Both limits, in as many phases as pieces: the umbra of a hybrid eclipse changes to the
  // antumbra where its radius passes through zero, and there both limits cross the central
  // line (a pinch of the path). Each phase is a polygon, north limit forward and south limit
  // back; the first closed by the edge where the path begins, the last where it ends, and
  // neighbours meeting in one vertex at the pinch.
  std::vector<FeatureRing> phases(const std::vector<const Piece*>& north,
                                  const std::vector<const Piece*>& south) const {
    std::vector<FeatureRing> out;
    const std::size_t n = north.size();
    const Piece* startSpan = spanHolding(north[0]->t0);
    const Piece* endSpan = spanHolding(north[n - 1]->t1);
    if (startSpan == nullptr || endSpan == nullptr || spanHolding(south[0]->t0) != startSpan ||
        spanHolding(south[n - 1]->t1) != endSpan)
      return out;
    std::vector<Vertex> pinch;
    for (std::size_t i = 0; i + 1 < n; ++i) {
      if (north[i]->line.empty()) return out;
      pinch.push_back(north[i]->line.back());
    }
    for (std::size_t i = 0; i < n; ++i) {
      Polyline northLine = north[i]->line, southLine = south[i]->line;
      if (northLine.size() < 2 || southLine.size() < 2) return out;
      // Each line has its longitudes continued from its own start: the pinch is taken into
      // that frame.
      auto snap = [](Vertex& v, const Vertex& to) {
        v = Vertex{continued(to.lon, v.lon), to.lat, to.t};
      };
      if (i > 0) {
        snap(northLine.front(), pinch[i - 1]);
        snap(southLine.front(), pinch[i - 1]);
      }
      if (i + 1 < n) {
        snap(southLine.back(), pinch[i]);
        snap(northLine.back(), pinch[i]);
      }
      Polyline ring;
      appendContinued(ring, northLine, false);
      if (i + 1 == n) {
        const double aEnd =
            loopPosition(*endSpan, sideNear(north[i]->t1, north[i]->v1.point), north[i]->t1);
        const double bEnd =
            loopPosition(*endSpan, sideNear(south[i]->t1, south[i]->v1.point), south[i]->t1);
        appendArc(ring, *endSpan, aEnd, bEnd, boundingDirection(*endSpan, aEnd, bEnd));
      }
      appendContinued(ring, southLine, true);
      if (i == 0) {
        const double aStart =
            loopPosition(*startSpan, sideNear(north[0]->t0, north[0]->v0.point), north[0]->t0);
        const double bStart =
            loopPosition(*startSpan, sideNear(south[0]->t0, south[0]->v0.point), south[0]->t0);
        appendArc(ring, *startSpan, bStart, aStart,
                  boundingDirection(*startSpan, bStart, aStart));
      }
      // The closing vertex is the first one again where a pinch closes the ring.
      if (ring.size() > 1 && ring.back().lon == ring.front().lon &&
          ring.back().lat == ring.front().lat)
        ring.pop_back();
      for (FeatureRing& r : polygonsOfRing(ring)) out.push_back(std::move(r));
    }
    return out;
  }

 private:
  const Zone& z_;
  const CurveSampler** samplers_;
};

// The pieces of one key as line parts, in time order; pieces that meet (the two umbral limits
// where they change sides at a hybrid's transition) are joined into one line.
void appendPieces(const std::vector<const Piece*>& all, int key, PathFeature& f) {
  std::vector<const Piece*> pieces;
  for (const Piece* p : all)
    if (p->key == key && p->line.size() >= 2) pieces.push_back(p);
  std::sort(pieces.begin(), pieces.end(),
            [](const Piece* a, const Piece* b) { return a->t0 < b->t0; });
  Polyline joined;
  for (const Piece* p : pieces) {
    if (!joined.empty()) {
      const Vertex& end = joined.back();
      const Vertex& start = p->line.front();
      const GeoPoint a{end.lon, end.lat}, b{start.lon, start.lat};
      if (std::fabs(p->t0 - end.t) < 1e-6 && distanceKm(a, b) < 0.001) {
        Polyline rest(p->line.begin() + 1, p->line.end());
        rest.insert(rest.begin(), end);
        appendContinued(joined, rest, false);
        continue;
      }
      appendLineParts(joined, f.parts);
      joined.clear();
    }
    joined = p->line;
  }
  if (joined.size() >= 2) appendLineParts(joined, f.parts);
}

std::vector<const Piece*> pointersTo(const std::vector<Piece>& pieces) {
  std::vector<const Piece*> out;
  for (const Piece& p : pieces) out.push_back(&p);
  return out;
}

}  // namespace

std::vector<PathFeature> convergedPathFeatures(BesselianCore& core, const PathFrame& frame,
                                               double toleranceKm) {
  QuietSolvers quiet(core);
  const double deltaT = frame.deltaT;
  const double tA = frame.firstPenumbralContact - kSearchMarginHours;
  const double tB = frame.lastPenumbralContact + kSearchMarginHours;
  const bool central = static_cast<int>(core.record->type) != kTypePartial;

  const CurveFunction centralLine = [&](double t) {
    CurveValue v;
    v.found = centralLinePoint(core, t, deltaT, v.point) == kPointFound;
    return v;
  };
  auto umbralLimit = [&](int16_t side) -> CurveFunction {
    return [&core, deltaT, side](double t) {
      CurveValue v;
      evaluateElements(core, t);
      double L = 0;
      v.found = umbralLimitPoint(core, side, deltaT, kConverged, v.point, L) == kPointFound;
      v.key = -L * side > 0.0 ? 1 : 0;
      return v;
    };
  };
  auto penumbralLimit = [&](int16_t side) -> CurveFunction {
    return [&core, deltaT, side](double t) {
      CurveValue v;
      evaluateElements(core, t);
      v.found = penumbralLimitPoint(core, side, deltaT, kConverged, v.point) == kPointFound;
      v.key = side < 0 ? 1 : 0;
      return v;
    };
  };
  auto edge = [&](Shadow shadow, int16_t side) -> CurveFunction {
    return [&core, deltaT, shadow, side](double t) {
      CurveValue v;
      evaluateElements(core, t);
      v.found = shadowEdgeOnOutline(core, shadow, side, deltaT, kConverged.tolerance, v.point) ==
                kPointFound;
      return v;
    };
  };
  auto bounds = [&](Shadow shadow) {
    return [&core, deltaT, shadow](int side, double t) {
      evaluateElements(core, t);
      GeoPoint p;
      double rate = 0;
      if (shadowEdgeOnOutline(core, shadow, side == 0 ? +1 : -1, deltaT, kConverged.tolerance, p,
                              nullptr, &rate) != kPointFound)
        return false;
      const bool sunset = localHourAngle(core.state, p, deltaT) > 0.0;
      return (rate < 0.0) == sunset;
    };
  };
  auto maxAt = [&](int16_t side) -> CurveFunction {
    return [&core, deltaT, side](double t) {
      CurveValue v;
      evaluateElements(core, t);
      v.found = maxAtSunriseSunsetPoint(core, side, deltaT, kConverged, v.point) == kPointFound;
      v.key = v.found && localHourAngle(core.state, v.point, deltaT) < 0.0 ? 1 : 0;
      return v;
    };
  };

  std::vector<PathFeature> all;
  all.reserve(16);  // the references below stay valid
  auto feature = [&](PathFeatureKind kind) -> PathFeature& {
    all.push_back(PathFeature{kind, {}});
    return all.back();
  };

  Zone umbra, penumbra;
  const CurveFunction umbralEdge[2] = {edge(Shadow::kUmbra, +1), edge(Shadow::kUmbra, -1)};
  const CurveFunction penumbralEdge[2] = {edge(Shadow::kPenumbra, +1),
                                          edge(Shadow::kPenumbra, -1)};
  const CurveSampler umbralEdgeSampler[2] = {{umbralEdge[0], toleranceKm},
                                             {umbralEdge[1], toleranceKm}};
  const CurveSampler penumbralEdgeSampler[2] = {{penumbralEdge[0], toleranceKm},
                                                {penumbralEdge[1], toleranceKm}};

  PathFeature& centralFeature = feature(PathFeatureKind::kCentralLine);
  PathFeature& umbralNorth = feature(PathFeatureKind::kUmbralLimitNorth);
  PathFeature& umbralSouth = feature(PathFeatureKind::kUmbralLimitSouth);
  if (central) {
    const double tU0 = tA, tU1 = tB;
    const std::vector<Piece> centralPieces = CurveSampler(centralLine, toleranceKm).pieces(tU0, tU1);
    appendPieces(pointersTo(centralPieces), 0, centralFeature);
    for (int16_t side : {int16_t{+1}, int16_t{-1}}) {
      const CurveFunction f = umbralLimit(side);
      for (Piece& p : CurveSampler(f, toleranceKm).pieces(tU0, tU1))
        umbra.limits.push_back(std::move(p));
    }
    appendPieces(pointersTo(umbra.limits), 1, umbralNorth);
    appendPieces(pointersTo(umbra.limits), 0, umbralSouth);
    umbra.edge[0] = umbralEdge[0];
    umbra.edge[1] = umbralEdge[1];
    umbra.bounds = bounds(Shadow::kUmbra);
    umbra.edgeSpans = umbralEdgeSampler[0].pieces(tU0, tU1);
    // The umbra of a nearly hybrid eclipse crosses the outline within seconds: its spans are
    // also sought where the central line begins and ends, which lie on them.
    for (const Piece& c : centralPieces)
      for (double t : {c.t0, c.t1}) {
        bool held = false;
        for (const Piece& span : umbra.edgeSpans) held = held || (t >= span.t0 && t <= span.t1);
        Piece span;
        if (!held && umbralEdgeSampler[0].pieceAround(t, span)) umbra.edgeSpans.push_back(span);
      }
    std::sort(umbra.edgeSpans.begin(), umbra.edgeSpans.end(),
              [](const Piece& a, const Piece& b) { return a.t0 < b.t0; });
  }
  PathFeature& penumbralNorth = feature(PathFeatureKind::kPenumbralLimitNorth);
  PathFeature& penumbralSouth = feature(PathFeatureKind::kPenumbralLimitSouth);
  for (int16_t side : {int16_t{+1}, int16_t{-1}}) {
    const CurveFunction f = penumbralLimit(side);
    for (Piece& p : CurveSampler(f, toleranceKm).pieces(tA, tB))
      penumbra.limits.push_back(std::move(p));
  }
  appendPieces(pointersTo(penumbra.limits), 1, penumbralNorth);
  appendPieces(pointersTo(penumbra.limits), 0, penumbralSouth);
  penumbra.edge[0] = penumbralEdge[0];
  penumbra.edge[1] = penumbralEdge[1];
  penumbra.bounds = bounds(Shadow::kPenumbra);
  penumbra.edgeSpans = penumbralEdgeSampler[0].pieces(tA, tB);

  // The sunrise/sunset curve: each span where the penumbra's edge cuts the outline is a loop,
  // side +1 forward and side -1 back, closed at the contacts where the two sides meet.
  PathFeature& riseSet = feature(PathFeatureKind::kRiseSetCurve);
  for (const Piece& s : penumbra.edgeSpans) {
    const CurveValue back0 = penumbralEdge[1](s.t0), back1 = penumbralEdge[1](s.t1);
    Polyline loop = s.line;
    if (back0.found && back1.found)
      appendContinued(loop, penumbralEdgeSampler[1].line(s.t0, back0, s.t1, back1, 0), true);
    // The two sides meet where the edge touches the outline: the loop closes on its start.
    if (loop.size() >= 3) {
      loop.back().lat = loop.front().lat;
      loop.back().lon = continued(loop.front().lon, loop.back().lon);
      appendLineParts(loop, riseSet.parts);
    }
  }

  PathFeature& maxSunrise = feature(PathFeatureKind::kMaxAtSunrise);
  PathFeature& maxSunset = feature(PathFeatureKind::kMaxAtSunset);
  for (int16_t side : {int16_t{+1}, int16_t{-1}}) {
    const CurveFunction f = maxAt(side);
    const std::vector<Piece> pieces = CurveSampler(f, toleranceKm).pieces(tA, tB);
    appendPieces(pointersTo(pieces), 1, maxSunrise);
    appendPieces(pointersTo(pieces), 0, maxSunset);
  }

  if (central) {
    const CurveSampler* samplers[2] = {&umbralEdgeSampler[0], &umbralEdgeSampler[1]};
    feature(PathFeatureKind::kUmbralPath).parts = ZoneRing(umbra, samplers).polygons();
  }
  {
    const CurveSampler* samplers[2] = {&penumbralEdgeSampler[0], &penumbralEdgeSampler[1]};
    feature(PathFeatureKind::kPartialZone).parts = ZoneRing(penumbra, samplers).polygons();
  }

  const GreatestEclipse& g = frame.greatest;
  if (std::isfinite(g.place.longitude) && std::isfinite(g.place.latitude) &&
      std::fabs(g.place.latitude) <= 90.0) {
    PathFeature& point = feature(PathFeatureKind::kGreatestEclipse);
    point.parts.push_back({FeatureVertex{std::remainder(g.place.longitude, 360.0),
                                         g.place.latitude, g.t}});
  }

  std::vector<PathFeature> shown;
  for (PathFeature& f : all)
    if (!f.parts.empty()) shown.push_back(std::move(f));
  return shown;
}

}  // namespace saku
