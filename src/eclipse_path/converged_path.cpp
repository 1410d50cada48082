#include "eclipse_path/converged_path.h"

#include <algorithm>
#include <array>
#include <deque>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <functional>
#include <utility>

#include "besselian/central_line.h"
#include "besselian/elements.h"
#include "besselian/penumbral_limits.h"
#include "besselian/plotter.h"
#include "eclipse_path/curve_sampler.h"

namespace saku {
namespace {

using namespace sampling;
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
  // Whether the limits that cross short of a pinch are cut at their crossing
  // (cutLoopsAtPinches).
  bool cutAtPinches = false;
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

// The curves of a ring meet at points solved once on each curve (a limit's end on the outline
// and the edge's point at that instant, the two sides of the edge where they meet). A curve
// may run as the square root of the time towards such an end, so that an end solved to
// 1e-15 h lies up to some 1e-6 degrees from the other curve's point: closer than this
// (degrees of latitude, or of longitude times the cosine of the latitude; about a metre),
// they are one vertex.
constexpr double kJoinDegrees = 1e-5;

bool sameVertex(const Vertex& a, const Vertex& b) {
  const double k = std::cos(0.5 * (a.lat + b.lat) * kRadPerDeg);
  return std::fabs(a.lat - b.lat) < kJoinDegrees &&
         std::fabs(std::remainder(a.lon - b.lon, 360.0)) * k < kJoinDegrees;
}

// A curve appended to a ring (as appendContinued) from where it leaves the ring's last vertex.
void appendJoined(Polyline& ring, const Polyline& line, bool reversed) {
  Polyline l = reversed ? reversedLine(line) : line;
  std::size_t skip = 0;
  while (!ring.empty() && skip < l.size() && sameVertex(ring.back(), l[skip])) ++skip;
  l.erase(l.begin(), l.begin() + static_cast<std::ptrdiff_t>(skip));
  appendContinued(ring, l, false);
}

// The ring's last vertices that are its first again go (a ring's closing is implied).
void closeRing(Polyline& ring) {
  while (ring.size() > 1 && sameVertex(ring.back(), ring.front())) ring.pop_back();
}

// The other root by one end of a piece that spans t0..t1 (atStart: its first end), as
// continuedToTheLimb seeks it. The other root lasts from under a microsecond (its place running
// as the square root of the time from the cusp) to seconds: sought ever nearer the end.
constexpr double kFirstInto = 1e-8, kLastInto = 1e-13;  // hours

bool turnBackSearch(double t0, double t1, bool atStart, const CurveSampler& inner, Piece& back) {
  for (double into = kFirstInto; into >= kLastInto; into *= 0.01) {
    if (t1 - t0 <= 2.0 * into) continue;
    if (inner.pieceAround(atStart ? t0 + into : t1 - into, back)) return true;
  }
  return false;
}

// Whether the search by an end of a piece of length a is the one by the end of a piece of
// length b (the same instants tried).
bool sameSearch(double a, double b) {
  for (double into = kFirstInto; into >= kLastInto; into *= 0.01)
    if ((a <= 2.0 * into) != (b <= 2.0 * into)) return false;
  return true;
}

// A limit's scan is made in parts, each a task of its own.
constexpr int kScanParts = 2;

// A search by one end of a piece, made ahead (before its line is traced) on its span.
struct TurnBack {
  double t0 = 0, t1 = 0;  // the piece's span searched from
  bool found = false;
  Piece back;
};

// The stretch `found` of the other root found by an end of p joined to p where it turns at a
// cusp (see continuedToTheLimb). On a hybrid's path that stretch may pass through a pinch of
// its own on the way to the limb (its radius through zero there, where the transition comes
// within a fraction of a second of the path's end): then only its part with the piece's key
// is joined, and each part beyond a change of key is added to `otherKeys` as a piece of its
// own, from the limb's side to the pinch's (instants running back where the stretch is at the
// piece's start). Without `otherKeys` the stretch is joined whole.
void joinTurnBack(Piece& p, bool atStart, const Piece& found, const CurveSampler& inner,
                  double toleranceKm, std::vector<Piece>* stretches,
                  std::vector<Piece>* otherKeys) {
  constexpr double kSameInstant = 1e-6;   // hours
  constexpr double kSamePlaceKm = 5.0;    // the roots meet at the cusp
  if (found.key != p.key || found.line.size() < 2) return;
  const double cusp = atStart ? found.t0 : found.t1;
  const CurveValue& atCusp = atStart ? found.v0 : found.v1;
  const CurveValue& own = atStart ? p.v0 : p.v1;
  if (std::fabs(cusp - (atStart ? p.t0 : p.t1)) > kSameInstant ||
      distanceKm(atCusp.point, own.point) > kSamePlaceKm)
    return;
  // Most limits turn within metres of the limb: the piece's own end is the end then.
  if (distanceKm(found.v0.point, found.v1.point) <= toleranceKm) return;
  const Piece* stretch = &found;
  Piece kept;
  if (otherKeys != nullptr) {
    std::vector<Piece> parts = inner.pieces(found.t0, found.t1);
    // Split only where the key changes: the parts cover the stretch one after another.
    bool split = parts.size() > 1 && parts.front().t0 == found.t0 &&
                 parts.back().t1 == found.t1 &&
                 (atStart ? parts.front() : parts.back()).key == p.key;
    for (std::size_t k = 1; split && k < parts.size(); ++k)
      split = parts[k].t0 == parts[k - 1].t1 && parts[k].key != parts[k - 1].key;
    if (split) {
      const std::size_t byCusp = atStart ? 0 : parts.size() - 1;
      for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k == byCusp) continue;
        const Piece& q = parts[k];
        otherKeys->push_back(Piece{q.t1, q.t0, q.key, q.v1, q.v0, reversedLine(q.line)});
      }
      kept = std::move(parts[byCusp]);
      stretch = &kept;
    }
  }
  const Piece& back = *stretch;
  // From the limb back to the cusp, then the piece (or the piece, then back to the limb).
  Polyline joined;
  if (atStart) {
    appendContinued(joined, back.line, true);
    joined.pop_back();  // the cusp is the piece's own first vertex
    appendContinued(joined, p.line, false);
    p.t0 = back.t1;
    p.v0 = back.v1;
  } else {
    appendContinued(joined, p.line, false);
    Polyline rest(back.line.begin(), back.line.end() - 1);  // the cusp is the piece's last
    appendContinued(joined, rest, true);
    p.t1 = back.t0;
    p.v1 = back.v0;
  }
  p.line = std::move(joined);
  if (stretches != nullptr) stretches->push_back(back);
}

