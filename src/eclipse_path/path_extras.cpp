#include "eclipse_path/path_extras.h"

#include <array>
#include <cmath>

#include "besselian/elements.h"
#include "eclipse_path/central_path.h"
#include "eclipse_path/converged_path.h"
#include "eclipse_path/curve_sampler.h"
#include "eclipse_path/magnitude_isoline.h"
#include "besselian/shadow_outline.h"
#include "local/site_circumstances.h"

namespace saku {

using namespace sampling;

namespace {

constexpr double kTwoPi = 6.283185307179586;
// The search for where an isoline exists: its stretches last hours.
constexpr double kIsolineScanHours = 10.0 / 60.0;

CentralVertexDetails detailsOf(const CentralInstant& c) {
  return CentralVertexDetails{c.duration, c.width, c.altitude, c.azimuth};
}

CentralVertexDetails noDetails() {
  const double n = std::nan("");
  return CentralVertexDetails{n, n, n, n};
}

// The central line with a vertex at every whole minute of UT between its vertices, and the
// details of every vertex.
void detailCentralLine(BesselianCore& core, const PathFrame& frame, PathFeature& line) {
  const double minute = 1.0 / 60.0;
  line.details.clear();
  for (FeatureRing& part : line.parts) {
    FeatureRing out;
    std::vector<CentralVertexDetails> details;
    for (std::size_t i = 0; i < part.size(); ++i) {
      if (i > 0) {
        const FeatureVertex& a = part[i - 1];
        const FeatureVertex& b = part[i];
        const double ua = frame.utHoursAtT0 + a.t, ub = frame.utHoursAtT0 + b.t;
        for (double k = std::floor(ua / minute) + 1; k * minute < ub; ++k) {
          const double t = k * minute - frame.utHoursAtT0;
          if (!(t > a.t && t < b.t)) continue;
          CentralInstant c;
          if (!centralInstant(core, t, frame.deltaT, c)) continue;
          // On the side of the antimeridian where the part lies.
          double lon = c.place.longitude;
          if (lon - a.longitude > 180.0) lon -= 360.0;
          if (lon - a.longitude < -180.0) lon += 360.0;
          out.push_back(FeatureVertex{lon, c.place.latitude, t});
          details.push_back(detailsOf(c));
        }
      }
      CentralInstant c;
      out.push_back(part[i]);
      details.push_back(centralInstant(core, part[i].t, frame.deltaT, c) ? detailsOf(c)
                                                                          : noDetails());
    }
    part = std::move(out);
    line.details.push_back(std::move(details));
  }
}


}  // namespace

namespace {

// The isoline of one value on one side of the axis, as line parts appended to `parts`: each
// curve of isolineCurves, its stretches between folds traced as curves of the instant, joined
// where they fold into each other (the same node).
void isolineSideParts(BesselianCore& core, const PathFrame& frame, IsolineQuantity quantity,
                      double value, int16_t side, double toleranceKm,
                      std::vector<FeatureRing>& parts) {
  const double deltaT = frame.deltaT;
  const double tA = frame.firstPenumbralContact - kSearchMarginHours;
  const double tB = frame.lastPenumbralContact + kSearchMarginHours;
  const IsolineLevel level{value, quantity == IsolineQuantity::kObscuration};
  for (const IsolineCurve& curve : isolineCurves(core, level, side, tA, tB, kIsolineScanHours, deltaT)) {
    Polyline line;
    for (const IsolineArc& arc : curve.arcs) {
      const CurveFunction f = [&core, &level, &arc, side, deltaT](double t) {
        CurveValue v;
        v.found = isolineArcPoint(core, level, side, arc, t, deltaT, v.point) == kPointFound;
        return v;
      };
      CurveValue ends[2];
      bool found = true;
      for (int k = 0; k < 2; ++k) {
        const IsolineNode& n = k == 0 ? arc.nodes.front() : arc.nodes.back();
        ends[k].found = isolineNodePoint(core, level, side, n, deltaT, ends[k].point) == kPointFound;
        found = found && ends[k].found;
      }
      if (!found) continue;
      const CurveSampler sampler(f, toleranceKm, kScanHours, EndSolving::kAsFound);
      appendContinued(line, sampler.line(arc.nodes.front().t, ends[0], arc.nodes.back().t, ends[1], 0),
                      false);
    }
    if (line.size() >= 2) appendLineParts(line, parts);
  }
}

}  // namespace

std::vector<FeatureRing> isolineParts(BesselianCore& core, const PathFrame& frame,
                                      IsolineQuantity quantity, double value,
                                      double toleranceKm) {
  std::vector<FeatureRing> parts;
  for (const int16_t side : {int16_t{+1}, int16_t{-1}})
    isolineSideParts(core, frame, quantity, value, side, toleranceKm, parts);
  return parts;
}

namespace {

// Appends line to ring, where the ring goes over from one curve to another (the shadow's edge
// to the Earth's outline, or back): the two meet there, solved each to the last bits, and a
// vertex of the one within a metre of the other's first is left for it (two such vertices
// make a spike that folds back on itself).
void appendJoined(Polyline& ring, const Polyline& line, bool reversed) {
  if (!ring.empty() && !line.empty()) {
    const Vertex& first = reversed ? line.back() : line.front();
    const GeoPoint a{ring.back().lon, ring.back().lat}, b{first.lon, first.lat};
    if (distanceKm(a, b) < 1e-3) ring.pop_back();
  }
  appendContinued(ring, line, reversed);
}

}  // namespace

std::vector<FeatureRing> shadowOutlinePolygons(BesselianCore& core, bool umbra, double t,
                                               double deltaT, double toleranceKm) {
  const ShadowKind shadow = umbra ? ShadowKind::kUmbra : ShadowKind::kPenumbra;
  evaluateElements(core, t);
  if (umbra && std::fabs(core.state.l2) < 1e-9) return {};
  double start = 0;  // a direction where the edge is off the Earth: no piece runs through it
  if (!shadowTouchesEarth(core, shadow, &start)) return {};
  // The edge where it is on the Earth, as a curve of theta; where it leaves the Earth the
  // pieces end, solved. Its second crossing (the edge folded back near the Earth's outline)
  // is a curve of its own.
  auto edgeCurve = [&core, shadow, deltaT](bool second) {
    return [&core, shadow, deltaT, second](double theta) {
      const ShadowEdgePoint o = shadowEdgePoint(core, shadow, theta, deltaT, second);
      return CurveValue{o.margin >= 0.0, 0, o.place};
    };
  };
  const CurveFunction edge = edgeCurve(false), folded = edgeCurve(true);
  const CurveSampler edgeSampler(edge, toleranceKm, kTwoPi / 64, EndSolving::kOnBranch, Gaps::kBridged);
  const std::vector<Piece> pieces = edgeSampler.pieces(start, start + kTwoPi);
  if (pieces.empty()) return {};
  std::vector<Polyline> rings;
  const bool whole = pieces.size() == 1 && edge(start).found;
  if (whole) {
    rings.push_back(pieces[0].line);
  } else {
    // Each piece, then the Earth's outline inside the shadow on to the next piece. A piece
    // that ends where the edge folds back (its second crossing on the day side there too)
    // goes on along the second crossing to the Earth's outline; where the second crossing
    // runs back to the piece's start, folding there too, the two close a ring of their own
    // (a shadow grazing the Earth's edge).
    const CurveSampler foldSampler(folded, toleranceKm, kTwoPi / 64, EndSolving::kOnBranch, Gaps::kBridged);
    auto foldAt = [&](double theta, bool atEnd, Piece& fold) {
      if (!folded(theta).found) return false;
      const double inside = atEnd ? theta - 1e-9 : theta + 1e-9;
      return foldSampler.pieceAround(inside, fold) &&
             std::fabs((atEnd ? fold.t1 : fold.t0) - theta) < 1e-6;
    };
    const CurveFunction limb = [&core, deltaT](double angle) {
      return CurveValue{true, 0, earthOutlinePoint(core, angle, deltaT)};
    };
    const CurveSampler limbSampler(limb, toleranceKm, kTwoPi / 64, EndSolving::kOnBranch, Gaps::kBridged);
    std::vector<const Piece*> open;
    std::vector<Piece> foldsOut, foldsIn;
    std::vector<bool> outFolds, inFolds;
    for (const Piece& a : pieces) {
      Piece out, in;
      const bool o = foldAt(a.t1, true, out);
      if (o && std::fabs(out.t0 - a.t0) < 1e-6) {
        Polyline loop;
        appendJoined(loop, a.line, false);
        appendJoined(loop, out.line, true);
        rings.push_back(std::move(loop));
        continue;
      }
      const bool i = foldAt(a.t0, false, in);
      open.push_back(&a);
      foldsOut.push_back(std::move(out));
      foldsIn.push_back(std::move(in));
      outFolds.push_back(o);
      inFolds.push_back(i);
    }
    Polyline ring;
    for (std::size_t k = 0; k < open.size(); ++k) {
      const std::size_t next = (k + 1) % open.size();
      const Piece& a = *open[k];
      const Piece& b = *open[next];
      const Piece& foldOut = foldsOut[k];
      const Piece& foldIn = foldsIn[next];
      appendJoined(ring, a.line, false);
      if (outFolds[k]) appendJoined(ring, foldOut.line, true);
      const ShadowEdgePoint out = outFolds[k]
                                      ? shadowEdgePoint(core, shadow, foldOut.t0, deltaT, true)
                                      : shadowEdgePoint(core, shadow, a.t1, deltaT);
      const ShadowEdgePoint in = inFolds[next]
                                     ? shadowEdgePoint(core, shadow, foldIn.t1, deltaT, true)
                                     : shadowEdgePoint(core, shadow, b.t0, deltaT);
      const double p0 = std::atan2(out.xi, out.eta1);
      double p1 = std::atan2(in.xi, in.eta1);
      // The edge runs clockwise round the axis (theta from +eta towards +xi) and bounds the
      // part of the shadow on the Earth, both convex: the Earth's outline bounds it clockwise
      // too, P growing from where the edge leaves to where it comes back.
      while (p1 <= p0) p1 += kTwoPi;
      const Polyline arc = limbSampler.line(p0, limb(p0), p1, limb(p1), 0);
      appendJoined(ring, arc, false);
      if (inFolds[next]) appendJoined(ring, foldIn.line, true);
    }
    if (!ring.empty()) rings.push_back(std::move(ring));
  }
  std::vector<FeatureRing> polygons;
  for (Polyline& ring : rings) {
    // The last vertex is the first again (or within a metre of it, where the ring closed
    // from one curve on to another).
    while (ring.size() > 1 && distanceKm(GeoPoint{ring.back().lon, ring.back().lat},
                                         GeoPoint{ring.front().lon, ring.front().lat}) < 1e-3)
      ring.pop_back();
    for (FeatureRing& r : polygonsOfRing(ring)) {
      for (FeatureVertex& v : r) v.t = t;
      polygons.push_back(std::move(r));
    }
  }
  return polygons;
}

namespace {

// What addPathExtras solves, as tasks each with a place of its own for its result.
class ExtrasWork {
 public:
  ExtrasWork(const BesselianCore& core, const PathFrame& frame, const PathExtras& extras,
             double toleranceKm)
      : frame_(frame), extras_(extras), toleranceKm_(toleranceKm),
        central_(static_cast<int>(core.record->type) != kTypePartial) {
    isolines_.resize(extras.isolines.size());
    if (extras.outlineStepHours > 0.0) {
      const double step = extras.outlineStepHours;
      const double u0 = frame.utHoursAtT0 + frame.firstPenumbralContact;
      const double u1 = frame.utHoursAtT0 + frame.lastPenumbralContact;
      for (double k = std::ceil(u0 / step - 1e-12); k * step <= u1 + 1e-12; ++k)
        outlineInstants_.push_back(k * step - frame.utHoursAtT0);
    }
    umbralOutlines_.resize(outlineInstants_.size());
    penumbralOutlines_.resize(outlineInstants_.size());
  }

