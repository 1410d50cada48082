// saku local: the local circumstances of one eclipse at one site, the rows PLACE shows.
#include <algorithm>
#include <string>

#include "batch/commands.h"
#include "batch/eclipse_dates.h"
#include "batch/session.h"
#include "batch/table_output.h"
#include "local/local_events.h"
#include "local/local_events.h"

namespace saku::batch {
namespace {

const char* const kDetails =
    "One row per event of the PLACE report, in time order: first_penumbra, first_umbra,\n"
    "maximum, last_umbra, last_penumbra, and sunrise or sunset when the eclipse is in\n"
    "progress as the Sun rises or sets (the Sun's centre at -0.8 degrees).\n"
    "columns: event ut ut_hours zone_time_hours lmt_hours sun_altitude magnitude p z\n"
    "  ut is the instant (YYYY-MM-DDTHH:MM:SS.sZ); the *_hours are hours of the eclipse's\n"
    "  UT date (below 0 or from 24 on for the day before or after): UT, the zone time of the\n"
    "  site (UT - round(west longitude / 15)) and local mean time (UT + longitude / 15).\n"
    "  magnitude is given for the maximum, sunrise and sunset; p and z (degrees) are the\n"
    "  position angles of the Moon from north and from the zenith.\n";

int run(Invocation& inv) {
  const CivilDate date = parseDateArgument(inv.positionals[0]);
  if (!inv.has("--site")) throw badInput("--site is needed");
  Session s(inv);
  chooseSite(s, inv.values.at("--site"));
  findEclipse(s, date);
  const EclipseRecord& r = s.work.record;
  const LocalEvents ev = computeLocalEvents(s.work.local, r.t0, r.t0, r.deltaT);

  const double west = s.work.site.ground.westLongitude;
  const double zone = zoneHours(west), lmt = west / 15.0;
  struct Named {
    const char* name;
    const LocalEvent* event;
    bool magnitude;
  };
  std::vector<Named> rows = {
      {"first_penumbra", &ev.firstPenumbra, false}, {"first_umbra", &ev.firstUmbra, false},
      {"maximum", &ev.greatest, true},             {"last_umbra", &ev.lastUmbra, false},
      {"last_penumbra", &ev.lastPenumbra, false},
      {ev.horizonIsSunset ? "sunset" : "sunrise", &ev.horizon, true},
  };
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Named& a, const Named& b) { return a.event->t < b.event->t; });

  Table table;
  table.columns = {"event", "ut", "ut_hours", "zone_time_hours", "lmt_hours",
                   "sun_altitude", "magnitude", "p", "z"};
  for (const Named& n : rows) {
    const LocalEvent& e = *n.event;
    if (!e.present) continue;
    const double ut = utHours(r, e.t);
    table.rows.push_back({
        textCell(n.name),
        textCell(formatInstant(eclipseDay(r), ut)),
        numberCell(ut, 5),
        numberCell(ut - zone, 5),
        numberCell(ut - lmt, 5),
        numberCell(e.altitude, 1),
        n.magnitude ? numberCell(e.magnitude, 3) : nullCell(),
        numberCell(e.P, 1),
        numberCell(e.Z, 1),
    });
  }
  deliver(formatTable(table, inv.format), inv.outputPath);
  return 0;
}

}  // namespace

const CommandSpec& localCommand() {
  static const CommandSpec usage{
      "local",
      "DATE",
      1,
      "The local circumstances of an eclipse at a site, as PLACE shows them.",
      {
          kSiteOption,
      },
      tableFormats(),
      kDetails,
      run,
  };
  return usage;
}

}  // namespace saku::batch
