#include "batch/session.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "batch/command_line.h"
#include "batch/site_options.h"
#include "catalogue/data_directory.h"
#include "catalogue/eclipse_delta_t.h"
#include "eclipse_path/path_curves.h"
#include "local/local_events.h"
#include "files/file_paths.h"
#include "text/time_format.h"

namespace saku::batch {

namespace {

// A data file is missing: the message says where the data was looked for.
BatchError missingData(const Session& session, const std::string& what) {
  return BatchError(kMissingData, what + "; " + describeDataPlaces(session.data));
}

}  // namespace

namespace {

RunSettings settingsOf(const Invocation& invocation, const std::string& dataDirectory) {
  RunSettings settings;
  settings.dataDirectory = dataDirectory;
  settings.deltaTModel = invocation.deltaTModel;
  return settings;
}

}  // namespace

Session::Session(const Invocation& invocation)
    : data(findDataDirectory(invocation.dataDirectory)),
      dataDirectory(data.directory),
      settings(settingsOf(invocation, dataDirectory)),
      work(settings, run, plotter) {
  work.reader.reportDamageOnStandardError = false;  // a damaged file ends the run, named once
  // A missing Delta T table is named once the element files are known to be there: a folder
  // without data is told about its element files first.
  if (std::string message; !prepareDeltaT(settings, message)) deltaTProblem = message;
}

void requireElementFiles(const Session& session, int fromYear, int toYear) {
  std::string missing;
  for (int i = 0; i < kElementFileCount; ++i) {
    const ElementFileSpan& f = kElementFiles[i];
    if (!(fromYear <= f.upper && toYear > f.lower)) continue;
    const std::string path = elementFilePath(session.work.reader, i);
    if (::access(path.c_str(), R_OK) != 0) missing += (missing.empty() ? "" : ", ") + path;
  }
  if (!missing.empty()) throw missingData(session, "element files missing: " + missing);
  if (!session.deltaTProblem.empty()) throw missingData(session, session.deltaTProblem);
}

SearchResult search(Session& session, double year, double month, bool next, double stopYear) {
  if (!session.deltaTProblem.empty()) throw missingData(session, session.deltaTProblem);
  RunState& run = session.run;
  if (next) {
    run.command = kCommandNext;
  } else {
    run.command = 0;
    run.searchYear = year;
    run.searchMonth = month;
  }
  const SearchResult r = searchEclipse(session.work.selection);
  // The screens read on past a damaged file; a table would silently lack its rows.
  if (!session.work.reader.damageReport.empty())
    throw BatchError(kMissingData, session.work.reader.damageReport);
  if (r == SearchResult::kMissingFile) {
    if (run.searchYear > stopYear) return SearchResult::kEndOfCatalogue;
    const int index = elementFileIndex(run.searchYear);
    throw missingData(session, "element file missing: " +
                                   (index >= 0 ? elementFilePath(session.work.reader, index)
                                               : std::string("(no file for the year)")));
  }
  return r;
}

GreatestEclipse greatestAsShown(BesselianCore& core, EclipseRecord& record) {
  // The frame the path map solves for a new eclipse (from t = 0); it also sets the record's
  // magnitude, as the map does.
  GreatestEclipse g = solvePathFrame(core, record, 0.0).greatest;
  // The panel shows the meridian within 180 degrees of Greenwich, as every table here does.
  g.place.longitude = wrapLongitude(g.place.longitude);
  return g;
}

GreatestEclipse greatestAsShown(Session& session) {
  return greatestAsShown(session.work.core, session.work.record);
}

void setDeltaT(EclipseRecord& record, const RunSettings& settings) {
  record.deltaT = eclipseDeltaT(record, settings);
}

void setDeltaT(Session& session) { setDeltaT(session.work.record, session.settings); }

CivilDate eclipseDay(const EclipseRecord& record) {
  const EclipseDate d = eclipseDateUT(record);
  return CivilDate{static_cast<int>(d.year), static_cast<int>(d.month), static_cast<int>(d.day)};
}

double utHours(const EclipseRecord& record, double t) {
  return utHoursAtT0(record) + t;
}

std::string chooseSite(Session& session, const std::string& argument) {
  if (double lon = 0, lat = 0; parseCoordinates(argument, "--site", lon, lat)) {
    setObserver(session.work.site, kTypedSite, lon, lat);
    return argument;
  }
  const std::string path = joinPath(session.dataDirectory, "location.jpn");
  CityTable table;
  if (loadCityTable(path, table, false) != 1)
    throw missingData(session, "site file missing: " + path);
  // A table that ends at damage may lack the site asked for, or hold sites that are none.
  if (table.damagedLine != 0)
    throw BatchError(kMissingData, path + " damaged at line " + std::to_string(table.damagedLine) +
                                       ": bytes that are no text");
  if (const std::string note = skippedSitesNote(table); !note.empty())
    std::fprintf(stderr, "saku: %s (%s)\n", note.c_str(), path.c_str());
  for (std::size_t i = 0; i < table.entries.size(); ++i) {
    const CityEntry& e = table.entries[i];
    if (e.name == argument) {
      setObserver(session.work.site, static_cast<int16_t>(i + 1), e.eastLongitude, e.latitude);
      return argument;
    }
  }
  throw badInput("no site named \"" + argument + "\" in " + path + " (or give LON,LAT)");
}

}  // namespace saku::batch
