// The table of observing sites read from location.jpn, and the choice of the site at which
// the local circumstances are computed.
//
// Units and conventions:
//   eastLongitude   degrees, EAST positive (as written in the file and typed by the user)
//   westLongitude   degrees, WEST positive (inside ObserverSite and GroundPoint only)
//   latitude        degrees, geodetic, north positive
//   rhoSinPhi,      rho sin(phi'), rho cos(phi'): the geocentric position of the site in Earth
//   rhoCosPhi       equatorial radii; they always belong to the latitude (and height) beside them
//   height          metres above sea level
//   fromYear,       the range of eclipse years (astronomical numbering) for which the path map
//   toYear          marks the site
//
// The site file (Shift-JIS text, LF, CR LF or CR line ends):
//   - a line whose first character is ';' is a comment; every other line, blank lines
//     included, is the next site; from the 41st site on the rest of the file is ignored;
//   - only the first 78 bytes of a line (without its line end) are read, cut at a character
//     boundary; the rest of a longer line is ignored;
//   - the name is everything before the first ',' (blanks kept); a line without ',' is all
//     name, and the line end is never part of a name. Names may be of any length within the
//     line (there is no shared pool of name bytes);
//   - then east longitude, latitude, first year, last year, each field ended by ',' or ';' or
//     the end of the line and read as a decimal number (leading blanks skipped, reading stops
//     at the first character that cannot belong to the number); a missing or non-numeric
//     field is 0; whatever follows the fourth field is a comment;
//   - an entry whose longitude lies beyond -180..180 or whose latitude lies beyond -90..90
//     names no place: it is skipped (not counted among the 40), and its line is noted;
//   - a Ctrl-Z byte ends the file, as it does for DOS text files;
//   - a line holding a byte that is no text (a control character other than TAB, or DEL:
//     a binary file, a file of another kind) is damage: the table ends before that line,
//     and the line is noted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>


namespace saku {

struct CityEntry {
  std::string name;     // UTF-8 for display; bytes that are not Shift-JIS show as U+FFFD
  std::string rawName;  // the name's bytes as they stand in the file (Shift-JIS)
  double eastLongitude = 0;  // degrees, east positive
  double latitude = 0;       // degrees, geodetic
  double fromYear = 0;       // the path map marks the site for eclipse years >= fromYear
  double toYear = 0;         // ... and <= toYear
};

struct CityTable {
  int16_t count = 0;               // sites read, 0..40
  std::vector<CityEntry> entries;  // entries[0] is site 1; size() == count
  std::vector<int> skippedLines;   // lines (1-based) of entries skipped for their numbers
  int damagedLine = 0;  // the line (1-based) of bytes that are no text, where the table ends;
                        // 0 when the file is text to its end
};

// The note on a damaged table, e.g. "location.jpn damaged at line 3: bytes that are no
// text, read as ended"; empty when the table is not damaged.
std::string damagedSitesNote(const CityTable& table);

// The console note on the skipped entries of the table, e.g. "location.jpn lines 3, 7:
// longitude or latitude out of range, skipped"; empty when none was skipped.
std::string skippedSitesNote(const CityTable& table);

constexpr int16_t kMaxCities = 40;
constexpr int16_t kTypedSite = 99;  // cityNumber of a site given by typed coordinates

// The chosen site. All zero until the first selectObserver.
struct ObserverSite {
  int16_t cityNumber = 0;    // 1..count for a table site, 99 for typed coordinates
  double westLongitude = 0;  // degrees, WEST positive
  double latitude = 0;       // degrees, geodetic
  double rhoSinPhi = 0;      // Earth equatorial radii
  double rhoCosPhi = 0;      // Earth equatorial radii
};

// The working point of the local computations. The central line table moves it along a
// meridian; restoreObserver brings the chosen site back.
struct GroundPoint {
  double westLongitude = 0;  // degrees, WEST positive
  double latitude = 0;       // degrees, geodetic
  double rhoSinPhi = 0;      // Earth equatorial radii
  double rhoCosPhi = 0;      // Earth equatorial radii
  double height = 0;         // metres; 0 in every use of the program
};

struct SiteSelection {
  ObserverSite observer;
  GroundPoint ground;
};

// Given:     path     the site file (location.jpn)
//            notesOnStandardError  false: skipped entries and damage are not written to
//                     standard error (the caller reports them)
// Returned:  table    the sites in file order (replaced entirely on success). Skipped entries
//                     and damage are named on standard error.
// Result:    1 the table was read (also when damaged: the sites before the damage); -1 the
//            file could not be opened (table left unchanged).
int16_t loadCityTable(const std::string& path, CityTable& table, bool notesOnStandardError = true);

// Makes a site the observer, as the site dialog does once it has its answer: cityNumber
// 1..count for a table site or kTypedSite, eastLongitude degrees EAST, latitude degrees
// geodetic; the geocentric terms for height 0; the ground point restored to it.
void setObserver(SiteSelection& site, int16_t cityNumber, double eastLongitude,
                 double latitude);

// Copies the observer's westLongitude, latitude, rhoSinPhi and rhoCosPhi into the ground point.
void restoreObserver(SiteSelection& site);

// Given:     latitudeDegrees  geodetic latitude, degrees
//            heightMetres     height above sea level, metres
// Returned:  rhoSinPhi, rhoCosPhi in Earth equatorial radii (polar/equatorial ratio
//            0.99664719, equatorial radius 6378140 m).
void geocentricTerms(double latitudeDegrees, double heightMetres, double& rhoSinPhi,
                     double& rhoCosPhi);

}  // namespace saku
