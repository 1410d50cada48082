// The path of an eclipse as geographic features for the exchange files (GeoJSON, KML): each
// curve of the path model joined, instant by instant, into lines; the umbral path as a
// polygon closed between its two limits; greatest eclipse as a point. Every vertex keeps its
// instant.
//
// Units: longitude degrees EAST in -180..180, latitude degrees north in -90..90 (a vertex
// that is not a finite point of the Earth is left out); t hours of TD from the record's t0.
// Lines and polygons never cross the antimeridian: a line is cut there into parts that end
// and begin on it, a polygon is cut into polygons on either side.
#pragma once

#include <utility>
#include <vector>

#include "eclipse_path/curve_colours.h"
#include "eclipse_path/path_curves.h"

namespace saku {

enum class PathFeatureKind {
  kCentralLine,
  kUmbralLimitNorth,
  kUmbralLimitSouth,
  kPenumbralLimitNorth,
  kPenumbralLimitSouth,
  kRiseSetCurve,      // eclipse begins or ends at sunrise or sunset
  kMaxAtSunrise,
  kMaxAtSunset,
  kUmbralPath,        // polygon
  kPartialZone,       // polygon: where the eclipse is seen at all
  kGreatestEclipse,   // point
  kGreatestDuration,  // point: where the central phase lasts longest
  kMagnitudeIsoline,  // lines of one magnitude (or obscuration) at the maximum
  kUmbralOutline,     // polygon: the umbra's (or antumbra's) outline at one instant
  kPenumbralOutline,  // polygon: the penumbra's outline at one instant
};

// The kind as the files name it: "central_line", "umbral_limit_north", ...
const char* pathFeatureKindName(PathFeatureKind kind);

// The palette number a kind is drawn in with the given curve colours (curve_colours.h), for
// an eclipse of the type code `type` (the umbral limits and path of an annular eclipse in the
// annular colour).
int featureColour(PathFeatureKind kind, const CurveColours& colours, double type);

struct FeatureVertex {
  double longitude = 0, latitude = 0;  // degrees
  double t = 0;                        // hours TD from t0
};

using FeatureRing = std::vector<FeatureVertex>;

// Polygons have these kinds.
inline bool isPolygonKind(PathFeatureKind kind) {
  return kind == PathFeatureKind::kUmbralPath || kind == PathFeatureKind::kPartialZone ||
         kind == PathFeatureKind::kUmbralOutline || kind == PathFeatureKind::kPenumbralOutline;
}

// Points have these kinds.
inline bool isPointKind(PathFeatureKind kind) {
  return kind == PathFeatureKind::kGreatestEclipse || kind == PathFeatureKind::kGreatestDuration;
}

// What the central line carries at a vertex (and greatest duration at its point).
struct CentralVertexDetails {
  double duration = 0;  // seconds of the central phase, never negative
  double width = 0;     // path width, km
  double altitude = 0;  // the Sun's geometric altitude, degrees
  double azimuth = 0;   // the Sun's azimuth, degrees from north through east
};

// The quantity of an isoline.
enum class IsolineQuantity { kMagnitude, kObscuration };

struct PathFeature {
  PathFeature(PathFeatureKind k = PathFeatureKind::kCentralLine, std::vector<FeatureRing> p = {})
      : kind(k), parts(std::move(p)) {}
  PathFeatureKind kind = PathFeatureKind::kCentralLine;
  // Lines: the parts, each of two vertices or more. Umbral path and partial zone: one closed
  // ring (first vertex repeated at the end, counterclockwise) per polygon, and so the
  // outlines. Greatest eclipse and greatest duration: one part of one vertex.
  std::vector<FeatureRing> parts;
  // Central line and greatest duration: the details of every vertex, nested as parts (empty
  // when not computed).
  std::vector<std::vector<CentralVertexDetails>> details;
  // Isolines: the quantity and its value.
  IsolineQuantity quantity = IsolineQuantity::kMagnitude;
  double level = 0;
  // Outlines: their instant, hours TD from t0 (every vertex has it as its t).
  double instant = 0;
};

}  // namespace saku
