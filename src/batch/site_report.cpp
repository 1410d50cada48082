/*
 * Turns the computed circumstances of an eclipse at one site into table rows, JSON objects, head
 * lines and calendar events. An instant arrives as hours t of the record; utHours gives its UT
 * hours on the eclipse day, from which jdUT builds a Julian Day and civilInstant the clock time of
 * the zone. localColumns and localRows must agree in the order and number of cells when given the
 * same two flags. The calendar is text in three parts: calendarBegin, then calendarEvents for each
 * site, then calendarEnd. No function keeps state between calls.
 */
#include "batch/site_report.h"

#include <cmath>
#include <cstdio>

#include "batch/commands.h"
#include "batch/eclipse_dates.h"
#include "batch/session.h"
#include "catalogue/calendar.h"
#include "local/local_events.h"

namespace saku::batch {

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be local to this file.
const char* const kAltitudeNote =
    "sun_altitude is geometric (the Sun's centre, no refraction, as PLACE shows it); "
    "sun_altitude_apparent adds the refraction of Saemundsson's formula for 1010 hPa and 10 C "
    "(none below -1 degree); sun_azimuth from north through east; p from north and v from the "
    "zenith through east, degrees";

namespace {

std::string fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// An empty string, never a null pointer, stands for no phase in progress, so callers can test the
// first character and write null instead.
const char* inProgressName(HorizonPhase p) {
  switch (p) {
    case HorizonPhase::kSunrise: return "sunrise";
    case HorizonPhase::kSunset: return "sunset";
    default: return "";
  }
}

Cell optionalText(const char* text) { return *text ? textCell(text) : nullCell(); }

// The instant in the calendar's own form, whole seconds of UTC: 20260812T174312Z (the
// Gregorian calendar, also before 1582).
std::string icsInstant(double jd) {
  // 2440587.5 is the Julian Day of 1970-01-01 0h. Rounding to whole seconds before the split into
  // day and time carries 23:59:59.7 to 00:00:00 of the next day instead of to a second 60.
  const long long seconds = std::llround((jd - 2440587.5) * 86400.0);
  long long days = seconds / 86400, rest = seconds % 86400;
  // Division truncates towards zero, so an instant before 1970 leaves a negative rest and must
  // borrow a day. JD 2440587.25 gives -21600 s, day 0 and rest -21600, corrected to day -1 and
  // rest 64800: 1969-12-31T18:00:00Z.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // Days since 1970-01-01 to the Gregorian date (H. Hinnant, "chrono-Compatible Low-Level Date
  // Algorithms").
  const long long z = days + 719468;
  // An era is 400 Gregorian years, 146097 days. Subtracting 146096 first makes the division round
  // down for negative z, so doe stays within 0..146096.
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // The year is counted from 1 March, which puts the leap day last: mp 0 is March and 11 is
  // February. For 1969-12-31 doy is 305, mp 9, d 31 and m 12; January and February belong to the
  // following calendar year, hence the m <= 2 below.
  const long long mp = (5 * doy + 2) / 153;
  const long long d = doy - (153 * mp + 2) / 5 + 1;
  const long long m = mp < 10 ? mp + 3 : mp - 9;
  const long long y = yoe + era * 400 + (m <= 2);
  // Four digits are all the fixed-width date has room for, so other years are refused before
  // formatting.
  if (y < 1 || y > 9999)
    throw badInput("the calendar (--format ics) holds the years 1 to 9999 only");
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04lld%02lld%02lldT%02lld%02lld%02lldZ", y, m, d, rest / 3600,
                rest / 60 % 60, rest % 60);
  return buf;
}

// TEXT of a property value: backslash, semicolon, comma and line ends escaped.
std::string icsText(const std::string& s) {
  // Escaping has to come before icsLine, which does not look for line ends: a raw one would break
  // the property in two. CR is dropped, so CR LF gives a single escaped line end.
  std::string out;
  for (char c : s) {
    if (c == '\\' || c == ';' || c == ',') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c != '\r') {
      out += c;
    }
  }
  return out;
}

