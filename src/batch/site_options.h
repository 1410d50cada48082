// The sites of `saku local` and `saku eclipses`: --site (coordinates, with or without
// hemisphere letters, or a name of location.jpn), --lat/--lon, --elevation, --tz, and the
// CSV list of --sites. Bad input throws BatchError with status 2.
#pragma once

#include <string>
#include <vector>

#include "batch/command_line.h"

namespace saku::batch {

struct Session;

// A site as the command line or a line of the site list gives it.
struct NamedSite {
  std::string name;          // the --site word, the location.jpn name or the list's name
  double eastLongitude = 0;  // degrees, east positive
  double latitude = 0;       // degrees, geodetic, north positive
  double elevation = 0;      // metres above sea level (taken as above the ellipsoid)
  std::string tz;            // IANA zone name, "" for none
  int cityNumber = 0;        // 1..40 for a location.jpn site, 99 (typed) otherwise
};

// The options of one site or of a list, for --help.
extern const OptionSpec kLatOption, kLonOption, kElevationOption, kTzOption, kSitesOption;

// Reads "LON,LAT" (east and north positive) or two numbers with hemisphere letters in either
// order ("42.34N,3.70W", "3.70W,42.34N"). Returns false when the word is none of these
// (a name, then); throws status 2 for coordinates out of range or letters on one number only.
bool parseCoordinates(const std::string& word, const std::string& what, double& eastLongitude,
                      double& latitude);

// The one site of --site S or --lat/--lon, with --elevation and --tz. A name is looked up in
// location.jpn of the session's data directory (missing file: status 1). required: status 2
// when no site is given; otherwise `given` tells whether one was.
NamedSite siteFromOptions(Session& session, const Invocation& inv, bool& given);

// The list of --sites: CSV with a header naming the columns name, lat, lon and optionally
// elevation and tz (in any order; blanks around fields are dropped; "#" lines and blank lines
// are skipped). "-" is standard input. Every bad row is named by its line; any throws
// status 2 with all of them (up to 20). Sites without a tz get `defaultTz`, without an
// elevation `defaultElevation`.
std::vector<NamedSite> readSiteList(const std::string& path, const std::string& defaultTz,
                                   double defaultElevation);

// Makes a site the session's observer (with its height).
void placeObserver(Session& session, const NamedSite& site);

}  // namespace saku::batch