// A limit that ends at a cusp short of the limb (where the shadow grazes the Earth, its two
// roots meet and neither goes on) runs back from the cusp on its other root to the limb: that
// stretch is joined to the piece, which then ends on the shadow's edge on the outline like
// any other limit. The other root exists on the piece's side of the cusp, from it to the
// instant where it reaches the limb; on that stretch the instants run back (the line turns
// at the cusp). Each stretch joined is also added to `stretches` when given (as solved, its
// instants in order). ahead: the searches by the piece's first and last ends made already,
// where given (one made from another place than this end's search would be is made again).
// otherKeys: as joinTurnBack.
void continuedToTheLimb(Piece& p, const CurveSampler& inner, double toleranceKm,
                        std::vector<Piece>* stretches = nullptr,
                        const TurnBack* const ahead[2] = nullptr,
                        std::vector<Piece>* otherKeys = nullptr) {
  for (const bool atStart : {true, false}) {
    const TurnBack* made = ahead != nullptr ? ahead[atStart ? 0 : 1] : nullptr;
    Piece searched;
    const Piece* back = &searched;
    bool found = false;
    if (made != nullptr && sameSearch(made->t1 - made->t0, p.t1 - p.t0) &&
        (atStart ? made->t0 == p.t0 : made->t1 == p.t1)) {
      found = made->found;
      back = &made->back;
    } else {
      found = turnBackSearch(p.t0, p.t1, atStart, inner, searched);
    }
    if (found) joinTurnBack(p, atStart, *back, inner, toleranceKm, stretches, otherKeys);
  }
}

// The two limits of a hybrid's phase meet at the pinch, where the umbra's radius passes
// through zero; where they cross each other just short of it (the phase's northern limit then
// south of its southern), the phase ends at that crossing and the little loop beyond it, where
// the ring would run round the other way, is left out. Every vertex kept is one of the limits'
// own, and the crossing lies on both. pinches: the ring's vertices at its pinches.
void cutLoopsAtPinches(Polyline& ring, const std::vector<Vertex>& pinches) {
  constexpr std::size_t kNear = 64;  // segments each side of a pinch
  constexpr int kMostCuts = 8;       // at one pinch, each at the crossing left by the last
  for (const Vertex& pinch : pinches) {
    Vertex junction = pinch;
    for (int cuts = 0; cuts < kMostCuts; ++cuts) {
      const std::size_t n = ring.size();
      if (n < 6) return;
      std::size_t at = n;
      for (std::size_t k = 0; k < n && at == n; ++k)
        if (ring[k].lon == junction.lon && ring[k].lat == junction.lat && ring[k].t == junction.t)
          at = k;
      if (at == n) break;
      const std::size_t reach = std::min(kNear, (n - 2) / 2);
      // Segment k runs from ring[k] to ring[k + 1] (cyclically): those before the meeting are
      // at - 1 - a, those after it at + b.
      auto vertex = [&](std::size_t k) -> const Vertex& { return ring[k % n]; };
      bool found = false;
      std::size_t bestA = 0, bestB = 0;
      Vertex crossing;
      for (std::size_t sum = 1; sum < 2 * reach && !found; ++sum)
        for (std::size_t a = 0; a <= sum && !found; ++a) {
          const std::size_t b = sum - a;
          if (a >= reach || b >= reach) continue;
          const std::size_t i = (at + n - 1 - a) % n, j = (at + b) % n;
          const Vertex& p = vertex(i);
          const Vertex& q = vertex(i + 1);
          const Vertex& r = vertex(j);
          const Vertex& u = vertex(j + 1);
          const double d = (q.lon - p.lon) * (u.lat - r.lat) - (q.lat - p.lat) * (u.lon - r.lon);
          if (d == 0.0) continue;
          const double f =
              ((r.lon - p.lon) * (u.lat - r.lat) - (r.lat - p.lat) * (u.lon - r.lon)) / d;
          const double g =
              ((r.lon - p.lon) * (q.lat - p.lat) - (r.lat - p.lat) * (q.lon - p.lon)) / d;
          if (!(f > 0.0 && f < 1.0 && g > 0.0 && g < 1.0)) continue;
          found = true;
          bestA = a;
          bestB = b;
          crossing = Vertex{p.lon + f * (q.lon - p.lon), p.lat + f * (q.lat - p.lat),
                            p.t + f * (q.t - p.t)};
        }
      if (!found) break;
      // From the vertex after the later segment's start round to the earlier segment's start,
      // then the crossing.
      const std::size_t i = (at + n - 1 - bestA) % n, j = (at + bestB) % n;
      Polyline cut;
      for (std::size_t k = (j + 1) % n;; k = (k + 1) % n) {
        cut.push_back(ring[k]);
        if (k == i) break;
      }
      cut.push_back(crossing);
      ring = std::move(cut);
      junction = crossing;
    }
  }
}