  // Greatest duration, the isolines (each side apart) and the outlines: independent of the
  // curves and of one another.
  std::vector<PathTask> tasks() {
    std::vector<PathTask> v;
    for (std::size_t i = 0; i < extras_.isolines.size(); ++i)
      for (int side = 0; side < 2; ++side)
        v.push_back({[this, i, side](BesselianCore& core) {
          isolineSideParts(core, frame_, extras_.quantity, extras_.isolines[i],
                           side == 0 ? int16_t{+1} : int16_t{-1}, toleranceKm_,
                           isolines_[i][side]);
        }, {}});
    v.push_back({[this](BesselianCore& core) {
      const std::vector<CentralSpan> spans =
          centralSpans(core, frame_.firstPenumbralContact - kSearchMarginHours,
                       frame_.lastPenumbralContact + kSearchMarginHours);
      hasLongest_ = greatestDuration(core, spans, frame_.deltaT, longest_);
    }, {}});
    for (std::size_t k = 0; k < outlineInstants_.size(); ++k) {
      if (central_)
        v.push_back({[this, k](BesselianCore& core) {
          umbralOutlines_[k] = shadowOutlinePolygons(core, true, outlineInstants_[k],
                                                     frame_.deltaT, kOutlineToleranceKm);
        }, {}});
      v.push_back({[this, k](BesselianCore& core) {
        penumbralOutlines_[k] = shadowOutlinePolygons(core, false, outlineInstants_[k],
                                                      frame_.deltaT, kOutlineToleranceKm);
      }, {}});
    }
    return v;
  }

