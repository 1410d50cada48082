#include "map/location_readout.h"

#include <cmath>

#include "map/map_view.h"
#include "screen/screen_layer.h"
#include "text/time_format.h"

namespace saku {
namespace {

// A view set from a damaged record must not put "nan" on the panel.
double shown(double v) { return std::isfinite(v) ? v : 0.0; }

// The fields of one coordinate as " %3.0f゜%4.1f'" prints them (the degree sign is the
// screen language's): the minutes rounded to a tenth and carried into the degrees.
void writeDegreesMinutes(ScreenLayer& screen, double degrees) {
  double d = 0, m = 0;
  degreesToShownDM(std::fabs(degrees), 1, d, m);
  screen.outTextf(screen.text(TextId::kReadoutAngle), d, m);
}

}  // namespace

void showLocationReadout(ScreenLayer& screen, const MapView& view) {
  // The centre longitude is that of greatest eclipse, which may lie turns away from
  // Greenwich: the readout names the same meridian within 180 degrees, and the hemisphere
  // letter follows the meridian shown. A flag other than 0 or 1 gives no letter.
  const double lonTurns = shown(view.centreLonDeg) + shown(view.centreLonMin) / 60.0;
  const double lon = wrapLongitude(view.centreLonWest == 1 ? -lonTurns : lonTurns);
  screen.moveToPanelCell(14, 12);
  writeDegreesMinutes(screen, lon);
  if (view.centreLonWest == 0 || view.centreLonWest == 1) screen.outText(lon < 0 ? " W" : " E");
  screen.moveToPanelCell(14, 13);
  writeDegreesMinutes(screen, shown(view.centreLatDeg) + shown(view.centreLatMin) / 60.0);
  if (view.centreLatSouth == 0) screen.outText(" N");
  if (view.centreLatSouth == 1) screen.outText(" S");
}

}  // namespace saku
