#include "map/location_readout.h"

#include <cmath>

#include "map/map_view.h"
#include "screen/screen_layer.h"

namespace saku {
namespace {

// A view set from a damaged record must not put "nan" on the panel.
double shown(double v) { return std::isfinite(v) ? v : 0.0; }

}  // namespace

void showLocationReadout(ScreenLayer& screen, const MapView& view) {
  screen.moveToPanelCell(14, 12);
  screen.outTextf(screen.text(TextId::kReadoutAngle), shown(view.centreLonDeg),
                  shown(view.centreLonMin));
  if (view.centreLonWest == 0) screen.outText(" E");
  if (view.centreLonWest == 1) screen.outText(" W");
  screen.moveToPanelCell(14, 13);
  screen.outTextf(screen.text(TextId::kReadoutAngle), shown(view.centreLatDeg),
                  shown(view.centreLatMin));
  if (view.centreLatSouth == 0) screen.outText(" N");
  if (view.centreLatSouth == 1) screen.outText(" S");
}

}  // namespace saku
