// What one subcommand works on: the element reader with the one current eclipse, the
// geometry core (drawing nothing), the observer, and the selection of the main loop, wired
// together as the interactive program wires them.
#pragma once

#include <string>

#include "common/run_state.h"
#include "besselian/besselian_state.h"
#include "besselian/contacts.h"
#include "besselian/contacts.h"
#include "besselian/plotter.h"
#include "batch/eclipse_dates.h"
#include "catalogue/data_directory.h"
#include "catalogue/element_file.h"
#include "catalogue/selection.h"
#include "local/eclipse_work.h"
#include "local/local_circumstances.h"
#include "local/site_table.h"

namespace saku::batch {

// The catalogue's span of years (astronomical numbering).
constexpr int kFirstYear = -3000;
constexpr int kLastYear = 4000;

struct Invocation;

struct Session {
  // The data directory (--data, else the working directory when it holds element files,
  // else the installed data, as the program looks) and the Delta T model of the command
  // line. The modern Delta T table is read here: when it is missing or damaged,
  // requireElementFiles and search throw BatchError (status 1) naming it, after the element
  // files.
  explicit Session(const Invocation& invocation);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  DataLookup data;            // where the data was looked for, named when a file is missing
  std::string dataDirectory;  // data.directory
  RunSettings settings;
  RunState run;
  NullPlotter plotter;
  EclipseWork work;           // the reader, the record, the observer, the selection
  std::string deltaTProblem;  // why the modern Delta T table could not be read, or ""
};

// Throws BatchError (status 1) naming every element file of the table that holds a year of
// [fromYear, toYear] and is missing (or cannot be read) in the session's data directory.
void requireElementFiles(const Session& session, int fromYear, int toYear);

// The search of the main loop from the start of a month (NEXT when next is true), with the
// session's selection settings. kMissingFile throws BatchError (status 1) naming the file,
// unless the file would hold only years after stopYear: the search then ends as at the end
// of the catalogue. A damaged element file met on the way throws BatchError (status 1) naming
// its path, the entry and the line.
SearchResult search(Session& session, double year, double month, bool next,
                    double stopYear = kLastYear);

// Greatest eclipse of the current record as the path map panel shows it (the path map's
// frame for a new eclipse), its longitude in -180..180. The record's deltaT must be set.
GreatestEclipse greatestAsShown(Session& session);
// The same with a core whose record is `record` (a workspace other than the session's).
GreatestEclipse greatestAsShown(BesselianCore& core, EclipseRecord& record);

// The current record's Delta T, seconds, set as the path map sets it before drawing (the
// session's model).
void setDeltaT(Session& session);
void setDeltaT(EclipseRecord& record, const RunSettings& settings);

// The DATE of the current record, its deltaT set: the UT date of greatest eclipse as the
// path map panel shows it (under the modern Delta T it may be a day from the file's date).
CivilDate eclipseDay(const EclipseRecord& record);

// The Universal Time of the instant t (hours TD from the record's t0), in hours of the
// eclipse's date (eclipseDay; below 0 or from 24 on for the day before or after).
double utHours(const EclipseRecord& record, double t);

// The site of --site: "LON,LAT" (degrees, east and north positive) or the name of a site in
// location.jpn, matched exactly (the file is Shift-JIS, the argument UTF-8). Makes it the
// session's observer and returns the name that stands for it (the argument for coordinates).
// Bad coordinates or an unknown name throw status 2; a missing or damaged location.jpn
// status 1 (a damaged one names its line).
std::string chooseSite(Session& session, const std::string& argument);

}  // namespace saku::batch
