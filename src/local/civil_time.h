// The civil time of an IANA time zone (Europe/Madrid, America/Chicago) at an instant of
// Universal Time, from the system's time-zone database (tzdata, /usr/share/zoneinfo) through
// Howard Hinnant's date library. Builds without that library (the web page) know no zone.
//
// Units: jdUT Julian Day of Universal Time (UT1 is taken for UTC: they differ by less than
// a second); offsets seconds east of Greenwich.
//
// Notes: the database's rules are applied as it gives them at every instant. Before the first
// transition it records for a zone, the zone's earliest entry holds, usually its local mean
// time ("LMT", e.g. -0:14:44 for Madrid); after the last transition written out in the zone's
// file (2037) the rule of today that closes the file (a POSIX TZ string such as
// "CET-1CEST,M3.5.0,M10.5.0/3") goes on for ever: Madrid has CET, and CEST from the last
// Sunday of March to the last Sunday of October, in 3000 as in 2026. Neither is what clocks
// showed or will show there.
#pragma once

#include <memory>
#include <string>

namespace saku {

struct ZoneOffset {
  long offsetSeconds = 0;    // civil time - UT, seconds
  bool summerTime = false;   // the database marks the rule as daylight-saving time
  std::string abbreviation;  // "CEST", "CDT", "JST", "LMT", or "+03" where the zone has none
};

class TimeZone {
 public:
  // Given:    name an IANA zone name ("Europe/Madrid"; "UTC" too).
  // Returned: the zone; on failure an empty TimeZone and `error` says why (an unknown name,
  //           or a build without the time-zone library).
  static TimeZone find(const std::string& name, std::string& error);

  bool valid() const { return zone_ != nullptr; }
  const std::string& name() const { return name_; }

  // The offset and its abbreviation in force at jdUT. Must be valid().
  ZoneOffset offsetAt(double jdUT) const;

 private:
  const void* zone_ = nullptr;  // the library's zone, owned by its database
  std::string name_;
  std::string lastRule_;  // the POSIX TZ string at the end of the zone's file, or ""
};

// "+02:00", "-05:00", "-00:14:44" (seconds only where the offset has them).
std::string formatUtcOffset(long offsetSeconds);

}  // namespace saku