// The middle of the instants a piece covers. A limit joined to its stretch by the limb (which
// runs back in time from a cusp) may begin later than it ends; by a hybrid's pinch close to
// the limb the piece of the phase before may end after the next one begins. Pieces of one
// key in this order follow one another along the curve; where they do not overlap in time it
// is the order of their starts.
double pieceMiddle(const Piece& p) {
  double lo = std::fmin(p.t0, p.t1), hi = std::fmax(p.t0, p.t1);
  for (const Vertex& v : p.line) {
    lo = std::fmin(lo, v.t);
    hi = std::fmax(hi, v.t);
  }
  return 0.5 * (lo + hi);
}

bool piecesInOrder(const Piece* a, const Piece* b) {
  return pieceMiddle(*a) < pieceMiddle(*b);
}

// The arcs of the edge that a ring takes, asked for by one pass of it and traced apart (in
// tasks of their own), then taken by the next: the arcs asked for depend on the limits and the
// spans alone, not on the lines traced.
struct ArcLines {
  struct Arc {
    int side;
    double t0, t1;
    CurveValue v0, v1;
    Polyline line;
  };
  std::vector<Arc> arcs;
  bool asking = true;  // the first pass: arcs are asked for (the ring made is of no use)

  // The arcs traced by task `part` of `parts`: the longest first, each to the part with the
  // least time of arcs so far.
  std::vector<std::size_t> share(std::size_t part, std::size_t parts) const {
    std::vector<std::size_t> order(arcs.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return arcs[a].t1 - arcs[a].t0 > arcs[b].t1 - arcs[b].t0;
    });
    std::vector<double> load(parts, 0.0);
    std::vector<std::size_t> mine;
    for (std::size_t i : order) {
      const std::size_t k = static_cast<std::size_t>(
          std::min_element(load.begin(), load.end()) - load.begin());
      load[k] += arcs[i].t1 - arcs[i].t0;
      if (k == part) mine.push_back(i);
    }
    return mine;
  }
};

class ZoneRing {
 public:
  // arcs: where the edge's arcs are asked for and taken (null: traced as they come).
  ZoneRing(const Zone& z, const CurveSampler* samplers[2], ArcLines* arcs = nullptr)
      : z_(z), samplers_(samplers), arcs_(arcs) {}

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

  // The polygons of a closed ring; none while the arcs are only asked for (the ring's arcs
  // are then stand-ins, and what is made of it is not kept).
  std::vector<FeatureRing> ringPolygons(Polyline& ring) const {
    if (arcs_ != nullptr && arcs_->asking) return {};
    return polygonsOfRing(std::move(ring));
  }

  Polyline arcLine(int side, double t0, const CurveValue& v0, double t1,
                   const CurveValue& v1) const {
    if (arcs_ != nullptr && arcs_->asking) {
      arcs_->arcs.push_back(ArcLines::Arc{side, t0, t1, v0, v1, {}});
      return Polyline{vertexNear(v0, t0, v0.point.longitude),
                      vertexNear(v1, t1, v0.point.longitude)};
    }
    if (arcs_ != nullptr)
      for (const ArcLines::Arc& a : arcs_->arcs)
        if (a.side == side && a.t0 == t0 && a.t1 == t1 && a.line.size() >= 2) return a.line;
    return samplers_[side]->line(t0, v0, t1, v1, v0.key);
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
      // The span's own ends exactly where the arc reaches them (t0 + 1 * d may round past t1,
      // where the edge no longer exists).
      auto along = [&](double f) {
        return f <= 0.0 ? span.t0 : f >= 1.0 ? span.t1 : span.t0 + f * d;
      };
      if (pm.side == 0) {
        ta = along(la);
        tb = along(lb);
      } else {
        ta = along(2.0 - la);
        tb = along(2.0 - lb);
      }
      const bool forward = tb > ta;
      const double t0 = forward ? ta : tb, t1 = forward ? tb : ta;
      const CurveValue v0 = z_.edge[pm.side](t0), v1 = z_.edge[pm.side](t1);
      if (v0.found && v1.found && t1 > t0)
        appendJoined(ring, arcLine(pm.side, t0, v0, t1, v1), !forward);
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
        closeRing(ring);
        for (FeatureRing& r : ringPolygons(ring)) out.push_back(std::move(r));
      }
      return out;
    }
    // In the order of the phases (piecesInOrder).
    std::sort(north.begin(), north.end(), piecesInOrder);
    std::sort(south.begin(), south.end(), piecesInOrder);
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
    appendJoined(ring, a->line, false);
    appendArc(ring, *span, aEnd, aStart, boundingDirection(*span, aEnd, aStart));
    closeRing(ring);
    return ringPolygons(ring);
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
      appendJoined(ring, northLine, false);
      std::vector<Vertex> pinches;
      if (i + 1 < n) pinches.push_back(ring.back());
      if (i + 1 == n) {
        const double aEnd =
            loopPosition(*endSpan, sideNear(north[i]->t1, north[i]->v1.point), north[i]->t1);
        const double bEnd =
            loopPosition(*endSpan, sideNear(south[i]->t1, south[i]->v1.point), south[i]->t1);
        appendArc(ring, *endSpan, aEnd, bEnd, boundingDirection(*endSpan, aEnd, bEnd));
      }
      appendJoined(ring, southLine, true);
      if (i == 0) {
        const double aStart =
            loopPosition(*startSpan, sideNear(north[0]->t0, north[0]->v0.point), north[0]->t0);
        const double bStart =
            loopPosition(*startSpan, sideNear(south[0]->t0, south[0]->v0.point), south[0]->t0);
        appendArc(ring, *startSpan, bStart, aStart,
                  boundingDirection(*startSpan, bStart, aStart));
      }
      // The closing vertex is the first one again where a pinch closes the ring.
      closeRing(ring);
      if (z_.cutAtPinches && !ring.empty()) {
        if (i > 0) pinches.push_back(ring.front());
        cutLoopsAtPinches(ring, pinches);
      }
      for (FeatureRing& r : ringPolygons(ring)) out.push_back(std::move(r));
    }
    return out;
  }

 private:
  const Zone& z_;
  const CurveSampler** samplers_;
  ArcLines* arcs_;
};

