// The path map screen: for the current eclipse, Delta T, greatest eclipse and the contacts,
// the information panel, the map, the observing sites and every path curve plotted instant
// by instant from the first to the last penumbral contact. An export run also writes the
// curve files and joins them into the ".llm" file.
#pragma once

#include <cstdint>
#include <string>

#include "common/command_keys.h"
#include "common/run_state.h"
#include "besselian/besselian_state.h"
#include "catalogue/eclipse_record.h"
#include "catalogue/selection.h"
#include "eclipse_path/curve_colours.h"

namespace saku {

class ScreenLayer;
struct MapContext;
struct CityTable;

// Times are hours of TD from the record's t0; UT = t + t0 - deltaT/3600.
struct PathMapState {
  double currentInstant = 0;  // starting guess of greatest eclipse; then the instant plotted
  double greatestTime = 0;
  GeoPoint greatestPoint;     // degrees east/north
  double greatestRatio = 0;   // magnitude (partial) or ratio of the apparent diameters
  double gamma = 0;           // Earth radii
  double centralDuration = 0; // hours, signed (negative: total)
  double pathWidth = 0;       // km
  double firstPenumbralContact = 0, lastPenumbralContact = 0;
  double firstUmbralContact = 0, lastUmbralContact = 0;
  GeoPoint firstUmbralPoint, lastUmbralPoint;
  int16_t centralColour = 4, totalColour = 12, annularColour = 4, penumbralColour = 14,
          horizonColour = 2, horizonMaxColour = 10;
  // After an export run: empty when the combined file was written, else the console message
  // shown for the failure (it names the file at fault).
  std::string exportMessage;
};

struct PathMapContext {
  ScreenLayer& screen;
  const RunSettings& settings;
  RunState& run;
  EclipseRecord& record;
  BesselianCore& core;
  MapContext& map;
  const CityTable& cities;
  const SiteMagnitude& site;  // the observer's magnitude and Sun altitude (method 2)
  CommandKeys& keys;
  PathMapState state;
};

// The six curve colours of a display type (palette numbers), into st.
void chooseCurveColours(PathMapState& st, int16_t displayType);

// exportRun 1: also write the curve files and the combined file (only with an output
// directory). Returns without waiting for a key.
void showPathMap(PathMapContext& ctx, int16_t exportRun);

}  // namespace saku