// A content line folded at 75 octets (never inside a UTF-8 character), CR LF.
std::string icsLine(const std::string& line) {
  std::string out;
  std::size_t start = 0, limit = 75;
  // The condition also guarantees that line[cut] exists. A line of 200 ASCII bytes leaves as
  // pieces of 75, 74 and 51 bytes.
  while (line.size() - start > limit) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to the
    // character's first byte and the piece may be shorter than the limit.
    std::size_t cut = start + limit;
    while (cut > start && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    out += line.substr(start, cut - start) + "\r\n ";
    start = cut;
    limit = 74;  // the blank that continues a line counts
  }
  return out + line.substr(start) + "\r\n";
}

// The first row of the kind, or null when there is none. The pointer leads into c.rows and is
// valid only while that vector lives unchanged.
const SiteEvent* findEvent(const SiteCircumstances& c, SiteEventKind kind) {
  for (const SiteEvent& e : c.rows)
    if (e.kind == kind) return &e;
  return nullptr;
}

}  // namespace

const char* deltaTModelName(DeltaTModel model) {
  return model == DeltaTModel::kModern ? "modern" : "classic";
}

// The error text of the lookup is dropped here; code that needs civil times asks zone.valid()
// instead.
SiteWithZone withZone(const NamedSite& site) {
  SiteWithZone s{site, TimeZone{}};
  std::string error;
  if (!site.tz.empty()) s.zone = TimeZone::find(site.tz, error);
  return s;
}

// The hours are added as a fraction of a day, so values outside 0..24 run into the neighbouring
// day: 30 h adds 1.25 days.
double jdUT(const EclipseRecord& record, double t) {
  const CivilDate day = eclipseDay(record);
  return jdFromCalendar(day.year, day.month, day.day) + utHours(record, t) / 24.0;
}

CivilInstant civilInstant(const EclipseRecord& record, double t, const TimeZone& zone) {
  CivilInstant c;
  // Without a zone all three strings stay empty, which localRows turns into null cells.
  if (!zone.valid()) return c;
  // The offset is looked up at the instant itself, not for the day, so a clock change on the
  // eclipse day is respected.
  const ZoneOffset o = zone.offsetAt(jdUT(record, t));
  c.offset = formatUtcOffset(o.offsetSeconds);
  c.abbreviation = o.abbreviation;
  // The shifted hours are formatted as if they were UT, then the closing Z is replaced by the real
  // offset. 18:28:03.4 UT with 7200 s is formatted as 20:28:03.4Z and ends as 20:28:03.4+02:00.
  c.time = formatInstant(eclipseDay(record), utHours(record, t) + o.offsetSeconds / 3600.0);
  if (!c.time.empty() && c.time.back() == 'Z') {
    c.time.pop_back();
    c.time += c.offset;
  }
  return c;
}

std::vector<std::string> localColumns(bool siteColumns, bool civil) {
  std::vector<std::string> c;
  // Both flags give 29 columns (5 of the site, event, ut, 3 civil, 19 fixed), neither gives 21. A
  // column added here needs its cell in both branches of localRows.
  if (siteColumns) c = {"site", "lat", "lon", "elevation_m", "tz"};
  c.push_back("event");
  c.push_back("ut");
  if (civil)
    for (const char* n : {"civil_time", "utc_offset", "zone"}) c.push_back(n);
  for (const char* n :
       {"ut_hours", "zone_time_hours", "lmt_hours", "sun_altitude", "sun_altitude_apparent",
        "sun_azimuth", "magnitude", "obscuration", "diameter_ratio", "p", "v", "visible", "kind",
        "in_progress_at", "duration_s", "central_distance_km", "central_side", "delta_t_model",
        "delta_t_s"})
    c.push_back(n);
  return c;
}

