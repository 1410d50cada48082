#include "local/civil_time.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#if SAKU_WITH_TZ
#include <date/ptz.h>
#include <date/tz.h>

#include <fstream>
#include <sstream>
#endif

namespace saku {

#if SAKU_WITH_TZ
namespace {

// The zone's rule after its last written transition: the last line of its TZif file (version
// 2 and later), e.g. "CET-1CEST,M3.5.0,M10.5.0/3"; "" when there is none.
std::string lastRuleOf(const std::string& name) {
  std::ifstream in("/usr/share/zoneinfo/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  const std::string bytes = s.str();
  if (bytes.size() < 2 || bytes.back() != '\n') return "";
  const auto start = bytes.rfind('\n', bytes.size() - 2);
  if (start == std::string::npos) return "";
  const std::string rule = bytes.substr(start + 1, bytes.size() - start - 2);
  for (unsigned char c : rule)
    if (c < 0x20 || c > 0x7e) return "";
  return rule;
}

}  // namespace
#endif

TimeZone TimeZone::find(const std::string& name, std::string& error) {
  TimeZone z;
#if SAKU_WITH_TZ
  try {
    z.zone_ = date::locate_zone(name);
    z.name_ = name;
    z.lastRule_ = lastRuleOf(name);
  } catch (const std::exception& e) {
    error = "unknown time zone \"" + name + "\" (an IANA name such as Europe/Madrid: " +
            e.what() + ")";
  }
#else
  (void)name;
  error = "time zones are not available in this build (no time-zone library)";
#endif
  return z;
}

ZoneOffset TimeZone::offsetAt(double jdUT) const {
  ZoneOffset o;
#if SAKU_WITH_TZ
  const auto* zone = static_cast<const date::time_zone*>(zone_);
  const double unix = (jdUT - 2440587.5) * 86400.0;
  const auto at = date::sys_seconds{std::chrono::seconds{static_cast<long long>(std::floor(unix))}};
  date::sys_info info = zone->get_info(at);
  // The library reads the written transitions only; beyond the last, the file's own rule.
  if (!lastRule_.empty() && info.end >= date::sys_days{date::year{32767} / 1 / 1}) {
    try {
      info = Posix::time_zone{lastRule_}.get_info(at);
    } catch (const std::exception&) {
      // A rule the reader does not take: the last written entry stands.
    }
  }
  o.offsetSeconds = static_cast<long>(info.offset.count());
  o.summerTime = info.save.count() != 0;
  o.abbreviation = info.abbrev;
#else
  (void)jdUT;
#endif
  return o;
}

std::string formatUtcOffset(long offsetSeconds) {
  const char sign = offsetSeconds < 0 ? '-' : '+';
  const long a = std::labs(offsetSeconds);
  char buf[24];
  if (a % 60 != 0)
    std::snprintf(buf, sizeof buf, "%c%02ld:%02ld:%02ld", sign, a / 3600, a / 60 % 60, a % 60);
  else
    std::snprintf(buf, sizeof buf, "%c%02ld:%02ld", sign, a / 3600, a / 60 % 60);
  return buf;
}

}  // namespace saku
