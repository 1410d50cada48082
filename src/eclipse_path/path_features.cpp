/*
 * Maps the kind of a path feature to a fixed text name and to a colour number, by two switches
 * over the same fifteen kinds. Neither function keeps state or calls the other, so a new kind
 * needs a case in both.
 */
#include "eclipse_path/path_features.h"

namespace saku {

// The result points to a string literal: it lives as long as the program and must not be freed.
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
  // Reached only by a value without a case above; the caller gets an empty string, not null.
  return "";
}

int featureColour(PathFeatureKind k, const CurveColours& colours, double type) {
  // The cast drops the fraction, so 2.7 is compared as 2.
  const int code = static_cast<int>(type);
  const bool annular = code == kTypeCentralAnnular || code == kTypeNonCentralAnnular;
  switch (k) {
    case PathFeatureKind::kCentralLine: return colours.central;
    case PathFeatureKind::kUmbralLimitNorth:
    case PathFeatureKind::kUmbralLimitSouth:
    case PathFeatureKind::kUmbralPath:
    case PathFeatureKind::kUmbralOutline:
      // Every type other than the two annular codes takes the total colour here.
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
  // With no default label above, a kind that has no case ends here.
  return 15;
}

}  // namespace saku
