// The "Location :" readout of the path map panel: the centre of the map view (for the Earth
// region the place of greatest eclipse) as degrees and minutes with hemisphere letters.
#pragma once

namespace saku {

class ScreenLayer;
struct MapView;

// Writes two pieces of graphics text at panel cells (14, 12) and (14, 13), in the current
// drawing colour: " %3.0f゜%4.1f'" with the centre's whole degrees and minutes of longitude,
// then " E" (centreLonWest 0) or " W" (1); the same for the latitude with " N" (centreLatSouth
// 0) or " S" (1). A flag of any other value writes the number without a letter. The degree
// sign is the screen language's (TextId::kReadoutAngle).
void showLocationReadout(ScreenLayer& screen, const MapView& view);

}  // namespace saku