  // The central line's details and whole-minute vertices, on `line` (none when null), after
  // the tasks `after`.
  PathTask detailTask(PathFeature* line, std::vector<std::size_t> after) const {
    const PathFrame& frame = frame_;
    return {[&frame, line](BesselianCore& core) {
              if (line != nullptr) detailCentralLine(core, frame, *line);
            },
            std::move(after)};
  }

  // After every task: the features, appended in their order.
  void append(std::vector<PathFeature>& features) {
    if (hasLongest_) {
      PathFeature point;
      point.kind = PathFeatureKind::kGreatestDuration;
      point.parts.push_back({FeatureVertex{longest_.place.longitude, longest_.place.latitude,
                                           longest_.t}});
      point.details.push_back({detailsOf(longest_)});
      features.push_back(std::move(point));
    }
    for (std::size_t i = 0; i < extras_.isolines.size(); ++i) {
      PathFeature line;
      line.kind = PathFeatureKind::kMagnitudeIsoline;
      line.quantity = extras_.quantity;
      line.level = extras_.isolines[i];
      line.parts = std::move(isolines_[i][0]);
      for (FeatureRing& r : isolines_[i][1]) line.parts.push_back(std::move(r));
      if (!line.parts.empty()) features.push_back(std::move(line));
    }
    std::vector<PathFeature> penumbral;
    for (std::size_t k = 0; k < outlineInstants_.size(); ++k) {
      const double t = outlineInstants_[k];
      if (central_) {
        PathFeature u;
        u.kind = PathFeatureKind::kUmbralOutline;
        u.instant = t;
        u.parts = std::move(umbralOutlines_[k]);
        if (!u.parts.empty()) features.push_back(std::move(u));
      }
      PathFeature p;
      p.kind = PathFeatureKind::kPenumbralOutline;
      p.instant = t;
      p.parts = std::move(penumbralOutlines_[k]);
      if (!p.parts.empty()) penumbral.push_back(std::move(p));
    }
    for (PathFeature& p : penumbral) features.push_back(std::move(p));
  }

