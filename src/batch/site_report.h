// The local circumstances of an eclipse at a site as the batch writes them: the rows of
// `saku local` (one per event), the site and eclipse metadata of the JSON and of the table's
// head, the civil times of --tz, and the RFC 5545 calendar of --format ics.
#pragma once

#include <string>
#include <vector>

#include "batch/site_options.h"
#include "batch/table_output.h"
#include "catalogue/eclipse_record.h"
#include "local/civil_time.h"
#include "local/site_circumstances.h"

namespace saku::batch {

// The Delta T model's name in the outputs: "classic" or "modern".
const char* deltaTModelName(DeltaTModel model);

// What the writers need of the eclipse: its record (deltaT set) and the model of its deltaT.
struct EclipseOnRecord {
  const EclipseRecord& record;
  DeltaTModel model;
  std::string greatestUt;  // greatest eclipse as the path map shows it, an instant
};

// A site with its zone found (zone invalid when the site has none).
struct SiteWithZone {
  NamedSite site;
  TimeZone zone;
};
SiteWithZone withZone(const NamedSite& site);  // the zone name was checked when read

// The Julian Day (UT) of the instant t (hours TD from t0) of the record.
double jdUT(const EclipseRecord& record, double t);

// The civil time of the instant t at the site's zone: "2026-08-12T20:28:03.4+02:00" (rounded
// to a tenth of a second as the UT instant is), its offset "+02:00" and abbreviation "CEST".
struct CivilInstant {
  std::string time, offset, abbreviation;
};
CivilInstant civilInstant(const EclipseRecord& record, double t, const TimeZone& zone);

// The columns of `saku local`: with siteColumns the site's name, lat, lon, elevation and tz
// first (--sites), with civil the civil time, its offset and the zone's abbreviation after ut.
std::vector<std::string> localColumns(bool siteColumns, bool civil);
// The rows of one site: one per event, or one "not visible from this site" row.
std::vector<std::vector<Cell>> localRows(const EclipseOnRecord& eclipse, const SiteWithZone& site,
                                         const SiteCircumstances& c, bool siteColumns, bool civil);

// JSON objects of the metadata: {"date", "type", "saros", "greatest_ut", "jd_td"} for the
// eclipse, {"model", "seconds"} for Delta T, {"name", "lat", "lon", "elevation_m", "tz"} for
// the site, and the circumstances at the site.
std::string eclipseJson(const EclipseOnRecord& eclipse);
std::string deltaTJson(const EclipseOnRecord& eclipse);
std::string siteJson(const NamedSite& site);
std::string circumstancesJson(const SiteCircumstances& c);
// The notes on the columns that every output carries (the altitudes and the refraction).
extern const char* const kAltitudeNote;

// Lines for a person above the table of one site (eclipse, site, Delta T, kind, duration,
// distance to the central line), each ended by LF.
std::string siteHeadLines(const EclipseOnRecord& eclipse, const SiteWithZone& site,
                          const SiteCircumstances& c);

// The calendar of --format ics: an iCalendar (RFC 5545) with, for each site where the eclipse
// is seen, one event from C1 to C4 and one for the central phase (C2 to C3), times in UTC,
// the civil times, the Sun's altitude and azimuth in the description. stampUnixSeconds is the
// DTSTAMP. Throws status 2 for an eclipse outside the years 1 to 9999 (the calendar's years).
std::string calendarBegin();
std::string calendarEvents(const EclipseOnRecord& eclipse, const SiteWithZone& site,
                           const SiteCircumstances& c, long long stampUnixSeconds);
std::string calendarEnd();

}  // namespace saku::batch