// The curves of one eclipse bound to one core: each task makes its own, on its thread's core.
// Arrays of two are indexed by the solvers' side: [0] side +1, [1] side -1.
struct PathCurveFunctions {
  PathCurveFunctions(BesselianCore& core, double deltaT) {
    centralLine = [&core, deltaT](double t) {
      CurveValue v;
      v.found = centralLinePoint(core, t, deltaT, v.point) == kPointFound;
      return v;
    };
    auto umbralLimitOf = [&core, deltaT](int16_t side) -> CurveFunction {
      return [&core, deltaT, side](double t) {
        CurveValue v;
        evaluateElements(core, t);
        double L = 0;
        v.found = umbralLimitPoint(core, side, deltaT, kConverged, v.point, L) == kPointFound;
        v.key = -L * side > 0.0 ? 1 : 0;
        return v;
      };
    };
    auto umbralLimitInnerOf = [&core, deltaT](int16_t side) -> CurveFunction {
      return [&core, deltaT, side](double t) {
        CurveValue v;
        evaluateElements(core, t);
        double L = 0;
        v.found =
            umbralLimitInnerPoint(core, side, deltaT, kConverged, v.point, L) == kPointFound;
        v.key = -L * side > 0.0 ? 1 : 0;
        return v;
      };
    };
    auto penumbralLimitOf = [&core, deltaT](int16_t side) -> CurveFunction {
      return [&core, deltaT, side](double t) {
        CurveValue v;
        evaluateElements(core, t);
        v.found = penumbralLimitPoint(core, side, deltaT, kConverged, v.point) == kPointFound;
        v.key = side < 0 ? 1 : 0;
        return v;
      };
    };
    auto penumbralLimitInnerOf = [&core, deltaT](int16_t side) -> CurveFunction {
      return [&core, deltaT, side](double t) {
        CurveValue v;
        evaluateElements(core, t);
        v.found =
            penumbralLimitInnerPoint(core, side, deltaT, kConverged, v.point) == kPointFound;
        v.key = side < 0 ? 1 : 0;
        return v;
      };
    };
    auto edge = [&core, deltaT](Shadow shadow, int16_t side) -> CurveFunction {
      return [&core, deltaT, shadow, side](double t) {
        CurveValue v;
        evaluateElements(core, t);
        v.found = shadowEdgeOnOutline(core, shadow, side, deltaT, kConverged.tolerance,
                                      v.point) == kPointFound;
        return v;
      };
    };
    auto bounds = [&core, deltaT](Shadow shadow) {
      return [&core, deltaT, shadow](int side, double t) {
        evaluateElements(core, t);
        GeoPoint p;
        double rate = 0;
        if (shadowEdgeOnOutline(core, shadow, side == 0 ? +1 : -1, deltaT, kConverged.tolerance,
                                p, nullptr, &rate) != kPointFound)
          return false;
        const bool sunset = localHourAngle(core.state, p, deltaT) > 0.0;
        return (rate < 0.0) == sunset;
      };
    };
    auto maxAtOf = [&core, deltaT](int16_t side) -> CurveFunction {
      return [&core, deltaT, side](double t) {
        CurveValue v;
        evaluateElements(core, t);
        v.found = maxAtSunriseSunsetPoint(core, side, deltaT, kConverged, v.point) == kPointFound;
        v.key = v.found && localHourAngle(core.state, v.point, deltaT) < 0.0 ? 1 : 0;
        return v;
      };
    };
    for (int i = 0; i < 2; ++i) {
      const int16_t side = i == 0 ? +1 : -1;
      umbralLimit[i] = umbralLimitOf(side);
      umbralLimitInner[i] = umbralLimitInnerOf(side);
      penumbralLimit[i] = penumbralLimitOf(side);
      penumbralLimitInner[i] = penumbralLimitInnerOf(side);
      umbralEdge[i] = edge(Shadow::kUmbra, side);
      penumbralEdge[i] = edge(Shadow::kPenumbra, side);
      maxAt[i] = maxAtOf(side);
    }
    umbraBounds = bounds(Shadow::kUmbra);
    penumbraBounds = bounds(Shadow::kPenumbra);
  }
  PathCurveFunctions(const PathCurveFunctions&) = delete;
  PathCurveFunctions& operator=(const PathCurveFunctions&) = delete;

