// saku path: every curve the path map draws, from the same computation, for GIS and map
// programs (GeoJSON, KML) or as the file SAVE writes (llm).
#include <cmath>
#include <sstream>
#include <string>

#include "batch/commands.h"
#include "batch/eclipse_dates.h"
#include "batch/session.h"
#include "batch/table_output.h"
#include "catalogue/calendar.h"
#include "eclipse_path/converged_path.h"
#include "eclipse_path/feature_text.h"
#include "eclipse_path/path_curves.h"
#include "eclipse_path/path_export.h"
#include "eclipse_path/geojson_file.h"
#include "eclipse_path/kml_file.h"
#include "files/file_paths.h"
#include "files/whole_file.h"

namespace saku::batch {
namespace {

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
    "  llm      the file SAVE writes after the path map: echead.prn of the data folder,\n"
    "           the label line, the northern limit, central line and southern limit.\n";

// The .llm file as SAVE writes it after the map has been shown: the export run starts its
// greatest-eclipse search from the last instant the map plotted.
std::string llmBytes(Session& s, const PathCurves& shown, double stepHours) {
  EclipseRecord& r = s.work.record;
  const double lastPlotted = shown.instants.empty() ? shown.frame.centre.t : shown.instants.back().t;
  const PathCurves saved = solvePathCurves(s.work.core, r, lastPlotted, stepHours);
  const CivilDate day = eclipseDay(r);
  const std::string headerPath = joinPath(s.dataDirectory, "echead.prn");
  std::string headerText;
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

int run(Invocation& inv) {
  const CivilDate date = parseDateArgument(inv.positionals[0]);
  const double stepMinutes = inv.number("--step", 1.0);
  if (!(stepMinutes > 0.0) || stepMinutes > 1440.0)
    throw badInput("--step is minutes, above 0 and at most 1440");
  if (stepMinutes < kFinestStepMinutes)
    throw badInput("--step " + inv.values.at("--step") +
                   " is finer than a tenth of a second (1/600 minute, 0.00166667), the finest "
                   "instant the output shows");
  const double stepHours = stepMinutes / 60.0;
  Session s(inv);
  findEclipse(s, date);
  EclipseRecord& r = s.work.record;
  if (inv.format == "llm") {
    const PathCurves curves = solvePathCurves(s.work.core, r, 0.0, stepHours);
    deliver(llmBytes(s, curves, stepHours), inv.outputPath);
    return 0;
  }
  // The exchange files need the frame only: their curves are solved along themselves.
  const PathFrame frame = solvePathFrame(s.work.core, r, 0.0);
  const CivilDate day = eclipseDay(r);
  const std::string title = formatDate(day) + " " + typeWord(r.type) + " solar eclipse";
  // Instants for other programs: ISO 8601, proleptic Gregorian; the shown date beside them.
  const double midnightJd = jdFromCalendar(day.year, day.month, day.day);
  const double utAtT0 = frame.utHoursAtT0;
  const InstantText instantText = [&](double t) {
    return isoInstant(midnightJd + (utAtT0 + t) / 24.0);
  };
  const std::vector<PathFeature> features =
      convergedPathFeatures(s.work.core, frame, kPathToleranceKm);
  const std::string shown = formatDate(day);
  deliver(inv.format == "kml" ? pathKml(frame, features, r, title, shown, instantText)
                              : pathGeoJson(frame, features, title, shown, instantText),
          inv.outputPath);
  return 0;
}

}  // namespace

const CommandSpec& pathCommand() {
  static const CommandSpec usage{
      "path",
      "DATE",
      1,
      "Every curve of the path map as GeoJSON or KML, or the file SAVE writes.",
      {
          {"--step", "MINUTES", "plotting step of llm in minutes, 1/600 (a tenth of a second) to 1440 (default 1)"},
      },
      {"geojson", "kml", "llm"},
      kDetails,
      run,
  };
  return usage;
}

}  // namespace saku::batch
