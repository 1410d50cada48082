// The user's choices and the main loop's own variables. Plain structs that include nothing
// of ours, so every module can read them without pulling in the main loop.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace saku {

class DataFileSource;  // common/data_files.h
struct ModernDeltaT;   // catalogue/eclipse_delta_t.h

// Map region codes.
enum MapRegion : int16_t { kRegionEarth = 0, kRegionAsia = 1, kRegionEurope = 2, kRegionCustom = 3 };

// Where Delta T comes from: the program's own formula and table (the default, as the original
// computed it), or today's values tabulated from the Swiss Ephemeris (data file deltat.tab).
enum class DeltaTModel : int16_t { kClassic = 0, kModern = 1 };

// The language of the screens' texts: the original's (Japanese, the default) or English.
enum Language : int16_t { kLanguageJapanese = 0, kLanguageEnglish = 1 };

struct RunSettings {
  int16_t displayType = 0;     // 0 colour, 1 black and white, 2-4 further map variants
  double stepHours = 1.0 / 60; // plotting step of the path map, HOURS (typed in minutes)
  int16_t mapRegion = 0;       // MapRegion
  double viewLongitude = 0;    // degrees EAST, centre of a custom view (region 3)
  double viewLatitude = 0;     // degrees north, centre of a custom view (region 3)
  double mapScale = 185;       // radius of the drawn globe, pixels
  int16_t selectionMethod = 0; // 0 every eclipse, 1 by type, 2 by magnitude at the site, 3 Saros
  double filterValue = 0;      // type code 1-7, least magnitude 0-1.2, or Saros number 0-224
  std::string outputDirectory; // the command line's directory word, empty when there is none
  int16_t argumentCount = 1;   // command-line words counted as the original did (name included)
  std::string dataDirectory;   // where element files, location.jpn and echead.prn are read ("" = .)
  DeltaTModel deltaTModel = DeltaTModel::kClassic;  // --delta-t classic|modern
  Language language = kLanguageJapanese;  // --lang ja|en
  // Where the data files come from when they are not all on the disk before the run (the web
  // page fetches them); nullptr: every file is at hand.
  DataFileSource* dataFiles = nullptr;
  // The modern Delta T table, once prepareDeltaT has read it (or the reason it could not).
  std::shared_ptr<const ModernDeltaT> modernDeltaT;
};

// Command codes of the keys.
enum Command : int16_t {
  kCommandPlace = 0, kCommandLine = 1, kCommandAutoRun = 6, kCommandNext = 7,
  kCommandYear = 8, kCommandMode = 9, kCommandEnd = 99,
};

struct RunState {
  int16_t command = 0;
  int16_t autoAdvance = 0;          // automatic run on (1) or off (0)
  int32_t autoDelay = 2;            // seconds between eclipses in the automatic run
  double searchYear = 0;            // start point of the search; then the current eclipse's
  double searchMonth = 0;
  double selectionStartYear = 0;    // searchYear when the present search began
  double targetSaros = 0;           // the Saros series being followed (method 3)
  int16_t showMap = 0;              // 0 draw the path map, -1 a message took its place
  int16_t textPageShown = 0;        // 1 while a text report is on graphics page 1
};

}  // namespace saku