  CurveFunction centralLine;
  CurveFunction umbralLimit[2], penumbralLimit[2];
  // The limits' other root, by a cusp (coneLimitInnerPoint).
  CurveFunction umbralLimitInner[2], penumbralLimitInner[2];
  CurveFunction umbralEdge[2], penumbralEdge[2];  // where the shadow's edge meets the outline
  CurveFunction maxAt[2];
  std::function<bool(int side, double t)> umbraBounds, penumbraBounds;
};

}  // namespace

// What the tasks solve, each into a place of its own.
struct ConvergedPathWork::Parts {
  PathFrame frame;
  double toleranceKm = 0;
  double tA = 0, tB = 0;  // the search, hours from t0
  bool central = false;
  // The curves along time.
  std::vector<Piece> centralPieces;
  std::vector<Piece> umbralLimits[2], penumbralLimits[2];
  // The limits' stretches before their lines are traced (their scans in parts), and the
  // searches by their first and last ends (continuedToTheLimb's), one for each stretch.
  std::vector<CurveSampler::ScanPart> umbralStretches[2], penumbralStretches[2];
  std::vector<TurnBack> umbralTurns[2][2], penumbralTurns[2][2];
  // The penumbral limits as the zone's ring follows them, each continued to the limb where it
  // turns back at a cusp (the lines keep the limit and that stretch as parts of their own).
  std::vector<Piece> penumbralZoneLimits[2];
  std::vector<Piece> umbralSpans, penumbralSpans;  // where the edge cuts the outline (side +1)
  // The penumbral edge's scan in parts; side -1's line on each stretch the scan found (traced
  // while side +1's are) and the partial zone's arcs, asked for from the stretches. Where the
  // spans traced differ from the stretches (a stretch split where its tracing met a gap),
  // both are made again from the spans.
  std::vector<CurveSampler::ScanPart> penumbralEdgeScans;
  std::vector<Piece> penumbralBackLines;  // t0, t1 of a stretch and side -1's line on it
  ArcLines zoneArcs;  // the partial zone's arcs of the edge
  std::vector<Piece> maxAt[2];
  std::vector<CurveSampler::ScanPart> maxAtScans[2];  // their scans in parts
  // The halves of the curves traced in two (one pair for each; a deque keeps them in place).
  std::deque<std::array<CurveSampler::HalfLines, 2>> halfLines;
  // What is made of them.
  std::vector<FeatureRing> riseSet, umbralPath, partialZone;
  // The lines of the features, and the task that gathers them.
  std::vector<PathFeature> lines;
  std::size_t linesTask = 0;
};

ConvergedPathWork::ConvergedPathWork(const BesselianCore& core, const PathFrame& frame,
                                     double toleranceKm)
    : parts_(std::make_unique<Parts>()) {
  Parts& w = *parts_;
  w.frame = frame;
  w.toleranceKm = toleranceKm;
  w.tA = frame.firstPenumbralContact - kSearchMarginHours;
  w.tB = frame.lastPenumbralContact + kSearchMarginHours;
  w.central = static_cast<int>(core.record->type) != kTypePartial;
}

ConvergedPathWork::~ConvergedPathWork() = default;

namespace {

// Whether two lists of spans are the same stretches (instants and keys).
bool sameSpans(const std::vector<Piece>& a, const std::vector<Piece>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].t0 != b[i].t0 || a[i].t1 != b[i].t1 || a[i].key != b[i].key) return false;
  return true;
}

// The pieces of both sides in one list: side +1's, then side -1's.
std::vector<Piece> bothSides(const std::vector<Piece> (&sides)[2]) {
  std::vector<Piece> v = sides[0];
  v.insert(v.end(), sides[1].begin(), sides[1].end());
  return v;
}

}  // namespace

