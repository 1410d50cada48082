// Choosing eclipses: every eclipse, eclipses of one type, eclipses that reach a magnitude at
// the observer, or the members of one Saros series. The test of the eclipse found at the
// start point and the test of each eclipse read on from it differ on purpose (see below).
//
// Units: years and months as the element files number them (astronomical years); magnitudes
// as fractions of the Sun's diameter; the Sun's altitude in degrees.
//
// The tests of method 2 set record.deltaT (eclipseDeltaT) before they ask for the magnitude,
// and so throw DeltaTTableError when the run's modern Delta T table could not be read. A
// selection method outside 0-3 passes no eclipse.
#pragma once

#include <cstdint>
#include <functional>

#include "common/run_state.h"
#include "catalogue/element_file.h"

namespace saku {

// The eclipse seen from the observer at its local maximum.
struct SiteMagnitude {
  double magnitude = 0;  // at the local maximum, (L1 - m)/(L1 + L2) as the local
                         // circumstances give it; negative when the penumbra misses the site
  double altitude = 0;   // the Sun's altitude there, degrees
  bool valid = false;    // false when the maximum search did not converge: never passes
};

// Computes the magnitude at the observer for the current record, whose deltaT has just been
// set (the main loop restores the observer and runs the local maximum search from t = 0).
using SiteMagnitudeFunction = std::function<SiteMagnitude(const EclipseRecord&)>;

// What the search reads and changes, passed down from the main loop (or a batch front end).
struct SelectionContext {
  ElementReader& reader;        // the element files; the open one is read on
  EclipseRecord& record;        // the current eclipse
  const RunSettings& settings;  // selectionMethod, filterValue, the Delta T model
  RunState& run;                // searchYear/searchMonth, selectionStartYear, targetSaros
  SiteMagnitudeFunction siteMagnitude;  // used by method 2 only (empty: no eclipse passes)
  SiteMagnitude lastSite;               // of the last eclipse tested by method 2
  // The current record's Delta T for method 2's tests, as eclipseDeltaT gives it (empty:
  // eclipseDeltaT itself); a caller that has it already hands it over here.
  std::function<double(const EclipseRecord&)> deltaTOf;
};

// Given:    filterValue  the type filter, an EclipseType code 1-7;
//           type         the record's type code.
// Returned: true when int(filterValue) = int(type), or for filter 7 (every type but partial)
//           and a type that is not 1.
bool typeMatchesFilter(double filterValue, double type);

// The start test, for the eclipse findFirstEclipse has just made current:
//   0 fails when the search started after the eclipse's year (the file ended before the
//     start month); 1 by type (filter 7: every type but partial), no year test;
//   2 fails below the least magnitude, with the Sun lower than -15 deg, or before the start
//     year (equality passes); 3 always fails, and takes up the Saros number and the year.
// Given:    ctx  with the eclipse to test current.
// Returned: true when it passes. Method 2 also sets record.deltaT and ctx.lastSite (a maximum
//           that did not converge fails); method 3 sets run.targetSaros to filterValue and
//           run.selectionStartYear to the record's year.
bool passesSelection(SelectionContext& ctx);

enum class SearchResult {
  kFound,            // the eclipse passing the read-on test is current
  kEndOfCatalogue,   // the last file has been read to its end (the caller shows the message)
  kSarosNotFound,    // no member of the series within 400 years of the last one
  kMissingFile,      // the following file could not be opened: the run ends
};

// Reads on, across files, until an eclipse passes the read-on test (method 0: every
// eclipse; 1: the type filter; 2: strictly above the least magnitude and the Sun strictly
// above -15 deg; 3: the same Saros number, which also moves the 400-year window to its year).
// searchYear and searchMonth follow the current eclipse, and the start of the following file
// (month 1) at a file's end.
// Given:    ctx  with the reader at the current eclipse.
// Returned: a SearchResult. kSarosNotFound once an eclipse lies more than 400 years after
//           run.selectionStartYear (the last member's year); a file that ends without an
//           eclipse at or after its start is passed over. At a file's end the open file
//           decides which file follows (the year only when none is open), so a damaged
//           file's wrong last year neither sends the search back nor ends it early.
SearchResult nextSelectedEclipse(SelectionContext& ctx);

// One search of the main loop. When run.command is kCommandNext it reads on from the current
// eclipse (NEXT; the start test still runs first, for its Saros step, and its result is
// ignored); otherwise it starts from run.searchYear and searchMonth: findFirstEclipse, the
// start test, and the read-on when the test fails (run.command is then kCommandNext).
// selectionStartYear is taken from searchYear first, as each search begins. A file without
// any eclipse at the start point leaves nothing to test and the search reads on. kFound:
// the eclipse to show is current; kMissingFile also when the start file cannot be opened;
// kEndOfCatalogue and kSarosNotFound as nextSelectedEclipse gives them.
SearchResult searchEclipse(SelectionContext& ctx);

}  // namespace saku
