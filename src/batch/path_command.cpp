// saku path: every curve the path map draws, from the same computation, for GIS and map
// programs (GeoJSON, KML) or as the file SAVE writes (llm).
#include <stdlib.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "batch/commands.h"
#include "batch/eclipse_dates.h"
#include "batch/session.h"
#include "batch/table_output.h"
#include "map/converged_path.h"
#include "map/path_curves.h"
#include "map/path_export.h"
#include "map/path_files.h"
#include "screen/paths.h"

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

// A scratch folder for the curve files of an export, removed with its contents.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "saku-path-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw BatchError(kMissingData, "no temporary folder could be made (" +
                                         std::string(std::strerror(errno)) + ")");
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The .llm file as SAVE writes it after the map has been shown: the export run starts its
// greatest-eclipse search from the last instant the map plotted.
std::string llmBytes(Session& s, const PathCurves& shown, double stepHours) {
  EclipseRecord& r = s.record;
  const double lastPlotted = shown.instants.empty() ? shown.frame.centre.t : shown.instants.back().t;
  const PathCurves saved = solvePathCurves(s.core, r, lastPlotted, stepHours);
  const CivilDate day = eclipseDay(r);
  ScratchFolder scratch;
  PathExport ex;
  if (exportPathCurves(ex, scratch.path(), joinPath(s.dataDirectory, "echead.prn"), saved,
                       day.year, day.month, day.day) != 1)
    throw BatchError(kMissingData, ex.error.rfind("SAVE: ", 0) == 0 ? ex.error.substr(6) : ex.error);
  return readWhole(ex.llmPath);
}

int run(Invocation& inv) {
  const CivilDate date = parseDateArgument(inv.positionals[0]);
  const double stepMinutes = inv.number("--step", 1.0);
  if (!(stepMinutes > 0.0) || stepMinutes > 1440.0)
    throw badInput("--step is minutes, above 0 and at most 1440");
  const double stepHours = stepMinutes / 60.0;
  Session s(inv);
  findEclipse(s, date);
  EclipseRecord& r = s.record;
  const PathCurves curves = solvePathCurves(s.core, r, 0.0, stepHours);

  if (inv.format == "llm") {
    deliver(llmBytes(s, curves, stepHours), inv.outputPath);
    return 0;
  }
  const CivilDate day = eclipseDay(r);
  const std::string title = formatDate(day) + " " + typeWord(r.type) + " solar eclipse";
  const double utAtT0 = curves.frame.utHoursAtT0;
  const InstantText instantText = [&](double t) { return formatInstant(day, utAtT0 + t); };
  const std::vector<PathFeature> features =
      convergedPathFeatures(s.core, curves.frame, kPathToleranceKm);
  deliver(inv.format == "kml" ? pathKml(curves.frame, features, r, title, instantText)
                              : pathGeoJson(curves.frame, features, title, instantText),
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
          {"--step", "MINUTES", "plotting step of llm in minutes (default 1)"},
      },
      {"geojson", "kml", "llm"},
      kDetails,
      run,
  };
  return usage;
}

}  // namespace saku::batch
