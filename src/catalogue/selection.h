// Choosing eclipses: every eclipse, eclipses of one type, eclipses that reach a magnitude at
// the observer, or the members of one Saros series. The test of the eclipse found at the
// start point and the test of each eclipse read on from it differ on purpose (see below).
#pragma once

#include <cstdint>
#include <functional>

#include "common/run_state.h"
#include "catalogue/element_file.h"

namespace saku {

// The eclipse seen from the observer at its local maximum.
struct SiteMagnitude {
  double magnitude = 0;  // at the local maximum; negative when the penumbra misses the site
  double altitude = 0;   // the Sun's altitude there, degrees
  bool valid = false;    // false when the maximum search did not converge: never passes
};

// Computes the magnitude at the observer for the current record, whose deltaT has just been
// set (the main loop restores the observer and runs the local maximum search from t = 0).
using SiteMagnitudeFunction = std::function<SiteMagnitude(const EclipseRecord&)>;

struct SelectionContext {
  ElementReader& reader;
  EclipseRecord& record;
  const RunSettings& settings;
  RunState& run;
  SiteMagnitudeFunction siteMagnitude;  // used by method 2 only
  SiteMagnitude lastSite;               // of the last eclipse tested by method 2
};

// The type filter of the selection: int(filterValue) = int(type), or filter 7 (every type
// but partial) and a type that is not 1.
bool typeMatchesFilter(double filterValue, double type);

// The start test, for the eclipse findFirstEclipse has just made current:
//   0 fails when the search started after the eclipse's year (the file ended before the
//     start month); 1 by type (filter 7: every type but partial), no year test;
//   2 fails below the least magnitude, with the Sun lower than -15 deg, or before the start
//     year (equality passes); 3 always fails, and takes up the Saros number and the year.
bool passesSelection(SelectionContext& ctx);

enum class SearchResult {
  kFound,            // the eclipse passing the read-on test is current
  kEndOfCatalogue,   // the last file has been read to its end (the caller shows the message)
  kSarosNotFound,    // no member of the series within 400 years of the last one
  kMissingFile,      // the following file could not be opened: the run ends
};

// Reads on, across files, until an eclipse passes the read-on test (method 2: strictly
// above the least magnitude and the Sun strictly above -15 deg; method 3: the same Saros
// number, which also moves the 400-year window to its year). searchYear and searchMonth
// follow the current eclipse, and the start of the following file at a file's end.
SearchResult nextSelectedEclipse(SelectionContext& ctx);

// One search of the main loop. When run.command is kCommandNext it reads on from the current
// eclipse (NEXT; the start test still runs first, for its Saros step, and its result is
// ignored); otherwise it starts from run.searchYear and searchMonth: findFirstEclipse, the
// start test, and the read-on when the test fails (run.command is then kCommandNext).
// selectionStartYear is taken from searchYear first, as each search begins. A file without
// any eclipse at the start point leaves nothing to test and the search reads on. kFound:
// the eclipse to show is current; kMissingFile also when the start file cannot be opened.
SearchResult searchEclipse(SelectionContext& ctx);

}  // namespace saku