std::vector<std::vector<Cell>> localRows(const EclipseOnRecord& eclipse, const SiteWithZone& sz,
                                         const SiteCircumstances& c, bool siteColumns,
                                         bool civil) {
  const EclipseRecord& r = eclipse.record;
  const NamedSite& site = sz.site;
  // zone and lmt are hours to subtract from UT, hence the longitude positive to the west: a site
  // at 30 E has lmt -2, so its mean time is ut + 2. This zone follows from the longitude alone and
  // is not the one of --tz.
  const double west = -site.eastLongitude;
  const double zone = zoneHours(west), lmt = west / 15.0;
  auto head = [&](std::vector<Cell>& row) {
    if (!siteColumns) return;
    row.push_back(textCell(site.name));
    row.push_back(numberCell(site.latitude, 4));
    row.push_back(numberCell(site.eastLongitude, 4));
    row.push_back(numberCell(site.elevation, 0));
    row.push_back(site.tz.empty() ? nullCell() : textCell(site.tz));
  };
  // These eight cells describe the site as a whole and repeat in every row. A duration or distance
  // whose flag is off becomes null, so that it is not read as a measured value.
  auto tail = [&](std::vector<Cell>& row) {
    row.push_back(booleanCell(c.visible));
    row.push_back(textCell(siteEclipseKindName(c.kind)));
    row.push_back(optionalText(inProgressName(c.inProgressAt)));
    row.push_back(c.hasCentralPhase ? numberCell(c.centralDuration, 1) : nullCell());
    row.push_back(c.hasCentralLine ? numberCell(c.centralDistance, 1) : nullCell());
    row.push_back(c.hasCentralLine ? textCell(c.northOfCentralLine ? "north" : "south")
                                   : nullCell());
    row.push_back(textCell(deltaTModelName(eclipse.model)));
    row.push_back(numberCell(r.deltaT, 1));
  };
  std::vector<std::vector<Cell>> rows;
  if (!c.visible) {
    std::vector<Cell> row;
    head(row);
    row.push_back(textCell("not visible from this site"));
    // The 12 are ut and the 11 columns from ut_hours to v. The count must follow localColumns, or
    // the cells of tail land under the wrong headings.
    const int empty = (civil ? 3 : 0) + 12;
    for (int i = 0; i < empty; ++i) row.push_back(nullCell());
    tail(row);
    rows.push_back(std::move(row));
    return rows;
  }
  for (const SiteEvent& e : c.rows) {
    std::vector<Cell> row;
    head(row);
    const double ut = utHours(r, e.t);
    row.push_back(textCell(siteEventName(e.kind)));
    row.push_back(textCell(formatInstant(eclipseDay(r), ut)));
    if (civil) {
      const CivilInstant ci = civilInstant(r, e.t, sz.zone);
      row.push_back(ci.time.empty() ? nullCell() : textCell(ci.time));
      row.push_back(ci.offset.empty() ? nullCell() : textCell(ci.offset));
      row.push_back(ci.abbreviation.empty() ? nullCell() : textCell(ci.abbreviation));
    }
    row.push_back(numberCell(ut, 5));
    row.push_back(numberCell(ut - zone, 5));
    row.push_back(numberCell(ut - lmt, 5));
    row.push_back(numberCell(e.altitude, 1));
    row.push_back(numberCell(e.apparentAltitude, 2));
    row.push_back(numberCell(e.azimuth, 2));
    // These three are written only for events flagged atPhase; the Sun's position is given for
    // every event.
    row.push_back(e.atPhase ? numberCell(e.magnitude, 3) : nullCell());
    row.push_back(e.atPhase ? numberCell(e.obscuration, 4) : nullCell());
    row.push_back(e.atPhase ? numberCell(e.diameterRatio, 4) : nullCell());
    row.push_back(numberCell(e.P, 1));
    row.push_back(numberCell(e.V, 1));
    tail(row);
    rows.push_back(std::move(row));
  }
  return rows;
}

// Saros is cast to a whole number, dropping any fraction.
std::string eclipseJson(const EclipseOnRecord& eclipse) {
  const EclipseRecord& r = eclipse.record;
  return "{\"date\": " + jsonString(formatDate(eclipseDay(r))) +
         ", \"type\": " + jsonString(typeWord(r.type)) +
         ", \"saros\": " + std::to_string(static_cast<long>(r.saros)) +
         ", \"greatest_ut\": " + jsonString(eclipse.greatestUt) +
         ", \"jd_td\": " + exactNumber(r.julianDay) + "}";
}

