// saku path: every curve the path map draws, from the same computation, for GIS and map
// programs (GeoJSON, KML) or as the file SAVE writes (llm).
#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "batch/commands.h"
#include "batch/eclipse_dates.h"
#include "batch/session.h"
#include "batch/site_report.h"
#include "batch/table_output.h"
#include "catalogue/calendar.h"
#include "eclipse_path/central_path.h"
#include "eclipse_path/converged_path.h"
#include "eclipse_path/feature_text.h"
#include "eclipse_path/path_extras.h"
#include "eclipse_path/path_curves.h"
#include "eclipse_path/path_export.h"
#include "eclipse_path/path_tasks.h"
#include "eclipse_path/geojson_file.h"
#include "eclipse_path/kml_file.h"
#include "files/file_paths.h"
#include "files/whole_file.h"

namespace saku::batch {
namespace {

// Help text handed to the CommandSpec in pathCommand(). It repeats facts the code below holds on
// its own: the csv and json column names are those of table.columns in pathTableText(), in the
// same order, so a change to one needs the same change here.
const char* const kDetails =
    "geojson and kml: every curve solved to convergence on the Earth's ellipsoid, with its\n"
    "vertices placed along it so that the line keeps within 0.1 km of the curve, and its\n"
    "ends solved (sunrise and sunset, where it meets another curve); MINUTES does not change\n"
    "them. llm: the curves sampled from the first to the last penumbral contact every\n"
    "MINUTES, as the path map plots them.\n"
    "  geojson  RFC 7946 FeatureCollection; properties.kind is central_line,\n"
    "           umbral_limit_north, umbral_limit_south, penumbral_limit_north,\n"
    "           penumbral_limit_south, rise_set_curve, max_at_sunrise, max_at_sunset,\n"
    "           umbral_path and partial_zone (polygons) or greatest_eclipse (point);\n"
    "           properties.times_ut the UT instant of every vertex; lines crossing the\n"
    "           antimeridian are cut there, polygons around a pole closed through it.\n"
    "  kml      KML 2.2 Document: a Style per kind in the colours of the colour display,\n"
    "           a Placemark per curve, and greatest eclipse with its time, place, duration\n"
    "           and width.\n"
    "  Both also carry: on the central line, beside times_ut, duration_s (the central\n"
    "  phase, seconds), width_km, sun_altitude and sun_azimuth (degrees, azimuth from north\n"
    "  through east) of every vertex, with a vertex at every whole minute of UT;\n"
    "  greatest_duration (point: times_ut, duration_s, width_km, sun_altitude, sun_azimuth);\n"
    "  magnitude_isoline (lines, properties.magnitude): the places whose magnitude at the\n"
    "  maximum (the fraction of the Sun's diameter covered, as saku local gives it) is the\n"
    "  value, each vertex with the instant of that maximum (to seconds); they end where it is\n"
    "  at sunrise or sunset (on max_at_sunrise, max_at_sunset); with --obscuration the\n"
    "  values are fractions of the Sun's area (properties.obscuration);\n"
    "  umbral_outline and penumbral_outline (polygons, times_ut their instant): the\n"
    "  shadows on the Earth at every whole --outline-step of UT from the first to the last\n"
    "  contact, the penumbra's along the day/night line where it reaches beyond it.\n"
    "  llm      the file SAVE writes after the path map: echead.prn of the data folder,\n"
    "           the label line, the northern limit, central line and southern limit.\n"
    "  csv, json the path table: a row at the first instant of the central line, one at\n"
    "           every whole --step minutes of UT while it is on the Earth, one at its last\n"
    "           instant. columns: ut ut_hours north_lat north_lon central_lat\n"
    "           central_lon south_lat south_lon sun_altitude sun_azimuth width_km\n"
    "           duration_s delta_t_model delta_t_s (degrees; a limit that misses the\n"
    "           Earth has no value; none for an eclipse without a central line).\n"
    "  The GeoJSON collection and the KML Document name the Delta T too (delta_t_model,\n"
    "  delta_t_s); the .llm file has no place for it.\n";

// The values of --isolines: a comma-separated list of numbers above 0 and below 1, or none.
std::vector<double> isolineValues(const Invocation& inv) {
  // The defaults stand only while --isolines is absent. A given list replaces them rather than
  // adding to them, and "none" returns an empty vector.
  std::vector<double> values{0.2, 0.4, 0.6, 0.8};
  if (!inv.has("--isolines")) return values;
  const std::string list = inv.values.at("--isolines");
  values.clear();
  if (list == "none") return values;
  std::size_t begin = 0;
  // Each pass takes the text from begin up to the next comma, or to the end when find() returns
  // npos, which min() cuts to the size. For "0.5,0.9" the first pass ends at 3 and sets begin to
  // 4; the second ends at 7 and sets begin to 8, past the size, and the loop stops. Because of <=,
  // a trailing comma still hands an empty last field to parseNumber().
  while (begin <= list.size()) {
    const std::size_t comma = std::min(list.find(',', begin), list.size());
    const double v = parseNumber(list.substr(begin, comma - begin), "--isolines");
    // Written as a negated range so that a NaN, for which both comparisons are false, is refused
    // as well. The ends 0 and 1 are refused too.
    if (!(v > 0.0 && v < 1.0))
      throw badInput("--isolines takes values above 0 and below 1, or none");
    values.push_back(v);
    begin = comma + 1;
  }
  // Counted after the whole list is parsed, so a bad value is reported before an excess of values.
  if (values.size() > 50) throw badInput("--isolines takes at most 50 values");
  return values;
}

// The path table.
std::string pathTableText(Session& s, const PathFrame& frame, double stepHours,
                          const std::string& format) {
  EclipseRecord& r = s.work.record;
  BesselianCore& core = s.work.core;
  Table table;
  table.columns = {"ut",        "ut_hours",    "north_lat",    "north_lon",
                   "central_lat", "central_lon", "south_lat",  "south_lon",
                   "sun_altitude", "sun_azimuth", "width_km",  "duration_s",
                   "delta_t_model", "delta_t_s"};
  // A partial eclipse has no central line: the table then goes out with its columns and no rows,
  // which is not an error.
  if (static_cast<int>(r.type) != kTypePartial) {
    // The spans are looked for from a quarter of an hour before the first penumbral contact to a
    // quarter of an hour after the last, so the search interval holds both contacts with room to
    // spare.
    const std::vector<CentralSpan> spans =
        centralSpans(core, frame.firstPenumbralContact - 0.25, frame.lastPenumbralContact + 0.25);
    const CivilDate day = eclipseDay(r);
    // The instants as the GeoJSON and KML write them: ISO 8601, proleptic Gregorian.
    const double midnightJd = jdFromCalendar(day.year, day.month, day.day);
    for (const PathTableRow& row :
         pathTable(core, spans, stepHours, frame.utHoursAtT0, frame.deltaT)) {
      // Hours counted from midnight of the eclipse's date, which may fall below 0 or reach 24.
      // With utHoursAtT0 at 23 and t at 1.5, ut is 24.5: ut_hours shows 24.5, while the ISO text,
      // made from the Julian date, moves on to 00:30 of the next day.
      const double ut = frame.utHoursAtT0 + row.centre.t;
      // Every cell starts as null and is filled by its index in table.columns, so a row whose
      // northern or southern limit misses the Earth keeps nulls in that pair and the later columns
      // do not shift.
      std::vector<Cell> cells(table.columns.size(), nullCell());
      cells[0] = textCell(isoInstant(midnightJd + ut / 24.0));
      cells[1] = numberCell(ut, 5);
      if (row.hasNorth) {
        cells[2] = numberCell(row.north.latitude, 4);
        cells[3] = numberCell(row.north.longitude, 4);
      }
      cells[4] = numberCell(row.centre.place.latitude, 4);
      cells[5] = numberCell(row.centre.place.longitude, 4);
      if (row.hasSouth) {
        cells[6] = numberCell(row.south.latitude, 4);
        cells[7] = numberCell(row.south.longitude, 4);
      }
      cells[8] = numberCell(row.centre.altitude, 1);
      cells[9] = numberCell(row.centre.azimuth, 1);
      cells[10] = numberCell(row.centre.width, 1);
      cells[11] = numberCell(row.centre.duration, 1);
      // The model and the value of Delta T are the same in every row, so that a row taken out of
      // the table still tells which time scale its instants rest on.
      cells[12] = textCell(deltaTModelName(s.settings.deltaTModel));
      cells[13] = numberCell(frame.deltaT, 1);
      table.rows.push_back(std::move(cells));
    }
  }
  return formatTable(table, format);
}

// The .llm file as SAVE writes it after the map has been shown: the export run starts its
// greatest-eclipse search from the last instant the map plotted.
std::string llmBytes(Session& s, const PathCurves& shown, double stepHours) {
  EclipseRecord& r = s.work.record;
  // Without any plotted instant there is no last one, and the centre instant of the shown frame
  // takes its place as the start.
  const double lastPlotted = shown.instants.empty() ? shown.frame.centre.t : shown.instants.back().t;
  // A second solution on purpose: the curves in shown began their search from another instant, and
  // here they serve only to supply the starting point. What goes into the file is saved.
  const PathCurves saved = solvePathCurves(s.work.core, r, lastPlotted, stepHours);
  const CivilDate day = eclipseDay(r);
  const std::string headerPath = joinPath(s.dataDirectory, "echead.prn");
  std::string headerText;
  // The header is read before anything is written, so a missing echead.prn ends the run without
  // any output.
  if (!readWholeFile(headerPath, headerText))
    throw BatchError(kMissingData, "header file missing: " + headerPath);
  std::ostringstream out;
  writeLlm(out, headerText, saved, day.year, day.month, day.day);
  return out.str();
}

// The finest step of the curves, minutes: a tenth of a second, the finest instant any output
// shows (times_ut and the KML times are rounded to it; the .llm's points to an arcminute, a
// few seconds of the shadow's run). Finer steps would only repeat vertices, and their number
// grows without bound (0.0001 minutes: 3.6 million instants, gigabytes).
constexpr double kFinestStepMinutes = 1.0 / 600.0;

// Checks the options first, then opens the session and finds the eclipse, then takes one of three
// ways: llm solves sampled curves twice, csv and json need the frame and the table, geojson and
// kml solve their curves on worker threads. Each way ends in deliver() and returns 0; failures
// leave as exceptions.
int run(Invocation& inv) {
  const CivilDate date = parseDateArgument(inv.positionals[0]);
  const double stepMinutes = inv.number("--step", 1.0);
  // The negated comparison also refuses a NaN. The upper bound is one day.
  if (!(stepMinutes > 0.0) || stepMinutes > 1440.0)
    throw badInput("--step is minutes, above 0 and at most 1440");
  // Reading the option's own text with at() relies on the option being present: the default of 1
  // minute never gets here.
  if (stepMinutes < kFinestStepMinutes)
    throw badInput("--step " + inv.values.at("--step") +
                   " is finer than a tenth of a second (1/600 minute, 0.00166667), the finest "
                   "instant the output shows");
  // The solvers count in hours: 1 minute becomes 0.01667, and 90 minutes become 1.5.
  const double stepHours = stepMinutes / 60.0;
  PathExtras extras;
  extras.isolines = isolineValues(inv);
  if (inv.has("--obscuration")) extras.quantity = IsolineQuantity::kObscuration;
  // Without the option the step that PathExtras starts with stays as it is. The word "none" is
  // caught before the number is parsed and gives a step of 0, which the range check lets through
  // only for that word; 30 gives 0.5 hours.
  if (inv.has("--outline-step")) {
    const std::string word = inv.values.at("--outline-step");
    const double minutes = word == "none" ? 0.0 : inv.number("--outline-step", 10.0);
    if (word != "none" && !(minutes >= 1.0 && minutes <= 1440.0))
      throw badInput("--outline-step is minutes, 1 to 1440, or none");
    extras.outlineStepHours = minutes / 60.0;
  }
  // The threads that solve the exchange files' curves come up while the catalogue is read.
  std::unique_ptr<PathWorkers> workers;
  // Stays null for llm, csv and json, which return before the pointer is used. A new format that
  // reaches the exchange code below must be added to this condition, or *workers would dereference
  // null.
  if (inv.format == "geojson" || inv.format == "kml") workers = std::make_unique<PathWorkers>();
  // Opened only after the options have passed, so a bad argument is reported without looking for
  // the data directory or reading the Delta T table.
  Session s(inv);
  findEclipse(s, date);
  EclipseRecord& r = s.work.record;
  if (inv.format == "llm") {
    // Solved from t = 0 as for a newly chosen eclipse. This stands for the map being shown;
    // llmBytes() needs its last instant before it can solve the curves that are saved.
    const PathCurves curves = solvePathCurves(s.work.core, r, 0.0, stepHours);
    deliver(llmBytes(s, curves, stepHours), inv.outputPath);
    return 0;
  }
  // The exchange files need the frame only: their curves are solved along themselves.
  const PathFrame frame = solvePathFrame(s.work.core, r, 0.0);
  if (inv.format == "csv" || inv.format == "json") {
    deliver(pathTableText(s, frame, stepHours, inv.format), inv.outputPath);
    return 0;
  }
  const CivilDate day = eclipseDay(r);
  const std::string title = formatDate(day) + " " + typeWord(r.type) + " solar eclipse";
  // Instants for other programs: ISO 8601, proleptic Gregorian; the shown date beside them.
  const InstantText instantText{jdFromCalendar(day.year, day.month, day.day), frame.utHoursAtT0};
  const std::vector<PathFeature> features =
      exchangePathFeatures(*workers, s.work.core, frame, extras, kPathToleranceKm);
  const std::string shown = formatDate(day);
  const std::string model = deltaTModelName(inv.deltaTModel);
  // Written out piece by piece, as the threads made them.
  const std::vector<std::string> text =
      inv.format == "kml"
          ? pathKmlPieces(frame, features, r, title, shown, instantText, model, workers.get())
          : pathGeoJsonPieces(frame, features, title, shown, instantText, model, workers.get());
  workers->release();  // nothing more for the threads: they end while the text goes out
  deliver(text, inv.outputPath);
  return 0;
}

}  // namespace

const CommandSpec& pathCommand() {
  // Built once, on the first call, and kept until the program ends, so the returned reference
  // stays valid. The formats listed here are the ones run() tells apart by name, and the option
  // names must match those it looks up.
  static const CommandSpec usage{
      "path",
      "DATE",
      1,
      "Every curve of the path map as GeoJSON or KML, or the file SAVE writes.",
      {
          {"--step", "MINUTES", "plotting step of llm, and of the rows of csv and json, in minutes, 1/600 (a tenth of a second) to 1440 (default 1)"},
          {"--isolines", "LIST", "values of the magnitude isolines, comma-separated, or none (default 0.2,0.4,0.6,0.8)"},
          {"--obscuration", nullptr, "the isolines' values are obscurations (fractions of the Sun's area)"},
          {"--outline-step", "MINUTES", "minutes of UT between the shadows' outlines, 1 to 1440, or none (default 10)"},
      },
      {"geojson", "kml", "llm", "csv", "json"},
      kDetails,
      run,
  };
  return usage;
}

}  // namespace saku::batch
