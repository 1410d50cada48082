// Curves of the exchange files traced along themselves: a curve given as a function of one
// parameter (an instant, or an angle round a shadow's outline) is scanned for the stretches
// where it exists, their ends solved, and each stretch's polyline refined until it keeps within
// a distance of the true curve, with a vertex solved wherever it crosses the antimeridian; lines
// cut there, and rings turned into polygons on the map (closed through a pole that they wind
// round). Shared by every tracer of the path's features.
//
// Units: as path_features.h (degrees east and north; the parameter hours TD from t0, or
// whatever the curve's function takes); tolerances kilometres along the ground.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "besselian/besselian_state.h"
#include "besselian/elements.h"
#include "besselian/plotter.h"
#include "eclipse_path/path_features.h"

namespace saku::sampling {

constexpr double kKmPerDegree = 111.19492664455873;  // on the sphere of 6371 km
constexpr double kScanHours = 1.0 / 60;  // the search for where a curve exists, hours
constexpr int kEndBisections = 46;       // ends and cuts to (1/60 h) / 2^46, about 1e-15 h
constexpr double kMaxChordKm = 250.0;    // no segment longer, however straight
constexpr int kMinDepth = 3;             // at least 8 segments to a piece
constexpr int kMaxDepth = 40;
constexpr double kSearchMarginHours = 0.25;  // beyond the frame's contacts
constexpr double kEvenPace = 0.025;  // halves' chords within 5 % of each other
constexpr double kFinestScanHours = 1e-6;  // the finest scan for a stretch the scan stepped over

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

inline double continued(double lon, double reference) {
  return reference + std::remainder(lon - reference, 360.0);
}

inline Vertex vertexNear(const CurveValue& v, double t, double referenceLon) {
  return Vertex{continued(v.point.longitude, referenceLon), v.point.latitude, t};
}

// Ground distance (km) of point m from the segment a-b drawn straight in longitude and
// latitude, measured in the plane tangent at m; and the segment's length there.
inline void segmentDeviation(const Vertex& a, const Vertex& b, const Vertex& m, double& deviation,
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

// How the ends of a curve's stretches are solved: kOnBranch keeps them continuous with the
// stretch (a point farther from the last one of its side than the curve can run there is
// another root's and is not taken); kAsFound takes whatever point the function gives.
enum class EndSolving { kOnBranch, kAsFound };

// Where the tracing of a stretch meets a middle without a point of the stretch's key (the curve
// missing for less than a step of the scan): kRescanned scans the stretch again, finer, and so
// splits it there; kBridged keeps the stretch whole, its line straight over the gap (for curves
// whose stretches are joined by their ends alone, such as a shadow's edge round its outline).
enum class Gaps { kRescanned, kBridged };

class CurveSampler {
 public:
  // scan: the step of the search for where the curve exists (in the curve's parameter).
  CurveSampler(const CurveFunction& f, double toleranceKm, double scan = kScanHours,
               EndSolving ends = EndSolving::kOnBranch, Gaps gaps = Gaps::kRescanned)
      : f_(f), tolerance_(toleranceKm), scan_(scan), onBranch_(ends == EndSolving::kOnBranch),
        rescanGaps_(gaps == Gaps::kRescanned) {}

  // The stretches where the curve exists between tA and tB, each end solved: where the point
  // ceases to exist, or where the key changes (there the vertex ends one piece and begins the
  // next). The same as traced(stretches(tA, tB)).
  std::vector<Piece> pieces(double tA, double tB) const { return traced(stretches(tA, tB)); }

  // The stretches of pieces() with their ends solved, before their lines are traced (the
  // lines left empty).
  std::vector<Piece> stretches(double tA, double tB) const {
    return joinedScans({scanPart(tA, tB, 0, 1)});
  }

  // Part `part` of `parts` of the scan of stretches() (a share of its steps, each part
  // scanned apart): joinedScans of all parts, in order, is stretches(tA, tB).
  struct ScanPart {
    std::vector<Piece> pieces;
    bool openAtStart = false, openAtEnd = false;  // a piece runs on from the part before, or
                                                  // into the part after
  };
  ScanPart scanPart(double tA, double tB, int part, int parts) const {
    ScanPart result;
    std::vector<Piece>& out = result.pieces;
    const int n = std::max(2, static_cast<int>(std::ceil((tB - tA) / scan_)));
    const double h = (tB - tA) / n;
    auto same = [](const CurveValue& a, const CurveValue& b) {
      return a.found == b.found && (!a.found || a.key == b.key);
    };
    const int i0 = static_cast<int>(static_cast<long long>(n) * part / parts);
    const int i1 = static_cast<int>(static_cast<long long>(n) * (part + 1) / parts);
    double tPrev = i0 == 0 ? tA : (i0 == n ? tB : tA + i0 * h);
    CurveValue prev = f_(tPrev);
    Piece open;
    bool inside = prev.found;
    result.openAtStart = inside && i0 > 0;
    if (inside) open = Piece{tPrev, tPrev, prev.key, prev, prev, {}};
    for (int i = i0 + 1; i <= i1; ++i) {
      const double t = i == n ? tB : tA + i * h;
      const CurveValue v = f_(t);
      // Every change of state within the step, one after another: a piece may begin, change
      // its key and end between two instants of the scan.
      double a = tPrev;
      CurveValue va = prev;
      while (!same(va, v)) {
        double lo = a, hi = t;
        CurveValue vlo = va, vhi = v;
        BranchGuard fromLo{onBranch_}, fromHi{onBranch_};
        for (int k = 0; k < kEndBisections; ++k) {
          const double m = 0.5 * (lo + hi);
          const double w = hi - lo;
          const CurveValue vm = f_(m);
          // A point off the branch that its side has followed (another root of the solver
          // next to an end, which may exist there for a few last bits of the arithmetic)
          // counts as the other side's state: the end stays continuous with the curve.
          if (same(vm, vlo) && !fromLo.jumps(w, vlo, vm)) {
            lo = m;
            vlo = vm;
          } else if (same(vm, vhi) && fromHi.jumps(w, vhi, vm)) {
            lo = m;
          } else {
            hi = m;
            if (!same(vm, vlo)) vhi = vm;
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
    result.openAtEnd = inside && i1 < n;
    return result;
  }

  // The parts of a scan (scanPart's, all of them in order) as the stretches of the whole: a
  // piece that runs from one part into the next is one.
  static std::vector<Piece> joinedScans(const std::vector<ScanPart>& parts) {
    std::vector<Piece> out;
    bool runsOn = false;
    for (const ScanPart& part : parts) {
      std::size_t first = 0;
      if (runsOn && part.openAtStart && !part.pieces.empty() && !out.empty()) {
        out.back().t1 = part.pieces.front().t1;
        out.back().v1 = part.pieces.front().v1;
        first = 1;
      }
      out.insert(out.end(), part.pieces.begin() + static_cast<std::ptrdiff_t>(first),
                 part.pieces.end());
      runsOn = part.openAtEnd;
    }
    return out;
  }

  // The stretches of stretches() with their lines traced: a stretch where the curve is
  // missing is split there (see below).
  std::vector<Piece> traced(std::vector<Piece> out) const {
    std::vector<Piece> done;
    for (Piece& p : out) {
      gaps_ = 0;
      p.line = line(p.t0, p.v0, p.t1, p.v1, p.key);
      keepTraced(p, gaps_, done);
    }
    return done;
  }

  // traced() in two halves, for two threads: tracedHalf(stretches, 0) and (…, 1) refine each
  // stretch's line from its start to its middle and from its middle to its end (the first
  // split of line(), which every line makes), and tracedFromHalves joins them. The result is
  // traced(stretches)'s, vertex for vertex: where the first half does not end on the very
  // vertex the second began from (its longitude taken round once more, in the last bits), the
  // second half is refined again from the first's end.
  struct HalfLines {
    std::vector<Polyline> lines;  // a stretch's half; empty where its middle has no point of
                                  // the stretch's key (the line is then traced whole)
    std::vector<int> gaps;
  };
  HalfLines tracedHalf(const std::vector<Piece>& stretches, int half) const {
    HalfLines out;
    for (const Piece& p : stretches) {
      Vertex a, m, b;
      Polyline line;
      gaps_ = 0;
      if (firstSplit(p, a, m, b)) {
        line.push_back(half == 0 ? a : m);
        if (half == 0)
          refine(a, m, p.key, 1, line);
        else
          refine(m, b, p.key, 1, line);
      }
      out.lines.push_back(std::move(line));
      out.gaps.push_back(gaps_);
    }
    return out;
  }
  std::vector<Piece> tracedFromHalves(std::vector<Piece> stretches,
                                      const std::array<HalfLines, 2>& halves) const {
    std::vector<Piece> done;
    for (std::size_t j = 0; j < stretches.size(); ++j) {
      Piece& p = stretches[j];
      const Polyline& first = halves[0].lines[j];
      const Polyline& second = halves[1].lines[j];
      int gaps = halves[0].gaps[j];
      if (first.empty()) {
        gaps_ = 0;
        p.line = line(p.t0, p.v0, p.t1, p.v1, p.key);
        gaps = gaps_;
      } else {
        Polyline whole = first;
        const Vertex& end = first.back();
        const Vertex& from = second.front();
        if (end.lon == from.lon && end.lat == from.lat && end.t == from.t) {
          whole.insert(whole.end(), second.begin() + 1, second.end());
          gaps += halves[1].gaps[j];
        } else {
          Vertex a, m, b;
          firstSplit(p, a, m, b);
          gaps_ = 0;
          refine(whole.back(), b, p.key, 1, whole);
          gaps += gaps_;
        }
        p.line = withCuts(whole, p.key);
      }
      keepTraced(p, gaps, done);
    }
    return done;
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
      BranchGuard guard{onBranch_};
      for (int i = 0; i < kEndBisections + 20; ++i) {
        const double m = 0.5 * (inside + outside);
        if (m == inside || m == outside) break;  // the two instants are neighbouring doubles
        const CurveValue vm = f_(m);
        if (vm.found && !guard.jumps(std::fabs(outside - inside), vin, vm)) {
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

  // A stretch where the curve is missing that falls between two instants of the scan is met
  // by the tracing, at a middle where the curve has no point of the piece's key (gaps of
  // them): the piece is scanned again, finer, and so split there. The pieces into `done`.
  void keepTraced(Piece& p, int gaps, std::vector<Piece>& done) const {
    if (gaps == 0 || !rescanGaps_ || scan_ < kFinestScanHours) {
      done.push_back(std::move(p));
      return;
    }
    const CurveSampler finer(f_, tolerance_, scan_ / 16.0,
                             onBranch_ ? EndSolving::kOnBranch : EndSolving::kAsFound);
    for (Piece& q : finer.pieces(p.t0, p.t1)) done.push_back(std::move(q));
  }

  // The first split of line(p.t0, p.v0, p.t1, p.v1, p.key): its start a, middle m and end b
  // as refine() takes them; false where the middle has no point of the key (no split).
  bool firstSplit(const Piece& p, Vertex& a, Vertex& m, Vertex& b) const {
    static_assert(kMinDepth >= 1, "every line splits at its middle first");
    a = vertexNear(p.v0, p.t0, p.v0.point.longitude);
    const Vertex bIn = vertexNear(p.v1, p.t1, a.lon);
    const double tm = 0.5 * (a.t + bIn.t);
    const CurveValue vm = f_(tm);
    if (!vm.found || vm.key != p.key) return false;
    m = vertexNear(vm, tm, a.lon);
    b = Vertex{continued(bIn.lon, m.lon), bIn.lat, bIn.t};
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
  // The continuity of one side of a bisection. A curve runs at worst as the square root of
  // the parameter towards an end on the limb, and each move of a side is then no more than a
  // few times the one before; a point farther from the side's last one than both bounds, by
  // far, is another root's.
  struct BranchGuard {
    // km per square root of the parameter: thousands of times any curve's near an end.
    static constexpr double kRate = 1e6;
    bool on = true;
    double lastMove = 0;  // km
    bool jumps(double width, const CurveValue& from, const CurveValue& to) {
      if (!on || !from.found || !to.found) return false;
      const double d = distanceKm(from.point, to.point);
      if (d > kRate * std::sqrt(std::fabs(width)) && d > 8.0 * lastMove + 1e-6) return true;
      lastMove = d;
      return false;
    }
    static double distanceKm(const GeoPoint& a, const GeoPoint& b) {
      const double k = std::cos(0.5 * (a.latitude + b.latitude) * kRadPerDeg);
      const double dx = std::remainder(a.longitude - b.longitude, 360.0) * k;
      const double dy = a.latitude - b.latitude;
      return std::sqrt(dx * dx + dy * dy) * kKmPerDegree;
    }
  };

  // The curve between a and b as vertices after a: a segment is kept when the curve's points
  // at the middle of it in time, and at the quarters, all keep within the tolerance of it
  // (where the curve's pace along the segment changes, near the limb, the farthest point is
  // not the middle one). atMiddle: the curve's value at the middle when already known.
  void refine(const Vertex& a, const Vertex& bIn, int key, int depth, Polyline& out,
              const CurveValue* atMiddle = nullptr) const {
    const double tm = 0.5 * (a.t + bIn.t);
    const CurveValue vm = atMiddle != nullptr ? *atMiddle : f_(tm);
    if (!vm.found || vm.key != key) ++gaps_;
    if (!vm.found || vm.key != key || depth >= kMaxDepth) {
      out.push_back(Vertex{continued(bIn.lon, out.back().lon), bIn.lat, bIn.t});
      return;
    }
    const Vertex m = vertexNear(vm, tm, a.lon);
    const Vertex b{continued(bIn.lon, m.lon), bIn.lat, bIn.t};
    double deviation = 0, ignored = 0;
    segmentDeviation(a, b, m, deviation, ignored);
    // The chord's length on the ground at the middle latitude of its ends (the plane at the
    // curve's middle point, where the curve bows away from the chord, would take it shorter).
    const double cosLat = std::cos(0.5 * (a.lat + b.lat) * kRadPerDeg);
    const double chord = std::hypot((b.lon - a.lon) * cosLat, b.lat - a.lat) * kKmPerDegree;
    bool split = depth < kMinDepth || deviation > tolerance_ || chord > kMaxChordKm;
    CurveValue quarter[2];
    bool quarters = false;
    // Where the pace is even (the two halves' chords alike) the middle is the farthest point
    // of a curve so smooth; and a middle well within the tolerance keeps the quarters within.
    double ha = 0, hb = 0;
    segmentDeviation(a, m, a, ignored, ha);
    segmentDeviation(m, b, m, ignored, hb);
    const bool even = std::fabs(ha - hb) <= kEvenPace * (ha + hb);
    if (!split && !even && deviation > 0.5 * tolerance_) {
      quarters = true;
      for (int k = 0; k < 2; ++k) {
        const double tq = k == 0 ? 0.5 * (a.t + tm) : 0.5 * (tm + b.t);
        quarter[k] = f_(tq);
        if (!quarter[k].found || quarter[k].key != key) {
          split = true;
          continue;
        }
        double off = 0;
        segmentDeviation(a, b, vertexNear(quarter[k], tq, a.lon), off, ignored);
        split = split || off > tolerance_;
      }
    }
    if (split) {
      refine(a, m, key, depth + 1, out, quarters ? &quarter[0] : nullptr);
      refine(out.back(), b, key, depth + 1, out, quarters ? &quarter[1] : nullptr);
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
  double scan_;
  bool onBranch_;
  bool rescanGaps_;
  mutable int gaps_ = 0;  // middles without a point of the key, in the last line traced
};

inline bool onCut(double lon) {
  const double r = std::remainder(lon - 180.0, 360.0);
  return r == 0.0;
}

inline FeatureVertex featureVertex(const Vertex& v, double shift) {
  return FeatureVertex{v.lon - shift, v.lat, v.t};
}

// A piece as line parts in -180..180, cut at the antimeridian vertices.
inline void appendLineParts(const Polyline& line, std::vector<FeatureRing>& parts) {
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
inline void appendContinued(Polyline& ring, const Polyline& line, bool reversed) {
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

inline Polyline reversedLine(Polyline line) {
  std::reverse(line.begin(), line.end());
  return line;
}

// Sutherland-Hodgman against one meridian: keeps the side where sign*(lon - edge) >= 0.
inline Polyline clipRing(const Polyline& ring, double edge, double sign) {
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

inline double signedArea(const FeatureRing& ring) {
  double a = 0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const FeatureVertex& p = ring[i];
    const FeatureVertex& q = ring[(i + 1) % ring.size()];
    a += p.longitude * q.latitude - q.longitude * p.latitude;
  }
  return a / 2.0;
}

// A ring that does not wind round a pole (its longitudes continued) as polygons on the map,
// one per stretch of it within one band of 360 degrees: the ring is cut where it crosses a
// meridian 180 + 360k, and the stretches of each band are joined along those meridians (the
// inside of a counterclockwise ring on its left), so that a ring crossing the same meridian
// several times gives as many polygons as it has parts, none touching itself.
inline std::vector<FeatureRing> polygonsOfPlainRing(Polyline ring) {
  std::vector<FeatureRing> out;
  const std::size_t n0 = ring.size();
  if (n0 < 3) return out;
  double area = 0;
  for (std::size_t i = 0; i < n0; ++i) {
    const Vertex& a = ring[i];
    const Vertex& b = ring[(i + 1) % n0];
    area += a.lon * b.lat - b.lon * a.lat;
  }
  if (area == 0.0) return out;
  if (area < 0.0) std::reverse(ring.begin(), ring.end());
  // Vertices on every crossing of a cut meridian.
  Polyline cut;
  for (std::size_t i = 0; i < n0; ++i) {
    const Vertex& a = ring[i];
    const Vertex& b = ring[(i + 1) % n0];
    cut.push_back(a);
    Polyline between;
    const double lo = std::fmin(a.lon, b.lon), hi = std::fmax(a.lon, b.lon);
    for (double m = 180.0 + 360.0 * std::ceil((lo - 180.0) / 360.0); m < hi; m += 360.0) {
      if (m <= lo) continue;
      const double f = (m - a.lon) / (b.lon - a.lon);
      between.push_back(Vertex{m, a.lat + f * (b.lat - a.lat), a.t + f * (b.t - a.t)});
    }
    if (b.lon < a.lon) std::reverse(between.begin(), between.end());
    cut.insert(cut.end(), between.begin(), between.end());
  }
  const std::size_t n = cut.size();
  // The band of each segment, from its middle.
  std::vector<double> band(n);
  for (std::size_t i = 0; i < n; ++i)
    band[i] = std::floor((0.5 * (cut[i].lon + cut[(i + 1) % n].lon) + 180.0) / 360.0);
  auto close = [&](Polyline piece, double b) {
    FeatureRing r;
    for (const Vertex& v : piece)
      if (r.empty() || r.back().longitude != v.lon - 360.0 * b || r.back().latitude != v.lat)
        r.push_back(featureVertex(v, 360.0 * b));
    while (r.size() > 1 && r.front().longitude == r.back().longitude &&
           r.front().latitude == r.back().latitude)
      r.pop_back();
    if (r.size() < 3 || signedArea(r) == 0.0) return;
    if (signedArea(r) < 0.0) std::reverse(r.begin(), r.end());
    r.push_back(r.front());
    out.push_back(std::move(r));
  };
  std::size_t start = n;
  for (std::size_t i = 0; i < n; ++i)
    if (band[i] != band[(i + n - 1) % n]) {
      start = i;
      break;
    }
  if (start == n) {
    close(cut, band[0]);
    return out;
  }
  // The chains: runs of segments in one band, each from a cut vertex to the next.
  struct Chain {
    Polyline line;
    double band;
    bool used = false;
  };
  std::vector<Chain> chains;
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = (start + k) % n;
    if (k == 0 || band[i] != band[(i + n - 1) % n]) chains.push_back(Chain{{cut[i]}, band[i]});
    chains.back().line.push_back(cut[(i + 1) % n]);
  }
  // Joined along the cut meridians: leaving a band eastward (its right edge) the inside lies
  // north, so the next chain is the one entering there nearest above; leaving westward, the
  // one nearest below.
  for (std::size_t c = 0; c < chains.size(); ++c) {
    if (chains[c].used) continue;
    Polyline piece;
    std::size_t at = c;
    for (std::size_t guard = 0; guard <= chains.size() && !chains[at].used; ++guard) {
      Chain& ch = chains[at];
      ch.used = true;
      piece.insert(piece.end(), ch.line.begin(), ch.line.end());
      const Vertex& end = ch.line.back();
      const bool east = end.lon > 360.0 * ch.band;
      std::size_t next = chains.size();
      for (std::size_t d = 0; d < chains.size(); ++d) {
        if (chains[d].band != ch.band) continue;
        const Vertex& s0 = chains[d].line.front();
        if (s0.lon != end.lon) continue;
        if (east ? s0.lat < end.lat : s0.lat > end.lat) continue;
        if (next == chains.size() ||
            (east ? s0.lat < chains[next].line.front().lat : s0.lat > chains[next].line.front().lat))
          next = d;
      }
      if (next == chains.size()) break;
      at = next;
    }
    close(piece, chains[c].band);
  }
  return out;
}

// A continuous ring as polygons on the map: closed through the pole when it winds around one,
// then cut into the 360-degree bands it covers, each counterclockwise and closed.
inline std::vector<FeatureRing> polygonsOfRing(Polyline ring) {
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
  return polygonsOfPlainRing(ring);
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

inline double localHourAngle(const BesselianState& s, const GeoPoint& p, double deltaT) {
  return std::remainder(s.mu - kEarthRotationPerSecond * deltaT + p.longitude, 360.0);
}

inline double distanceKm(const GeoPoint& a, const GeoPoint& b) {
  const double k = std::cos(0.5 * (a.latitude + b.latitude) * kRadPerDeg);
  const double dx = std::remainder(a.longitude - b.longitude, 360.0) * k;
  const double dy = a.latitude - b.latitude;
  return std::sqrt(dx * dx + dy * dy) * kKmPerDegree;
}

// The pieces of one key as line parts, in the order of their starts; pieces that meet (the two
// umbral limits where they change sides at a hybrid's transition) are joined into one line,
// from the first of them. By a transition close to the limb the piece that ends at the pinch
// may begin after the one that goes on from there (a limit's stretch run back from a cusp).
inline void appendPieces(const std::vector<const Piece*>& all, int key, PathFeature& f) {
  std::vector<const Piece*> pieces;
  for (const Piece* p : all)
    if (p->key == key && p->line.size() >= 2) pieces.push_back(p);
  std::sort(pieces.begin(), pieces.end(),
            [](const Piece* a, const Piece* b) { return a->t0 < b->t0; });
  // Pieces that begin at one instant (a stretch that runs on from a limit's cusp, solved apart
  // from it, begins there to the last bits of the arithmetic): the one that ends last first.
  constexpr double kSameStart = 1e-9;  // hours
  for (std::size_t i = 1; i < pieces.size(); ++i)
    if (pieces[i]->t0 - pieces[i - 1]->t0 < kSameStart && pieces[i]->t1 > pieces[i - 1]->t1)
      std::swap(pieces[i], pieces[i - 1]);
  const std::size_t n = pieces.size();
  auto meet = [&](std::size_t i, std::size_t j) {
    const Vertex& end = pieces[i]->line.back();
    const Vertex& start = pieces[j]->line.front();
    const GeoPoint a{end.lon, end.lat}, b{start.lon, start.lat};
    return std::fabs(pieces[j]->t0 - end.t) < 1e-6 && distanceKm(a, b) < 0.001;
  };
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> next(n, kNone);
  std::vector<bool> follows(n, false), done(n, false);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j)
      if (j != i && !follows[j] && meet(i, j)) {
        next[i] = j;
        follows[j] = true;
        break;
      }
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t i = 0; i < n; ++i) {
      // Each line from a piece that none goes on to (then, were pieces to meet in a loop,
      // from the first left).
      if (done[i] || (pass == 0 && follows[i])) continue;
      Polyline joined = pieces[i]->line;
      done[i] = true;
      for (std::size_t k = next[i]; k != kNone && !done[k]; k = next[k]) {
        Polyline rest(pieces[k]->line.begin() + 1, pieces[k]->line.end());
        rest.insert(rest.begin(), joined.back());
        appendContinued(joined, rest, false);
        done[k] = true;
      }
      appendLineParts(joined, f.parts);
    }
}

inline std::vector<const Piece*> pointersTo(const std::vector<Piece>& pieces) {
  std::vector<const Piece*> out;
  for (const Piece& p : pieces) out.push_back(&p);
  return out;
}

}  // namespace saku::sampling