std::vector<PathTask> ConvergedPathWork::tasks() {
  Parts& w = *parts_;
  const double deltaT = w.frame.deltaT, tol = w.toleranceKm, tA = w.tA, tB = w.tB;
  std::vector<PathTask> tasks;
  // Each task solves with the curves made on its own core.
  auto add = [&](std::vector<std::size_t> after, std::function<void(BesselianCore&)> run) {
    tasks.push_back(PathTask{std::move(run), std::move(after)});
    return tasks.size() - 1;
  };
  // The curves along time, those that the polygons wait for first.
  std::vector<std::size_t> maxAt, umbral, penumbral, central, umbralSpans;
  // A limit of each side as tasks: its stretches; then their lines, and the searches by
  // their first and by their last ends for where the limit turns back at a cusp; then the
  // pieces continued to the limb, by join(inner, made) (made(p, k): the search made ahead
  // from where piece p's first (k 0) or last (k 1) end lies, or null). Returns the last task.
  using Curves = CurveFunction (PathCurveFunctions::*)[2];
  // The scan of curve i as kScanParts tasks, each into its part of `scans`; returns them.
  auto scanTasks = [&](Curves curve, int i, std::vector<CurveSampler::ScanPart>& scans) {
    scans.assign(kScanParts, CurveSampler::ScanPart{});
    std::vector<std::size_t> scan;
    for (int k = 0; k < kScanParts; ++k)
      scan.push_back(add({}, [curve, i, k, deltaT, tol, tA, tB, &scans](BesselianCore& core) {
        const PathCurveFunctions f(core, deltaT);
        scans[k] = CurveSampler((f.*curve)[i], tol).scanPart(tA, tB, k, kScanParts);
      }));
    return scan;
  };
  // The pieces of curve i traced from those scans into `traced`, after them: in two halves
  // (two tasks), then joined; returns the joining task.
  auto traceTask = [&](Curves curve, int i, const std::vector<std::size_t>& scan,
                       const std::vector<CurveSampler::ScanPart>& scans,
                       std::vector<Piece>& traced) {
    std::array<CurveSampler::HalfLines, 2>& halves = w.halfLines.emplace_back();
    std::vector<std::size_t> both;
    for (int k = 0; k < 2; ++k)
      both.push_back(add(scan, [curve, i, k, deltaT, tol, &scans, &halves](BesselianCore& core) {
        const PathCurveFunctions f(core, deltaT);
        halves[k] = CurveSampler((f.*curve)[i], tol).tracedHalf(CurveSampler::joinedScans(scans), k);
      }));
    return add(both, [curve, i, deltaT, tol, &scans, &traced, &halves](BesselianCore& core) {
      const PathCurveFunctions f(core, deltaT);
      traced = CurveSampler((f.*curve)[i], tol).tracedFromHalves(CurveSampler::joinedScans(scans),
                                                                 halves);
    });
  };
  auto limitTasks = [&](Curves limit, Curves limitInner, int i,
                        std::vector<CurveSampler::ScanPart>& scans,
                        std::vector<TurnBack> (&turns)[2],
                        std::vector<Piece>& traced,
                        std::function<void(const CurveSampler& inner,
                                           const std::function<const TurnBack*(const Piece&, int)>&)>
                            join) {
    const std::vector<std::size_t> scan = scanTasks(limit, i, scans);
    const std::size_t lines = traceTask(limit, i, scan, scans, traced);
    std::vector<std::size_t> after{lines};
    for (int k = 0; k < 2; ++k)
      after.push_back(add(scan, [i, k, limitInner, deltaT, tol, &scans, &turns](BesselianCore& core) {
        const PathCurveFunctions f(core, deltaT);
        const CurveSampler inner((f.*limitInner)[i], tol);
        const std::vector<Piece> stretched = CurveSampler::joinedScans(scans);
        turns[k].assign(stretched.size(), TurnBack{});
        for (std::size_t j = 0; j < stretched.size(); ++j) {
          TurnBack& made = turns[k][j];
          made.t0 = stretched[j].t0;
          made.t1 = stretched[j].t1;
          made.found = turnBackSearch(made.t0, made.t1, k == 0, inner, made.back);
        }
      }));
    return add(after, [i, limitInner, deltaT, tol, join, &turns](BesselianCore& core) {
      const PathCurveFunctions f(core, deltaT);
      const CurveSampler inner((f.*limitInner)[i], tol);
      // The search made from the end of a stretch where a piece's end lies.
      join(inner, [&turns](const Piece& p, int k) -> const TurnBack* {
        for (const TurnBack& made : turns[k])
          if (k == 0 ? made.t0 == p.t0 : made.t1 == p.t1) return &made;
        return nullptr;
      });
    });
  };
  // Tasks are taken in the order of the list: first those of the longest chains (the partial
  // zone waits for the penumbra's limits and the stretches of its edge).
  const std::vector<std::size_t> edgeScan =
      scanTasks(&PathCurveFunctions::penumbralEdge, 0, w.penumbralEdgeScans);
  const std::size_t penumbralSpans = traceTask(&PathCurveFunctions::penumbralEdge, 0, edgeScan,
                                               w.penumbralEdgeScans, w.penumbralSpans);
  const std::size_t backLines = add(edgeScan, [deltaT, tol, &w](BesselianCore& core) {
    const PathCurveFunctions f(core, deltaT);
    const CurveSampler back(f.penumbralEdge[1], tol);
    w.penumbralBackLines = CurveSampler::joinedScans(w.penumbralEdgeScans);
    for (Piece& s : w.penumbralBackLines) {
      s.v0 = f.penumbralEdge[1](s.t0);
      s.v1 = f.penumbralEdge[1](s.t1);
      if (s.v0.found && s.v1.found) s.line = back.line(s.t0, s.v0, s.t1, s.v1, 0);
    }
  });
  for (int i = 0; i < 2; ++i)
    penumbral.push_back(limitTasks(
        &PathCurveFunctions::penumbralLimit, &PathCurveFunctions::penumbralLimitInner, i,
        w.penumbralStretches[i], w.penumbralTurns[i], w.penumbralLimits[i],
        [i, tol, &w](const CurveSampler& inner,
                     const std::function<const TurnBack*(const Piece&, int)>& made) {
          w.penumbralZoneLimits[i] = w.penumbralLimits[i];
          std::vector<Piece> stretches;
          for (Piece& p : w.penumbralZoneLimits[i]) {
            const TurnBack* const ahead[2] = {made(p, 0), made(p, 1)};
            continuedToTheLimb(p, inner, tol, &stretches, ahead);
          }
          w.penumbralLimits[i].insert(w.penumbralLimits[i].end(), stretches.begin(),
                                      stretches.end());
        }));
  if (w.central)
    for (int i = 0; i < 2; ++i)
      umbral.push_back(limitTasks(
          &PathCurveFunctions::umbralLimit, &PathCurveFunctions::umbralLimitInner, i,
          w.umbralStretches[i], w.umbralTurns[i], w.umbralLimits[i],
          [i, tol, &w](const CurveSampler& inner,
                       const std::function<const TurnBack*(const Piece&, int)>& made) {
            std::vector<Piece> otherKeys;
            for (Piece& p : w.umbralLimits[i]) {
              const TurnBack* const ahead[2] = {made(p, 0), made(p, 1)};
              continuedToTheLimb(p, inner, tol, nullptr, ahead, &otherKeys);
            }
            w.umbralLimits[i].insert(w.umbralLimits[i].end(), otherKeys.begin(),
                                     otherKeys.end());
          }));
  if (w.central) {
    central.push_back(add({}, [deltaT, tol, tA, tB, &w](BesselianCore& core) {
      const PathCurveFunctions f(core, deltaT);
      w.centralPieces = CurveSampler(f.centralLine, tol).pieces(tA, tB);
    }));
    umbralSpans.push_back(add({}, [deltaT, tol, tA, tB, &w](BesselianCore& core) {
      const PathCurveFunctions f(core, deltaT);
      w.umbralSpans = CurveSampler(f.umbralEdge[0], tol).pieces(tA, tB);
    }));
  }

  for (int i = 0; i < 2; ++i) {
    const std::vector<std::size_t> scan = scanTasks(&PathCurveFunctions::maxAt, i, w.maxAtScans[i]);
    maxAt.push_back(traceTask(&PathCurveFunctions::maxAt, i, scan, w.maxAtScans[i], w.maxAt[i]));
  }

  // The polygons, each when its curves are there.
  if (w.central) {
    std::vector<std::size_t> after = umbral;
    after.insert(after.end(), {central[0], umbralSpans[0]});
    add(after, [deltaT, tol, &w](BesselianCore& core) {
      const PathCurveFunctions f(core, deltaT);
      const CurveSampler umbralEdgeSampler[2] = {{f.umbralEdge[0], tol}, {f.umbralEdge[1], tol}};
      Zone umbra;
      umbra.limits = bothSides(w.umbralLimits);
      umbra.edge[0] = f.umbralEdge[0];
      umbra.edge[1] = f.umbralEdge[1];
      umbra.bounds = f.umbraBounds;
      umbra.cutAtPinches = true;
      umbra.edgeSpans = w.umbralSpans;
      // The umbra of a nearly hybrid eclipse crosses the outline within seconds: its spans are
      // also sought where the central line begins and ends, which lie on them.
      for (const Piece& c : w.centralPieces)
        for (double t : {c.t0, c.t1}) {
          bool held = false;
          for (const Piece& span : umbra.edgeSpans) held = held || (t >= span.t0 && t <= span.t1);
          Piece span;
          if (!held && umbralEdgeSampler[0].pieceAround(t, span)) umbra.edgeSpans.push_back(span);
        }
      std::sort(umbra.edgeSpans.begin(), umbra.edgeSpans.end(),
                [](const Piece& a, const Piece& b) { return a.t0 < b.t0; });
      const CurveSampler* samplers[2] = {&umbralEdgeSampler[0], &umbralEdgeSampler[1]};
      w.umbralPath = ZoneRing(umbra, samplers).polygons();
    });
  }
  {
    // The zone's ring in three steps: its arcs asked for (from the stretches of the edge, the
    // spans' instants: the ring takes no more of them), the arcs traced in parts, the ring.
    // Where the spans traced differ from the stretches (a stretch split where its tracing met
    // a gap) the ring is made again from them as it comes.
    auto zone = [deltaT, tol, &w](BesselianCore& core, const std::vector<Piece>& spans,
                                  ArcLines* arcs) {
      const PathCurveFunctions f(core, deltaT);
      const CurveSampler penumbralEdgeSampler[2] = {{f.penumbralEdge[0], tol},
                                                    {f.penumbralEdge[1], tol}};
      Zone penumbra;
      penumbra.limits = bothSides(w.penumbralZoneLimits);
      penumbra.edge[0] = f.penumbralEdge[0];
      penumbra.edge[1] = f.penumbralEdge[1];
      penumbra.bounds = f.penumbraBounds;
      penumbra.edgeSpans = spans;
      const CurveSampler* samplers[2] = {&penumbralEdgeSampler[0], &penumbralEdgeSampler[1]};
      std::vector<FeatureRing> rings = ZoneRing(penumbra, samplers, arcs).polygons();
      if (arcs == nullptr || !arcs->asking) w.partialZone = std::move(rings);
    };
    std::vector<std::size_t> after = penumbral;
    after.insert(after.end(), edgeScan.begin(), edgeScan.end());
    const std::size_t ask = add(after, [zone, &w](BesselianCore& core) {
      w.zoneArcs = ArcLines{};
      zone(core, CurveSampler::joinedScans(w.penumbralEdgeScans), &w.zoneArcs);
    });
    constexpr std::size_t kArcParts = 4;
    std::vector<std::size_t> traced{penumbralSpans};
    for (std::size_t k = 0; k < kArcParts; ++k)
      traced.push_back(add({ask}, [k, deltaT, tol, &w](BesselianCore& core) {
        const PathCurveFunctions f(core, deltaT);
        const CurveSampler sampler[2] = {{f.penumbralEdge[0], tol}, {f.penumbralEdge[1], tol}};
        for (std::size_t i : w.zoneArcs.share(k, kArcParts)) {
          ArcLines::Arc& a = w.zoneArcs.arcs[i];
          a.line = sampler[a.side].line(a.t0, a.v0, a.t1, a.v1, a.v0.key);
        }
      }));
    add(traced, [zone, &w](BesselianCore& core) {
      w.zoneArcs.asking = false;
      const bool same = sameSpans(w.penumbralSpans, CurveSampler::joinedScans(w.penumbralEdgeScans));
      zone(core, w.penumbralSpans, same ? &w.zoneArcs : nullptr);
    });
  }

  // The sunrise/sunset curve: each span where the penumbra's edge cuts the outline is a loop,
  // side +1 forward and side -1 back, closed at the contacts where the two sides meet.
  add({penumbralSpans, backLines}, [deltaT, tol, &w](BesselianCore& core) {
    const PathCurveFunctions f(core, deltaT);
    const CurveSampler back(f.penumbralEdge[1], tol);
    w.riseSet.clear();
    for (const Piece& s : w.penumbralSpans) {
      const Piece* made = nullptr;
      for (const Piece& b : w.penumbralBackLines)
        if (b.t0 == s.t0 && b.t1 == s.t1) made = &b;
      const CurveValue back0 = made ? made->v0 : f.penumbralEdge[1](s.t0);
      const CurveValue back1 = made ? made->v1 : f.penumbralEdge[1](s.t1);
      Polyline loop = s.line;
      if (back0.found && back1.found)
        appendContinued(loop, made ? made->line : back.line(s.t0, back0, s.t1, back1, 0), true);
      // The two sides meet where the edge touches the outline: the loop closes on its start.
      if (loop.size() >= 3) {
        loop.back().lat = loop.front().lat;
        loop.back().lon = continued(loop.front().lon, loop.back().lon);
        appendLineParts(loop, w.riseSet);
      }
    }
  });

  // The lines, from the pieces.
  w.lines.clear();
  w.lines.reserve(8);
  for (PathFeatureKind kind :
       {PathFeatureKind::kCentralLine, PathFeatureKind::kUmbralLimitNorth,
        PathFeatureKind::kUmbralLimitSouth, PathFeatureKind::kPenumbralLimitNorth,
        PathFeatureKind::kPenumbralLimitSouth, PathFeatureKind::kMaxAtSunrise,
        PathFeatureKind::kMaxAtSunset})
    w.lines.emplace_back(kind);
  std::vector<std::size_t> after = maxAt;
  for (const std::vector<std::size_t>* v : {&umbral, &penumbral, &central})
    after.insert(after.end(), v->begin(), v->end());
  w.linesTask = add(after, [&w](BesselianCore&) {
    PathFeature* line = w.lines.data();
    if (w.central) {
      const std::vector<Piece> umbralLimits = bothSides(w.umbralLimits);
      appendPieces(pointersTo(w.centralPieces), 0, line[0]);
      appendPieces(pointersTo(umbralLimits), 1, line[1]);
      appendPieces(pointersTo(umbralLimits), 0, line[2]);
    }
    const std::vector<Piece> penumbralLimits = bothSides(w.penumbralLimits);
    appendPieces(pointersTo(penumbralLimits), 1, line[3]);
    appendPieces(pointersTo(penumbralLimits), 0, line[4]);
    for (const std::vector<Piece>& pieces : w.maxAt) {
      appendPieces(pointersTo(pieces), 1, line[5]);
      appendPieces(pointersTo(pieces), 0, line[6]);
    }
  });
  return tasks;
}