std::string deltaTJson(const EclipseOnRecord& eclipse) {
  return "{\"model\": " + jsonString(deltaTModelName(eclipse.model)) +
         ", \"seconds\": " + exactNumber(eclipse.record.deltaT) + "}";
}

std::string siteJson(const NamedSite& s) {
  return "{\"name\": " + jsonString(s.name) + ", \"lat\": " + exactNumber(s.latitude) +
         ", \"lon\": " + exactNumber(s.eastLongitude) +
         ", \"elevation_m\": " + exactNumber(s.elevation) +
         ", \"tz\": " + (s.tz.empty() ? std::string("null") : jsonString(s.tz)) + "}";
}

// The null rules are those of tail in localRows; keep the two in step.
std::string circumstancesJson(const SiteCircumstances& c) {
  const char* progress = inProgressName(c.inProgressAt);
  std::string s = std::string("{\"visible\": ") + (c.visible ? "true" : "false") +
                  ", \"kind\": " + jsonString(siteEclipseKindName(c.kind)) +
                  ", \"in_progress_at\": " + (*progress ? jsonString(progress) : "null") +
                  ", \"duration_s\": " +
                  (c.hasCentralPhase ? exactNumber(c.centralDuration) : "null") +
                  ", \"central_distance_km\": " +
                  (c.hasCentralLine ? exactNumber(c.centralDistance) : "null") +
                  ", \"central_side\": " +
                  (c.hasCentralLine ? jsonString(c.northOfCentralLine ? "north" : "south")
                                    : "null");
  return s + "}";
}

std::string siteHeadLines(const EclipseOnRecord& eclipse, const SiteWithZone& sz,
                          const SiteCircumstances& c) {
  const EclipseRecord& r = eclipse.record;
  const NamedSite& s = sz.site;
  std::string t = "eclipse: " + formatDate(eclipseDay(r)) + " " + typeWord(r.type) + ", Saros " +
                  std::to_string(static_cast<long>(r.saros)) + ", greatest " +
                  eclipse.greatestUt + "\n";
  // The sign becomes a letter: longitude -3.7 prints as 3.7000W, and zero counts as N or E.
  t += "site: " + s.name + " (" + fixed(std::fabs(s.latitude), 4) +
       (s.latitude < 0 ? "S " : "N ") + fixed(std::fabs(s.eastLongitude), 4) +
       (s.eastLongitude < 0 ? "W" : "E") + ", " + fixed(s.elevation, 0) + " m" +
       (s.tz.empty() ? std::string("") : ", " + s.tz) + ")\n";
  t += std::string("Delta T: ") + deltaTModelName(eclipse.model) + ", " + fixed(r.deltaT, 1) +
       " s\n";
  if (!c.visible) return t + "not visible from this site\n";
  t += std::string("kind at the site: ") + siteEclipseKindName(c.kind);
  if (c.inProgressAt != HorizonPhase::kNone)
    t += std::string(", in progress at ") + inProgressName(c.inProgressAt);
  if (c.hasCentralPhase) t += "; central phase " + fixed(c.centralDuration, 1) + " s";
  if (c.hasCentralLine)
    t += "; " + fixed(c.centralDistance, 1) + " km " + (c.northOfCentralLine ? "north" : "south") +
         " of the central line";
  t += "\n";
  return t;
}

// Each line already ends in CR LF, so the parts of the calendar are joined with nothing between
// them.
std::string calendarBegin() {
  return icsLine("BEGIN:VCALENDAR") + icsLine("VERSION:2.0") +
         icsLine("PRODID:-//saku//solar eclipse local circumstances//EN") +
         icsLine("CALSCALE:GREGORIAN") + icsLine("METHOD:PUBLISH");
}

std::string calendarEnd() { return icsLine("END:VCALENDAR"); }

