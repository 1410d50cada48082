// saku line: the central line and the limits of the umbral path meridian by meridian, the
// table LINE shows.
#include <cmath>
#include <string>

#include "batch/commands.h"
#include "batch/eclipse_dates.h"
#include "batch/session.h"
#include "batch/table_output.h"
#include "central/meridian_crossing.h"
#include "central/central_table.h"
#include "text/time_format.h"

namespace saku::batch {
namespace {

// Tabulates the central line and the umbral limits of one eclipse, one row per meridian at a fixed
// longitude step. The run loads the eclipse into the session, puts the observer's ground point on
// the first meridian, then solves and advances that shared point once per row, so the rows must be
// worked in order. The finished table is delivered in one piece after the loop.
const char* const kDetails =
    "One row per meridian, from --from eastward by --step degrees (westward for a negative\n"
    "step), longitudes brought into -180..180. Without --from the meridians are centred on\n"
    "greatest eclipse, on whole multiples of the step.\n"
    "columns: longitude north_limit central_line south_limit ut ut_hours lmt_hours\n"
    "  duration_s width_km sun_altitude delta_t_model delta_t_s\n"
    "  Latitudes in degrees; ut the instant of central eclipse on the meridian, ut_hours and\n"
    "  lmt_hours hours of the eclipse's UT date; duration_s the central phase in seconds.\n"
    "  A meridian without a central point (or with the Sun at -0.9 degrees or lower) has\n"
    "  only its longitude (and the Delta T); a limit that cannot be found has no value.\n"
    "  delta_t_model and delta_t_s name the Delta T (modern unless --delta-t classic).\n";

// kNoLatitude is a marker compared exactly, so a limit that was not found becomes a null cell
// instead of a number that reads as a latitude.
Cell limitCell(double latitude) {
  return latitude == kNoLatitude ? nullCell() : numberCell(latitude, 2);
}

int run(Invocation& inv) {
  const CivilDate date = parseDateArgument(inv.positionals[0]);
  const double step = inv.number("--step", 10.0);
  const long count = inv.wholeNumber("--count", 11, 1, 3600);
  const bool fromGiven = inv.has("--from");
  const double fromGivenValue = inv.number("--from", 0.0);
  if (std::fabs(fromGivenValue) > 360) throw badInput("--from is a longitude, -360 to 360");
  // A step of 0 or of a whole turn names the same meridian on every row.
  if (!(std::fabs(step) > 0 && std::fabs(step) < 360))
    throw badInput("--step is degrees between meridians, not 0 and less than 360 either way");
  Session s(inv);
  findEclipse(s, date);
  const EclipseRecord& r = s.work.record;

  double first = fromGivenValue;
  if (!fromGiven) {
    const GreatestEclipse g = greatestAsShown(s);
    const double unit = std::fabs(step);
    // The centre is the multiple of the step nearest to greatest eclipse: for longitude 23.7 and
    // step 10 it is 20. With 11 rows, floor(10 / 2) = 5 steps go before it and the table runs from
    // -30 to 70; with 10 rows, 4 go before and 5 after. A negative step keeps the centre and
    // starts east of it.
    const double centre = std::round(wrapLongitude(g.place.longitude) / unit) * unit;
    first = wrapLongitude(centre - step * std::floor((count - 1) / 2.0));
  }

  Table table;
  table.columns = {"longitude", "north_limit", "central_line", "south_limit", "ut", "ut_hours",
                   "lmt_hours", "duration_s", "width_km", "sun_altitude", "delta_t_model",
                   "delta_t_s"};
  placeOnMeridian(s.work.site.ground, wrapLongitude(first));
  for (long i = 0; i < count; ++i) {
    const CentralTableRow row = solveCentralTableRow(s.work.local, r.deltaT);
    const double east = eastOf(row.westLongitude);
    // Cells start null and are filled by their index in table.columns, so a change to the column
    // list must shift these numbers too. A meridian without a central point keeps just cells 0, 10
    // and 11.
    std::vector<Cell> cells(table.columns.size(), nullCell());
    cells[0] = numberCell(east, 2);
    cells[10] = textCell(inv.deltaTModel == DeltaTModel::kModern ? "modern" : "classic");
    cells[11] = numberCell(r.deltaT, 1);
    if (row.shown) {
      const double ut = utHours(r, row.point.time);
      cells[1] = limitCell(row.north);
      cells[2] = numberCell(row.point.latitude, 2);
      cells[3] = limitCell(row.south);
      cells[4] = textCell(formatInstant(eclipseDay(r), ut));
      // ut may lie outside 0 to 24: 25.5 prints here as 01:30 of the next day, while ut_hours
      // stays 25.50000.
      cells[5] = numberCell(ut, 5);
      cells[6] = numberCell(localMeanTimeHours(ut, row.westLongitude), 5);
      cells[7] = numberCell(std::fabs(row.point.duration) * 3600.0, 1);
      cells[8] = numberCell(row.point.width, 1);
      cells[9] = numberCell(row.point.altitude, 1);
    }
    table.rows.push_back(std::move(cells));
    // The ground point counts longitude positive to the west, hence the sign: from east 175 with
    // step 10 the sum 185 wraps to -175 and is stored as 175.
    s.work.site.ground.westLongitude = -wrapLongitude(east + step);
  }
  deliver(formatTable(table, inv.format), inv.outputPath);
  return 0;
}

}  // namespace

const CommandSpec& lineCommand() {
  static const CommandSpec usage{
      "line",
      "DATE",
      1,
      "The central line table of an eclipse, as LINE shows it.",
      {
          {"--from", "LON", "first meridian, degrees east positive (default: see below)"},
          {"--step", "DEG", "degrees from one meridian to the next, eastward (default 10)"},
          {"--count", "N", "number of meridians (default 11)"},
      },
      tableFormats(),
      kDetails,
      run,
  };
  return usage;
}

}  // namespace saku::batch