 private:
  const PathFrame& frame_;
  const PathExtras& extras_;
  double toleranceKm_;
  bool central_;
  std::vector<std::array<std::vector<FeatureRing>, 2>> isolines_;  // value, side +1 / -1
  bool hasLongest_ = false;
  CentralInstant longest_;
  std::vector<double> outlineInstants_;  // hours TD from t0
  std::vector<std::vector<FeatureRing>> umbralOutlines_, penumbralOutlines_;
};

}  // namespace

void addPathExtras(BesselianCore& core, const PathFrame& frame, const PathExtras& extras,
                   double toleranceKm, std::vector<PathFeature>& features, std::size_t threads) {
  ExtrasWork work(core, frame, extras, toleranceKm);
  std::vector<PathTask> tasks = work.tasks();
  for (PathFeature& f : features)
    if (f.kind == PathFeatureKind::kCentralLine) tasks.push_back(work.detailTask(&f, {}));
  PathWorkers workers(threads);
  runPathTasks(workers, core, tasks);
  work.append(features);
}

std::vector<PathFeature> exchangePathFeatures(PathWorkers& workers, const BesselianCore& core,
                                              const PathFrame& frame, const PathExtras& extras,
                                              double toleranceKm) {
  ConvergedPathWork curves(core, frame, toleranceKm);
  ExtrasWork work(core, frame, extras, toleranceKm);
  // The curves first (what is made of them waits for them), then the extras' tasks, which
  // need nothing before them; the offset of their `after` is none.
  std::vector<PathTask> tasks = curves.tasks();
  for (PathTask& t : work.tasks()) tasks.push_back(std::move(t));
  tasks.push_back(work.detailTask(curves.centralLine(), {curves.linesTask()}));
  runPathTasks(workers, core, tasks);
  std::vector<PathFeature> features = curves.features();
  work.append(features);
  return features;
}

std::vector<PathFeature> exchangePathFeatures(BesselianCore& core, const PathFrame& frame,
                                              const PathExtras& extras, double toleranceKm,
                                              std::size_t threads) {
  PathWorkers workers(threads);
  return exchangePathFeatures(workers, core, frame, extras, toleranceKm);
}

}  // namespace saku
