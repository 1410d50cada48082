// saku eclipses: one row per eclipse of the catalogue over a span of years, chosen by type,
// Saros series, or as the selection by magnitude at a site chooses them.
#include <cmath>
#include <string>

#include "batch/commands.h"
#include "batch/eclipse_dates.h"
#include "batch/session.h"
#include "batch/output_stream.h"
#include "batch/site_options.h"
#include "batch/site_report.h"
#include "batch/table_output.h"
#include "local/site_circumstances.h"

namespace saku::batch {
namespace {

const char* const kDetails =
    "Without --site every eclipse of the span (filtered by --type and --saros) is listed.\n"
    "With --site the rows are the eclipses that the interactive selection by magnitude at\n"
    "that site shows one after another with NEXT over the same span: the first with a\n"
    "magnitude of at least M there, each following one above M, the Sun higher than -15\n"
    "degrees at the maximum. --visible keeps those of which some phase is seen with the\n"
    "Sun's centre above -0.8 degrees (as PLACE tells it).\n"
    "\n"
    "TYPE: partial, total, annular, hybrid, total-noncentral, annular-noncentral, central\n"
    "(total, annular or hybrid), or a type code 1-7 as the selection dialog takes it\n"
    "(7: every type but partial).\n"
    "\n"
    "columns: date type type_code saros jd_td delta_t_s greatest_ut greatest_lon\n"
    "  greatest_lat magnitude gamma duration_s width_km, and with --site max_ut\n"
    "  site_magnitude sun_altitude c1_ut c2_ut c3_ut c4_ut (no value where a contact does\n"
    "  not exist). Instants are UT, YYYY-MM-DDTHH:MM:SS.sZ; longitudes east positive.\n"
    "  duration_s and width_km belong to the central line at greatest eclipse.\n"
    "  With a site also visible site_kind (partial, total, annular, not visible)\n"
    "  site_obscuration (at the site's maximum) site_duration_s (C3 - C2) central_distance_km\n"
    "  central_side (of the site from the central line) and with a zone max_civil (the\n"
    "  site's maximum in civil time); --sites puts site lat lon elevation_m tz first. The\n"
    "  last column, delta_t_model, names the Delta T (modern unless --delta-t classic).\n";

struct TypeFilter {
  bool any = true;
  bool central = false;  // codes 2, 3, 4
  double code = 0;       // otherwise the selection's type filter
  bool matches(double type) const {
    if (any) return true;
    if (central) {
      const int c = static_cast<int>(type);
      return c == kTypeCentralTotal || c == kTypeCentralAnnular || c == kTypeAnnularTotal;
    }
    return typeMatchesFilter(code, type);
  }
};

TypeFilter parseType(const std::string& word) {
  TypeFilter f;
  f.any = false;
  if (word == "central") {
    f.central = true;
    return f;
  }
  for (int code = 1; code <= 6; ++code)
    if (word == typeWord(code)) {
      f.code = code;
      return f;
    }
  if (word.size() == 1 && word[0] >= '1' && word[0] <= '7') {
    f.code = word[0] - '0';
    return f;
  }
  throw badInput("unknown --type \"" + word +
                 "\" (partial, total, annular, hybrid, total-noncentral, annular-noncentral, "
                 "central, or 1-7)");
}

bool isCentral(double type) {
  const int c = static_cast<int>(type);
  return c == kTypeCentralTotal || c == kTypeCentralAnnular || c == kTypeAnnularTotal;
}

Cell instantCell(const EclipseRecord& r, const LocalEvent& e) {
  if (!e.present) return nullCell();
  return textCell(formatInstant(eclipseDay(r), utHours(r, e.t)));
}

struct Span {
  int from = kFirstYear, to = kLastYear;
  TypeFilter type;
  bool bySaros = false;
  long saros = 0;
  bool visibleOnly = false;
};

std::vector<std::string> columnsOf(bool withSite, bool many, bool civil) {
  std::vector<std::string> c;
  if (many) c = {"site", "lat", "lon", "elevation_m", "tz"};
  for (const char* n : {"date", "type", "type_code", "saros", "jd_td", "delta_t_s", "greatest_ut",
                        "greatest_lon", "greatest_lat", "magnitude", "gamma", "duration_s",
                        "width_km"})
    c.push_back(n);
  if (withSite) {
    for (const char* n : {"max_ut", "site_magnitude", "sun_altitude", "c1_ut", "c2_ut", "c3_ut",
                          "c4_ut", "visible", "site_kind", "site_obscuration", "site_duration_s",
                          "central_distance_km", "central_side"})
      c.push_back(n);
    if (civil) c.push_back("max_civil");
  }
  c.push_back("delta_t_model");
  return c;
}

// The rows of the span for one site (or none), each handed to `emit` as it is made.
template <typename Emit>
void eclipseRows(Session& s, const Invocation& inv, const Span& span, const SiteSpec* site,
                 bool many, bool civil, Emit emit) {
  SiteWithZone zone;
  if (site) {
    placeObserver(s, *site);
    zone = withZone(*site);
  }
  const EclipseRecord& r = s.record;
  for (SearchResult found = search(s, span.from, 1, false, span.to);
       found == SearchResult::kFound && r.year <= span.to; found = search(s, 0, 0, true, span.to)) {
    if (!span.type.matches(r.type) || (span.bySaros && r.saros != static_cast<double>(span.saros)))
      continue;
    SiteCircumstances c;
    if (site) {
      // The selection has just restored the observer and found the maximum from t = 0.
      c = computeSiteCircumstances(s.local, r.t0, 0.0, r.deltaT, isCentral(r.type));
      if (span.visibleOnly && !c.visible) continue;
    }
    const LocalEvents& events = c.events;
    setDeltaT(s);
    const GreatestEclipse g = greatestAsShown(s);
    const bool central = isCentral(r.type) && g.centralPointFound;
    std::vector<Cell> row;
    if (many) {
      row.push_back(textCell(site->name));
      row.push_back(numberCell(site->latitude, 4));
      row.push_back(numberCell(site->eastLongitude, 4));
      row.push_back(numberCell(site->elevation, 0));
      row.push_back(site->tz.empty() ? nullCell() : textCell(site->tz));
    }
    for (Cell& cell : std::vector<Cell>{
             textCell(formatDate(eclipseDay(r))),
             textCell(typeWord(r.type)),
             integerCell(static_cast<long>(r.type)),
             integerCell(static_cast<long>(r.saros)),
             numberCell(r.julianDay, 5),
             numberCell(r.deltaT, 1),
             textCell(formatInstant(eclipseDay(r), utHours(r, g.t))),
             numberCell(g.place.longitude, 2),
             numberCell(g.place.latitude, 2),
             numberCell(g.magnitude, 4),
             numberCell(g.gamma, 4),
             central ? numberCell(std::fabs(g.duration) * 3600.0, 1) : nullCell(),
             central ? numberCell(g.width, 1) : nullCell(),
         })
      row.push_back(std::move(cell));
    if (site) {
      const LocalMaximum& m = events.maximum;
      row.push_back(textCell(formatInstant(eclipseDay(r), utHours(r, m.t))));
      row.push_back(numberCell(m.magnitude, 3));
      row.push_back(numberCell(m.altitude, 1));
      row.push_back(instantCell(r, events.firstPenumbra));
      row.push_back(instantCell(r, events.firstUmbra));
      row.push_back(instantCell(r, events.lastUmbra));
      row.push_back(instantCell(r, events.lastPenumbra));
      row.push_back(booleanCell(c.visible));
      row.push_back(textCell(siteEclipseKindName(c.kind)));
      const SiteEvent* max = nullptr;
      for (const SiteEvent& e : c.rows)
        if (e.kind == SiteEventKind::kMaximum) max = &e;
      row.push_back(max ? numberCell(max->obscuration, 4) : nullCell());
      row.push_back(c.hasCentralPhase ? numberCell(c.centralDuration, 1) : nullCell());
      row.push_back(c.hasCentralLine ? numberCell(c.centralDistance, 1) : nullCell());
      row.push_back(c.hasCentralLine ? textCell(c.northOfCentralLine ? "north" : "south")
                                     : nullCell());
      if (civil) {
        const CivilInstant ci = zone.zone.valid() ? civilInstant(r, m.t, zone.zone) : CivilInstant{};
        row.push_back(ci.time.empty() ? nullCell() : textCell(ci.time));
      }
    }
    row.push_back(textCell(deltaTModelName(inv.deltaTModel)));
    emit(std::move(row));
  }
}

int run(Invocation& inv) {
  Span span;
  int from = static_cast<int>(inv.wholeNumber("--from", kFirstYear, -1000000, 1000000));
  int to = static_cast<int>(inv.wholeNumber("--to", kLastYear, -1000000, 1000000));
  if (from > to) throw badInput("empty span: --from " + std::to_string(from) + " is after --to " + std::to_string(to));
  if (from < kFirstYear) from = kFirstYear;
  if (to > kLastYear) to = kLastYear;
  if (from > to)
    throw badInput("empty span: the catalogue spans the years " + std::to_string(kFirstYear) +
                   " to " + std::to_string(kLastYear));
  span.from = from;
  span.to = to;
  span.type = inv.has("--type") ? parseType(inv.values.at("--type")) : TypeFilter{};
  span.bySaros = inv.has("--saros");
  span.saros = inv.wholeNumber("--saros", 0, 0, 1000);
  const bool many = inv.has("--sites");
  Session s(inv);
  bool given = false;
  const SiteSpec one = siteFromOptions(s, inv, given);
  if (many && given) throw badInput("give --site (or --lat/--lon) or --sites, not both");
  const bool withSite = given || many;
  if (!withSite && inv.has("--min-magnitude")) throw badInput("--min-magnitude needs --site");
  if (!withSite && inv.has("--visible")) throw badInput("--visible needs --site");
  if (!withSite && (inv.has("--tz") || inv.has("--elevation")))
    throw badInput(std::string(inv.has("--tz") ? "--tz" : "--elevation") + " needs --site");
  const double least = inv.number("--min-magnitude", 0.0);
  if (least < 0 || least > 1.2) throw badInput("--min-magnitude is taken from 0 to 1.2");
  span.visibleOnly = inv.has("--visible");
  std::vector<SiteSpec> sites;
  if (many) sites = readSiteList(inv.values.at("--sites"), one.tz, one.elevation);
  else if (given) sites.push_back(one);
  if (withSite) {
    s.settings.selectionMethod = 2;
    s.settings.filterValue = least;
  }
  requireElementFiles(s, from, to);
  bool civil = false;
  for (const SiteSpec& site : sites) civil = civil || !site.tz.empty();
  const std::vector<std::string> columns = columnsOf(withSite, many, civil);
  const std::string model = jsonString(deltaTModelName(inv.deltaTModel));

  if (!many && inv.format == "table") {
    Table table;
    table.columns = columns;
    eclipseRows(s, inv, span, given ? &sites[0] : nullptr, false, civil,
                [&](std::vector<Cell> row) { table.rows.push_back(std::move(row)); });
    deliver(formatTable(table, inv.format), inv.outputPath);
    return 0;
  }
  OutputStream out(inv.outputPath);
  if (inv.format == "csv") {
    out.write(csvLine(columns));
    auto emit = [&](std::vector<Cell> row) { out.write(csvLine(row)); };
    if (sites.empty()) eclipseRows(s, inv, span, nullptr, many, civil, emit);
    for (const SiteSpec& site : sites) eclipseRows(s, inv, span, &site, many, civil, emit);
  } else if (inv.format == "json") {
    // A site's own columns stand in its "site" object.
    const std::vector<std::string> own(columns.begin() + (many ? 5 : 0), columns.end());
    std::size_t count = 0;
    auto emit = [&](std::vector<Cell> row) {
      const std::vector<Cell> cells(row.begin() + (many ? 5 : 0), row.end());
      out.write((count++ ? ",\n  " : "\n  ") + jsonObject(own, cells));
    };
    out.write("{\"delta_t_model\": " + model);
    if (!many) {
      if (given) out.write(",\n \"site\": " + siteJson(sites[0]));
      out.write(",\n \"rows\": [");
      eclipseRows(s, inv, span, given ? &sites[0] : nullptr, false, civil, emit);
      out.write(count ? "\n ]}\n" : "]}\n");
    } else {
      out.write(",\n \"sites\": [");
      for (std::size_t i = 0; i < sites.size(); ++i) {
        out.write(std::string(i ? "," : "") + "\n {\"site\": " + siteJson(sites[i]) + ", \"rows\": [");
        count = 0;
        eclipseRows(s, inv, span, &sites[i], true, civil, emit);
        out.write(count ? "\n ]}" : "]}");
      }
      out.write("\n]}\n");
    }
  } else {
    // The table of many sites: one block per site, each aligned on its own.
    for (std::size_t i = 0; i < sites.size(); ++i) {
      Table table;
      table.columns.assign(columns.begin() + 5, columns.end());
      eclipseRows(s, inv, span, &sites[i], true, civil, [&](std::vector<Cell> row) {
        table.rows.emplace_back(row.begin() + 5, row.end());
      });
      out.write((i ? "\n" : "") + std::string("site: ") + sites[i].name + "\n" +
                formatTable(table, "table"));
    }
  }
  out.finish();
  return 0;
}

}  // namespace

const char* typeWord(double type) {
  switch (static_cast<int>(type)) {
    case kTypePartial: return "partial";
    case kTypeCentralTotal: return "total";
    case kTypeCentralAnnular: return "annular";
    case kTypeAnnularTotal: return "hybrid";
    case kTypeNonCentralTotal: return "total-noncentral";
    case kTypeNonCentralAnnular: return "annular-noncentral";
    default: return "";
  }
}

const CommandSpec& eclipsesCommand() {
  static const CommandSpec usage{
      "eclipses",
      "",
      0,
      "List the eclipses of the catalogue over a span of years.",
      {
          {"--from", "YEAR", "first year (astronomical numbering; default -3000)"},
          {"--to", "YEAR", "last year, inclusive (default 4000)"},
          {"--type", "TYPE", "only eclipses of this type (below)"},
          {"--saros", "N", "only members of Saros series N"},
          kSiteOption,
          kLatOption,
          kLonOption,
          kElevationOption,
          kTzOption,
          kSitesOption,
          {"--min-magnitude", "M", "with --site: least magnitude at the site, 0-1.2 (default 0)"},
          {"--visible", nullptr, "with --site: only eclipses of which some phase is seen"},
      },
      tableFormats(),
      kDetails,
      run,
  };
  return usage;
}

}  // namespace saku::batch
