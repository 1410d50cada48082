// The user's choices and the main loop's own variables. Plain structs that include nothing
// of ours, so every module can read them without pulling in the main loop.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace saku {

class DataFileSource;  // common/data_files.h
struct ModernDeltaT;   // catalogue/eclipse_delta_t.h

// Map region codes (RunSettings::mapRegion): the whole Earth, two fixed views, or a view
// centred where the user chose.
enum MapRegion : int16_t { kRegionEarth = 0, kRegionAsia = 1, kRegionEurope = 2, kRegionCustom = 3 };

// Where Delta T comes from: the program's own formula and table (the default, as the original
// computed it), or today's values tabulated from the Swiss Ephemeris (data file deltat.tab).
enum class DeltaTModel : int16_t { kClassic = 0, kModern = 1 };

// The language of the screens' texts: the original's (Japanese, the default) or English.
enum Language : int16_t { kLanguageJapanese = 0, kLanguageEnglish = 1 };

// The user's choices for the whole run: set by the opening dialogs (or a front end's options)
// and read by every module below the main loop.
//
// Units: longitudes degrees EAST positive, latitudes degrees north positive; the map step in
// HOURS; the globe's radius in pixels of the 640x400 screen.
struct RunSettings {
  int16_t displayType = 0;     // 0 colour, 1 black and white, 2-4 further map variants
                               // (a typed value outside 0-4 is taken as 0)
  double stepHours = 1.0 / 60; // plotting step of the path map, HOURS (typed in minutes)
  int16_t mapRegion = 0;       // MapRegion
  double viewLongitude = 0;    // degrees EAST, centre of a custom view (region 3)
  double viewLatitude = 0;     // degrees north, centre of a custom view (region 3)
  double mapScale = 185;       // radius of the drawn globe, pixels (185 Earth, 513 Asia,
                               // 437 Europe; a custom view types it in units of 513)
  int16_t selectionMethod = 0; // 0 every eclipse, 1 by type, 2 by magnitude at the site, 3 Saros
  double filterValue = 0;      // method 1: type code 1-7 (EclipseType, 7 every type but
                               // partial); method 2: least magnitude 0-1.2; method 3: Saros
                               // number 0-224; unused by method 0
  std::string outputDirectory; // the command line's directory word, empty when there is none
  int16_t argumentCount = 1;   // command-line words counted as the original did (name
                               // included): 2 when an output directory was given (SAVE works)
  std::string dataDirectory;   // where element files, location.jpn and echead.prn are read ("" = .)
  DeltaTModel deltaTModel = DeltaTModel::kClassic;  // --delta-t classic|modern
  Language language = kLanguageJapanese;  // --lang ja|en
  // Where the data files come from when they are not all on the disk before the run (the web
  // page fetches them); nullptr: every file is at hand.
  DataFileSource* dataFiles = nullptr;
  // The modern Delta T table, once prepareDeltaT has read it (or the reason it could not);
  // nullptr before that, and always under the classic model.
  std::shared_ptr<const ModernDeltaT> modernDeltaT;
};

// Command codes of the keys (CommandKeys::readCommandKey): f1 PLACE, f2 LINE, f6 automatic
// run, f7 NEXT, f8 YEAR, f9 MODE, f10 or ESC END.
enum Command : int16_t {
  kCommandPlace = 0, kCommandLine = 1, kCommandAutoRun = 6, kCommandNext = 7,
  kCommandYear = 8, kCommandMode = 9, kCommandEnd = 99,
};

// The main loop's own variables, passed down to the search and the screens that change them.
//
// Units: years and months as the element files number them (astronomical years: 0 = 1 BC;
// months 1-12, a fraction of a month allowed at the start point); seconds of the clock.
struct RunState {
  int16_t command = 0;              // the Command being carried out
  int16_t autoAdvance = 0;          // automatic run on (1) or off (0)
  int32_t autoDelay = 2;            // seconds between eclipses in the automatic run
  double searchYear = 0;            // start point of the search (year); then the current
  double searchMonth = 0;           //   eclipse's year and month (1-12; typed 0.5-12.5)
  double selectionStartYear = 0;    // searchYear when the present search began (years)
  double targetSaros = 0;           // the Saros series being followed (method 3)
  int16_t showMap = 0;              // 0 draw the path map, -1 a message took its place
  int16_t textPageShown = 0;        // 1 while a text report is on graphics page 1, else 0
};

}  // namespace saku
