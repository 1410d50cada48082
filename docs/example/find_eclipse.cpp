// An example of the saku engine library: find the first solar eclipse at or after a month,
// print its greatest eclipse, and the local circumstances at a site.
//
//   find_eclipse DATA-DIRECTORY YEAR MONTH LONGITUDE LATITUDE
//
// DATA-DIRECTORY holds the element files (ec*.PRN); the longitude is east positive, degrees.
// Build it against the installed library (C++20):
//
//   c++ -std=c++20 find_eclipse.cpp $(pkg-config --cflags --libs saku) -o find_eclipse
//   ./find_eclipse /usr/share/saku 2024 4 -96.8 32.78
#include <cstdio>
#include <cstdlib>
#include <string>

#include "besselian/contacts.h"
#include "besselian/plotter.h"
#include "catalogue/eclipse_delta_t.h"
#include "catalogue/selection.h"
#include "common/run_state.h"
#include "eclipse_path/path_curves.h"
#include "local/eclipse_work.h"
#include "local/local_events.h"
#include "local/site_table.h"

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: find_eclipse DATA-DIRECTORY YEAR MONTH LONGITUDE LATITUDE\n");
    return 2;
  }
  // What the run is: the data folder and the Delta T model (the classic one).
  saku::RunSettings settings;
  settings.dataDirectory = argv[1];
  std::string message;
  if (!saku::prepareDeltaT(settings, message)) {
    std::fprintf(stderr, "find_eclipse: %s\n", message.c_str());
    return 1;
  }
  // Where the search starts; every eclipse passes (settings.selectionMethod 0).
  saku::RunState run;
  run.searchYear = std::atof(argv[2]);
  run.searchMonth = std::atof(argv[3]);
  // The reader, the current record, the geometry and the observer, wired together. The
  // geometry plots nothing.
  saku::NullPlotter plotter;
  saku::EclipseWork work(settings, run, plotter);
  if (saku::searchEclipse(work.selection) != saku::SearchResult::kFound) {
    std::fprintf(stderr, "find_eclipse: no eclipse found (are the element files in %s?)\n",
                 argv[1]);
    return 1;
  }
  saku::EclipseRecord& record = work.record;
  record.deltaT = saku::eclipseDeltaT(record, settings);
  const saku::EclipseDate date = saku::eclipseDateUT(record);
  std::printf("eclipse: %d-%02d-%02d, type %d, Saros %d\n", static_cast<int>(date.year),
              static_cast<int>(date.month), static_cast<int>(date.day),
              static_cast<int>(record.type), static_cast<int>(record.saros));
  std::printf("delta T (s): %.1f\n", record.deltaT);

  // Greatest eclipse, as the path map shows it. Times are hours TD from the record's t0;
  // utHoursAtT0 turns them into hours UT of the eclipse's date.
  const saku::PathFrame frame = saku::solvePathFrame(work.core, record, 0.0);
  const saku::GreatestEclipse& g = frame.greatest;
  std::printf("greatest eclipse (UT hours): %.6f\n", frame.utHoursAtT0 + g.t);
  std::printf("greatest eclipse longitude: %.6f\n", g.place.longitude);
  std::printf("greatest eclipse latitude: %.6f\n", g.place.latitude);
  std::printf("greatest eclipse magnitude: %.6f\n", g.magnitude);

  // The local circumstances at the site, as PLACE computes them.
  saku::setObserver(work.site, saku::kTypedSite, std::atof(argv[4]), std::atof(argv[5]));
  const saku::LocalEvents ev =
      saku::computeLocalEvents(work.local, record.t0, record.t0, record.deltaT);
  const double utAtT0 = saku::utHoursAtT0(record);
  auto row = [&](const char* name, const saku::LocalEvent& e) {
    if (e.present) std::printf("%s (UT hours): %.6f\n", name, utAtT0 + e.t);
  };
  row("first contact", ev.firstPenumbra);
  row("second contact", ev.firstUmbra);
  row("maximum", ev.greatest);
  row("third contact", ev.lastUmbra);
  row("fourth contact", ev.lastPenumbra);
  if (ev.greatest.present) {
    std::printf("magnitude at the maximum: %.6f\n", ev.greatest.magnitude);
    std::printf("altitude of the Sun at the maximum: %.2f\n", ev.greatest.altitude);
  }
  std::printf("seen at the site: %s\n", ev.visible ? "yes" : "no");
  return 0;
}