std::string calendarEvents(const EclipseOnRecord& eclipse, const SiteWithZone& sz,
                           const SiteCircumstances& c, long long stampUnixSeconds) {
  if (!c.visible) return "";
  const EclipseRecord& r = eclipse.record;
  const NamedSite& s = sz.site;
  // A double of this size resolves about 40 microseconds, so the rounding in icsInstant restores
  // the exact second.
  const std::string stamp = icsInstant(2440587.5 + stampUnixSeconds / 86400.0);
  auto describe = [&](const SiteEvent& e) {
    std::string d = std::string(siteEventName(e.kind)) + " " +
                    formatInstant(eclipseDay(r), utHours(r, e.t));
    if (sz.zone.valid()) {
      const CivilInstant ci = civilInstant(r, e.t, sz.zone);
      d += " = " + ci.time + " " + ci.abbreviation;
    }
    d += ", Sun altitude " + fixed(e.altitude, 1) + " deg";
    if (std::isfinite(e.apparentAltitude)) d += " (apparent " + fixed(e.apparentAltitude, 1) + ")";
    d += ", azimuth " + fixed(e.azimuth, 1) + " deg";
    if (e.atPhase)
      d += ", magnitude " + fixed(e.magnitude, 3) + ", obscuration " + fixed(e.obscuration, 3);
    return d + "\n";
  };
  // Both events of the site share this description. Its line ends stay real until icsText escapes
  // them.
  std::string common;
  common += s.name + " (" + fixed(s.latitude, 4) + ", " + fixed(s.eastLongitude, 4) + ", " +
            fixed(s.elevation, 0) + " m)\n";
  common += std::string("Delta T ") + deltaTModelName(eclipse.model) + " " + fixed(r.deltaT, 1) +
            " s. Altitudes geometric, apparent with Saemundsson's refraction (1010 hPa, 10 C); "
            "azimuth from north through east.\n";
  for (const SiteEvent& e : c.rows) common += describe(e);

  const std::string date = formatDate(eclipseDay(r));
  const std::string where = s.name.empty() ? fixed(s.latitude, 4) + "," + fixed(s.eastLongitude, 4)
                                           : s.name;
  std::string out;
  auto event = [&](const char* uidPart, const SiteEvent& from, const SiteEvent& to,
                   const std::string& summary) {
    out += icsLine("BEGIN:VEVENT");
    // The UID is built from date, phase and coordinates, not from the stamp, so a repeated export
    // keeps it and a calendar program can recognise the event.
    out += icsLine("UID:" + date + "-" + uidPart + "-" + fixed(s.latitude, 4) + "-" +
                   fixed(s.eastLongitude, 4) + "@saku");
    out += icsLine("DTSTAMP:" + stamp);
    out += icsLine("DTSTART:" + icsInstant(jdUT(r, from.t)));
    out += icsLine("DTEND:" + icsInstant(jdUT(r, to.t)));
    out += icsLine("SUMMARY:" + icsText(summary));
    out += icsLine("DESCRIPTION:" + icsText(common));
    // The semicolon separates the two numbers here, so this value must not pass through icsText.
    out += icsLine("GEO:" + fixed(s.latitude, 6) + ";" + fixed(s.eastLongitude, 6));
    out += icsLine("LOCATION:" + icsText(where));
    out += icsLine("TRANSP:TRANSPARENT");
    out += icsLine("END:VEVENT");
  };
  const SiteEvent* c1 = findEvent(c, SiteEventKind::kC1);
  const SiteEvent* c4 = findEvent(c, SiteEventKind::kC4);
  const SiteEvent* c2 = findEvent(c, SiteEventKind::kC2);
  const SiteEvent* c3 = findEvent(c, SiteEventKind::kC3);
  const std::string kindWord = siteEclipseKindName(c.kind);
  // DTSTART and DTEND each need an instant, so the event is written only when both contacts are
  // among the rows. The central phase below is tested separately in the same way.
  if (c1 && c4)
    event("eclipse", *c1, *c4, "Solar eclipse (" + kindWord + ") at " + where + ", C1 to C4");
  if (c2 && c3) {
    const std::string phase = c.kind == SiteEclipseKind::kAnnular ? "Annularity"
                              : c.kind == SiteEclipseKind::kTotal ? "Totality"
                                                                  : "Central phase";
    event("central", *c2, *c3, phase + " at " + where + ", C2 to C3 (" +
                                   fixed(c.centralDuration, 1) + " s)");
  }
  return out;
}

}  // namespace saku::batch
