// saku eclipses: one row per eclipse of the catalogue over a span of years, chosen by type,
// Saros series, or as the selection by magnitude at a site chooses them.
#include <cmath>
#include <string>

#include "batch/commands.h"
#include "batch/eclipse_dates.h"
#include "batch/session.h"
#include "batch/table_output.h"
#include "local/local_events.h"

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
    "  duration_s and width_km belong to the central line at greatest eclipse.\n";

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

int run(Invocation& inv) {
  int from = static_cast<int>(inv.wholeNumber("--from", kFirstYear, -1000000, 1000000));
  int to = static_cast<int>(inv.wholeNumber("--to", kLastYear, -1000000, 1000000));
  if (from > to) throw badInput("empty span: --from " + std::to_string(from) + " is after --to " + std::to_string(to));
  if (from < kFirstYear) from = kFirstYear;
  if (to > kLastYear) to = kLastYear;
  if (from > to)
    throw badInput("empty span: the catalogue spans the years " + std::to_string(kFirstYear) +
                   " to " + std::to_string(kLastYear));
  const TypeFilter type = inv.has("--type") ? parseType(inv.values.at("--type")) : TypeFilter{};
  const bool bySaros = inv.has("--saros");
  const long saros = inv.wholeNumber("--saros", 0, 0, 1000);
  const bool withSite = inv.has("--site");
  if (!withSite && inv.has("--min-magnitude")) throw badInput("--min-magnitude needs --site");
  if (!withSite && inv.has("--visible")) throw badInput("--visible needs --site");
  const double least = inv.number("--min-magnitude", 0.0);
  if (least < 0 || least > 1.2) throw badInput("--min-magnitude is taken from 0 to 1.2");

  Session s(inv);
  if (withSite) {
    chooseSite(s, inv.values.at("--site"));
    s.settings.selectionMethod = 2;
    s.settings.filterValue = least;
  }
  requireElementFiles(s, from, to);

  Table table;
  table.columns = {"date", "type", "type_code", "saros", "jd_td", "delta_t_s", "greatest_ut",
                   "greatest_lon", "greatest_lat", "magnitude", "gamma", "duration_s", "width_km"};
  if (withSite)
    for (const char* c : {"max_ut", "site_magnitude", "sun_altitude", "c1_ut", "c2_ut", "c3_ut", "c4_ut"})
      table.columns.push_back(c);

  const EclipseRecord& r = s.work.record;
  for (SearchResult found = search(s, from, 1, false, to);
       found == SearchResult::kFound && r.year <= to; found = search(s, 0, 0, true, to)) {
    if (!type.matches(r.type) || (bySaros && r.saros != static_cast<double>(saros))) continue;
    LocalEvents events;
    if (withSite) {
      // The selection has just restored the observer and found the maximum from t = 0.
      events = computeLocalEvents(s.work.local, r.t0, 0.0, r.deltaT);
      if (inv.has("--visible") && !events.visible) continue;
    }
    setDeltaT(s);
    const GreatestEclipse g = greatestAsShown(s);
    const bool central = isCentral(r.type) && g.centralPointFound;
    std::vector<Cell> row = {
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
    };
    if (withSite) {
      const LocalMaximum& m = events.maximum;
      row.push_back(textCell(formatInstant(eclipseDay(r), utHours(r, m.t))));
      row.push_back(numberCell(m.magnitude, 3));
      row.push_back(numberCell(m.altitude, 1));
      row.push_back(instantCell(r, events.firstPenumbra));
      row.push_back(instantCell(r, events.firstUmbra));
      row.push_back(instantCell(r, events.lastUmbra));
      row.push_back(instantCell(r, events.lastPenumbra));
    }
    table.rows.push_back(std::move(row));
  }
  deliver(formatTable(table, inv.format), inv.outputPath);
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
