// The settings dialog and the Year/Month dialog on the text console. No answer is refused:
// a value outside its range is silently replaced by a fixed default, and a word that is not
// a number reads as 0 (then goes through the same range test).
#pragma once

#include "common/run_state.h"

namespace saku {

class ScreenLayer;

// The texts are in the screen's language (ScreenLayer::language).
//
// Fills displayType, stepHours (typed in MINUTES), mapRegion, viewLongitude/viewLatitude
// (degrees EAST/north) and mapScale (region 3), selectionMethod and filterValue. For the
// selection by magnitude (method 2) it returns true: the caller then clears the console and
// the page and asks for the observer.
bool settingsDialog(ScreenLayer& screen, RunSettings& settings);

// Fills searchYear (-3000..4000, else 1) and searchMonth (0.5..12.5, else 1).
void yearMonthDialog(ScreenLayer& screen, RunState& run);

}  // namespace saku
