// saku local: the local circumstances of one eclipse at one site (or at each site of a list),
// the rows of PLACE with what an observer plans with besides.
#include <ctime>
#include <string>

#include "batch/commands.h"
#include "batch/eclipse_dates.h"
#include "batch/output_stream.h"
#include "batch/session.h"
#include "batch/site_options.h"
#include "batch/site_report.h"
#include "batch/table_output.h"
#include "local/site_circumstances.h"

namespace saku::batch {
namespace {

// Works out how one eclipse looks from one site, or from each site of a list, and writes it as a
// table, CSV, JSON or an iCalendar. The run checks the options, finds the eclipse and fills a
// LocalRun, which then goes through begin, writeSite once per site, and end, in that order. Text
// goes out site by site, except that a calendar is gathered in LocalRun and written by end. The
// session's observer is shared and moved for each site, so sites are worked one after another.
const char* const kDetails =
    "One row per event, in time order: C1 (first contact), C2 (second), maximum, C3 (third),\n"
    "C4 (fourth), and sunrise or sunset when the eclipse is in progress as the Sun rises or\n"
    "sets (the Sun's centre at -0.8 degrees). The events of PLACE: C1 is its First Penumbra\n"
    "Contact (first_penumbra), C2 First Umbra Contact (first_umbra), C3 Last Umbra Contact\n"
    "(last_umbra), C4 Last Penumbra Contact (last_penumbra).\n"
    "A site from which no phase is seen (as PLACE tells it) gets one row \"not visible from\n"
    "this site\" with visible false.\n"
    "\n"
    "columns: [site lat lon elevation_m tz, with --sites] event ut [civil_time utc_offset\n"
    "  zone, with a zone] ut_hours zone_time_hours lmt_hours sun_altitude\n"
    "  sun_altitude_apparent sun_azimuth magnitude obscuration diameter_ratio p v visible\n"
    "  kind in_progress_at duration_s central_distance_km central_side delta_t_model\n"
    "  delta_t_s\n"
    "  ut is the instant in UT (ISO 8601, YYYY-MM-DDTHH:MM:SS.sZ); civil_time the same\n"
    "  instant in the zone's civil time with its offset (2026-08-12T20:28:03.4+02:00), from\n"
    "  the system's time-zone database: summer time as its rules give it; before the\n"
    "  zone's first recorded change its earliest entry (mostly local mean time, LMT) holds,\n"
    "  after its last one today's rule goes on. The *_hours are hours of the eclipse's UT\n"
    "  date (below 0 or from 24 on for the day before or after): UT, the nautical zone time\n"
    "  of PLACE (UT - round(west longitude / 15), not civil time) and local mean time.\n"
    "  sun_altitude is geometric (the Sun's centre, no refraction), as PLACE shows it;\n"
    "  sun_altitude_apparent adds the refraction of Saemundsson's formula for 1010 hPa and\n"
    "  10 C (none with the Sun's centre below -1 degree); sun_azimuth is counted from north\n"
    "  through east. magnitude (fraction of the Sun's diameter covered), obscuration\n"
    "  (fraction of its area) and diameter_ratio (Moon/Sun) are given at the maximum,\n"
    "  sunrise and sunset; p and v are the position angles of the Moon from north and from\n"
    "  the zenith (degrees). kind is the eclipse seen at the site (partial, total, annular,\n"
    "  not visible), in_progress_at sunrise or sunset when it rises or sets in progress,\n"
    "  duration_s the central phase C3 - C2, central_distance_km and central_side (north or\n"
    "  south) the nearest point of the central line, for a central eclipse.\n"
    "  --elevation enters the contacts (the height above sea level is taken as above the\n"
    "  ellipsoid). The Delta T is today's (modern) unless --delta-t classic asks for the\n"
    "  screens' own.\n"
    "\n"
    "--format ics writes an iCalendar (RFC 5545): for each site where the eclipse is seen\n"
    "one event from C1 to C4 and one from C2 to C3 for the central phase, in UTC, with the\n"
    "civil times, the Sun's altitude and azimuth in the description; where no site sees the\n"
    "eclipse nothing is written (status 1).\n";

// Adds ics to the common table formats; begin, writeSite and end treat it apart. A format that
// matches none of their csv, json and ics tests falls through to the plain table.
std::vector<std::string> localFormats() {
  std::vector<std::string> f = tableFormats();
  f.push_back("ics");
  return f;
}

// State of one run, shared by begin, writeSite and end. It holds inv and s by reference, so both
// must outlive it. It is filled as an aggregate: the initialiser in run follows the order of the
// members up to out, and the rest take their defaults.
struct LocalRun {
  Invocation& inv;
  Session& s;
  EclipseOnRecord eclipse;
  bool many;
  bool civil;
  OutputStream out;
  // Taken once, so that the calendar events of every site are given the same stamp.
  long long stamp = static_cast<long long>(std::time(nullptr));
  std::size_t written = 0;  // sites written
  std::string calendar{};   // --format ics: made whole, written at the end
  std::size_t seen = 0;     // sites where the eclipse is seen
};

// The observer has to be placed before the computation, which works on the session's local state
// and would otherwise use the previous site. The record must already be the current one with its
// Delta T, so findEclipse comes first. Total and annular eclipses of the non-central types are
// passed on as not central.
SiteCircumstances circumstancesAt(LocalRun& run, const NamedSite& site) {
  placeObserver(run.s, site);
  const EclipseRecord& r = run.s.work.record;
  const int type = static_cast<int>(r.type);
  const bool central =
      type == kTypeCentralTotal || type == kTypeCentralAnnular || type == kTypeAnnularTotal;
  return computeSiteCircumstances(run.s.work.local, r.t0, r.t0, r.deltaT, central);
}

// Writes what stands before the first site. CSV gets its one header here. JSON is left open,
// inside the sites array for a list or inside the outer object for a single site, and end closes
// it to match. The table writes nothing yet because each site brings its own head lines.
void begin(LocalRun& run) {
  const std::string& f = run.inv.format;
  if (f == "csv") {
    run.out.write(csvLine(localColumns(run.many, run.civil)));
  } else if (f == "json") {
    run.out.write("{\"eclipse\": " + eclipseJson(run.eclipse) + ",\n \"delta_t\": " +
                  deltaTJson(run.eclipse) + ",\n \"notes\": " + jsonString(kAltitudeNote) +
                  (run.many ? ",\n \"sites\": [" : ",\n"));
  } else if (f == "ics") {
    run.calendar = calendarBegin();
  }
}

void writeSite(LocalRun& run, const NamedSite& named) {
  const SiteWithZone site = withZone(named);
  const SiteCircumstances c = circumstancesAt(run, named);
  const std::string& f = run.inv.format;
  // With a list, each row starts with five site columns (site, lat, lon, elevation_m, tz). CSV
  // keeps them; JSON and the table skip them with the 5 below, as they describe the site above its
  // rows. That number has to match what localColumns adds for a list, or values slide under the
  // wrong names.
  const auto rows = localRows(run.eclipse, site, c, run.many, run.civil);
  const auto columns = localColumns(run.many, run.civil);
  if (f == "csv") {
    std::string text;
    for (const auto& row : rows) text += csvLine(row);
    run.out.write(text);
  } else if (f == "json") {
    // A site's own columns stand in its "site" object.
    const auto plain = localColumns(false, run.civil);
    // written is 0 for the first site of a list, which gets no comma; later ones do. A single site
    // has no braces of its own: its keys join those that begin wrote in the outer object.
    std::string text = run.many ? (run.written ? ",\n  {" : "\n  {") : std::string(" ");
    text += "\"site\": " + siteJson(named) + ",\n   \"circumstances\": " + circumstancesJson(c) +
            ",\n   \"rows\": [";
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const std::vector<Cell> own(rows[i].begin() + (run.many ? 5 : 0), rows[i].end());
      text += (i ? ",\n    " : "\n    ") + jsonObject(plain, own);
    }
    text += "]";
    if (run.many) text += "}";
    run.out.write(text);
  } else if (f == "ics") {
    run.calendar += calendarEvents(run.eclipse, site, c, run.stamp);
    // By this count end decides whether there is a calendar to write.
    if (c.visible) ++run.seen;
  } else {
    Table table;
    table.columns = localColumns(false, run.civil);
    for (const auto& row : rows)
      table.rows.emplace_back(row.begin() + (run.many ? 5 : 0), row.end());
    run.out.write((run.written ? "\n" : "") + siteHeadLines(run.eclipse, site, c) + "\n" +
                  formatTable(table, "table"));
  }
  // Raised after the text is built, since the separators above ask whether a site came before this
  // one.
  ++run.written;
}

// Closes what begin opened: array and object for a list, just the object for a single site. For
// ics the whole calendar goes out here, after the check that some site sees the eclipse, so that
// failure comes before any calendar text is written.
void end(LocalRun& run) {
  const std::string& f = run.inv.format;
  if (f == "json") run.out.write(run.many ? "\n ]}\n" : "}\n");
  if (f == "ics") {
    // A calendar holds at least one event.
    if (run.seen == 0)
      throw BatchError(kMissingData, std::string(run.many ? "not visible from any of the sites"
                                                          : "not visible from this site") +
                                         ": no calendar written");
    run.out.write(run.calendar + calendarEnd());
  }
  run.out.finish();
}

int run(Invocation& inv) {
  const CivilDate date = parseDateArgument(inv.positionals[0]);
  const bool many = inv.has("--sites");
  Session s(inv);
  bool given = false;
  NamedSite one = siteFromOptions(s, inv, given);
  if (many && given) throw badInput("give --site (or --lat/--lon) or --sites, not both");
  if (!many && !given) throw badInput("--site is needed (or --lat and --lon, or --sites)");
  std::vector<NamedSite> sites;
  if (many) sites = readSiteList(inv.values.at("--sites"), one.tz, one.elevation);
  // Option and site errors are raised before this, so a date without an eclipse is reported after
  // them.
  findEclipse(s, date);
  const EclipseRecord& r = s.work.record;
  const std::string greatest = formatInstant(eclipseDay(r), utHours(r, greatestAsShown(s).t));

  // One column layout serves the whole run: a single zone in the list turns the civil time columns
  // on for all sites, so that every CSV row keeps the length of the header.
  bool civil = !one.tz.empty();
  for (const NamedSite& site : sites) civil = civil || !site.tz.empty();
  LocalRun run{inv, s, EclipseOnRecord{r, inv.deltaTModel, greatest}, many, civil,
               OutputStream(inv.outputPath)};
  if (inv.format == "ics") {
    // The calendar holds Gregorian years 1 to 9999: refused before anything is written.
    if (r.year < 1 || r.year > 9999)
      throw badInput("the calendar (--format ics) holds the years 1 to 9999 only");
  }
  begin(run);
  if (many) {
    for (const NamedSite& site : sites) writeSite(run, site);
  } else {
    writeSite(run, one);
  }
  end(run);
  return 0;
}

}  // namespace

// The run reads positionals[0] without a check and relies on the DATE declared here. The static is
// built on the first call and lives until the program ends, so the returned reference stays valid.
const CommandSpec& localCommand() {
  static const CommandSpec usage{
      "local",
      "DATE",
      1,
      "The local circumstances of an eclipse at a site (or at many), PLACE's rows and more.",
      {
          kSiteOption,
          kLatOption,
          kLonOption,
          kElevationOption,
          kTzOption,
          kSitesOption,
      },
      localFormats(),
      kDetails,
      run,
  };
  return usage;
}

}  // namespace saku::batch