std::size_t ConvergedPathWork::linesTask() const { return parts_->linesTask; }

PathFeature* ConvergedPathWork::centralLine() {
  for (PathFeature& f : parts_->lines)
    if (f.kind == PathFeatureKind::kCentralLine) return &f;
  return nullptr;
}

std::vector<PathFeature> ConvergedPathWork::features() {
  Parts& w = *parts_;
  std::vector<PathFeature> all;
  auto take = [&](PathFeatureKind kind) {
    for (PathFeature& f : w.lines)
      if (f.kind == kind) all.push_back(std::move(f));
  };
  take(PathFeatureKind::kCentralLine);
  take(PathFeatureKind::kUmbralLimitNorth);
  take(PathFeatureKind::kUmbralLimitSouth);
  take(PathFeatureKind::kPenumbralLimitNorth);
  take(PathFeatureKind::kPenumbralLimitSouth);
  all.emplace_back(PathFeatureKind::kRiseSetCurve, std::move(w.riseSet));
  take(PathFeatureKind::kMaxAtSunrise);
  take(PathFeatureKind::kMaxAtSunset);
  if (w.central) all.emplace_back(PathFeatureKind::kUmbralPath, std::move(w.umbralPath));
  all.emplace_back(PathFeatureKind::kPartialZone, std::move(w.partialZone));

  const GreatestEclipse& g = w.frame.greatest;
  if (std::isfinite(g.place.longitude) && std::isfinite(g.place.latitude) &&
      std::fabs(g.place.latitude) <= 90.0)
  {
    const FeatureRing point{FeatureVertex{std::remainder(g.place.longitude, 360.0),
                                          g.place.latitude, g.t}};
    all.emplace_back(PathFeatureKind::kGreatestEclipse, std::vector<FeatureRing>{point});
  }

  std::vector<PathFeature> shown;
  for (PathFeature& f : all)
    if (!f.parts.empty()) shown.push_back(std::move(f));
  return shown;
}

std::vector<PathFeature> convergedPathFeatures(BesselianCore& core, const PathFrame& frame,
                                               double toleranceKm, std::size_t threads) {
  PathWorkers workers(threads);
  return convergedPathFeatures(workers, core, frame, toleranceKm);
}

std::vector<PathFeature> convergedPathFeatures(PathWorkers& workers, const BesselianCore& core,
                                               const PathFrame& frame, double toleranceKm) {
  ConvergedPathWork work(core, frame, toleranceKm);
  runPathTasks(workers, core, work.tasks());
  return work.features();
}

}  // namespace saku
