// The palette numbers the path curves are drawn in, by display type. The path map draws in
// them and the KML styles name the colour display's (type 0).
#pragma once

#include <cstdint>

namespace saku {

struct CurveColours {
  int16_t central = 4, total = 12, annular = 4, penumbral = 14, horizon = 2, horizonMax = 10;
};

// Given:     displayType  0 colour, 1 black and white, 2-4 map variants (3 and 4 as 0)
// Returned:  the six curve colours (palette numbers 0-15)
inline CurveColours curveColoursOf(int16_t displayType) {
  // central, total, annular, penumbral, horizon, horizon maximum
  static constexpr int16_t kColours[3][6] = {
      {4, 12, 4, 14, 2, 10},     // colour display types 0, 3 and 4
      {14, 14, 14, 14, 14, 14},  // black and white
      {4, 5, 4, 6, 2, 2},        // display type 2
  };
  const int16_t* c = kColours[displayType == 1 ? 1 : displayType == 2 ? 2 : 0];
  return CurveColours{c[0], c[1], c[2], c[3], c[4], c[5]};
}

// Colour of the markers of greatest eclipse and of the contacts.
constexpr int16_t kPathMarkerColour = 6;

}  // namespace saku
