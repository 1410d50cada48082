// Part of the catalogue builder (AGPL-3.0-or-later, see README.md).
#include "ephemeris.h"

#include <swephexp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace saku::builder {
namespace {

// The library's file for a TT year: 600-year blocks, sepl_18 = 1800-2399, seplm06 = -600..-1.
std::string blockFileName(const char* body, int year) {
  const int start = static_cast<int>(std::floor(year / 600.0)) * 600;
  char name[32];
  if (start >= 0) std::snprintf(name, sizeof name, "se%s_%02d.se1", body, start / 100);
  else std::snprintf(name, sizeof name, "se%sm%02d.se1", body, -start / 100);
  return name;
}

bool callLibrary(double jdTT, int body, int flags, double out[6], std::string* error) {
  char serr[AS_MAXCH] = "";
  const int32 got = swe_calc(jdTT, body, flags, out, serr);
  if (got < 0 || (got & SEFLG_SWIEPH) == 0) {
    *error = std::string("Swiss Ephemeris could not use its files at JD ") +
             std::to_string(jdTT) + ": " + serr;
    return false;
  }
  return true;
}

}  // namespace

std::string missingEphemerisFiles(const std::string& dir, int firstYear, int lastYear) {
  std::string missing;
  std::string last;
  for (int y = firstYear; y <= lastYear + 600; y += 600) {
    const int year = std::min(y, lastYear);
    for (const char* body : {"pl", "mo"}) {
      const std::string path = dir + "/" + blockFileName(body, year);
      if (path == last) continue;
      std::ifstream f(path, std::ios::binary);
      if (!f && missing.find(path) == std::string::npos) {
        missing += (missing.empty() ? "" : ", ") + path;
      }
    }
    if (year == lastYear) break;
  }
  return missing;
}

void useEphemerisDirectory(const std::string& dir) { swe_set_ephe_path(dir.c_str()); }

bool sunMoonAt(double jdTT, EquatorialPlace* sun, EquatorialPlace* moon, double* siderealDeg,
               std::string* error) {
  const int flags = SEFLG_SWIEPH | SEFLG_EQUATORIAL;
  double s[6], m[6];
  if (!callLibrary(jdTT, SE_SUN, flags, s, error)) return false;
  if (!callLibrary(jdTT, SE_MOON, flags, m, error)) return false;
  *sun = {s[0], s[1], s[2]};
  *moon = {m[0], m[1], m[2]};
  *siderealDeg = swe_sidtime(jdTT) * 15.0;
  return true;
}

bool newMoonNear(double jdGuess, double* jdTT, double* moonLatitudeDeg, std::string* error) {
  const int flags = SEFLG_SWIEPH | SEFLG_SPEED;
  double jd = jdGuess;
  double m[6] = {};
  for (int i = 0; i < 12; ++i) {
    double s[6];
    if (!callLibrary(jd, SE_SUN, flags, s, error)) return false;
    if (!callLibrary(jd, SE_MOON, flags, m, error)) return false;
    double gap = std::fmod(m[0] - s[0], 360.0);
    if (gap > 180.0) gap -= 360.0;
    if (gap < -180.0) gap += 360.0;
    const double step = gap / (m[3] - s[3]);  // days
    jd -= step;
    if (std::fabs(step) < 1e-7) break;
  }
  *jdTT = jd;
  *moonLatitudeDeg = m[1];
  return true;
}

bool deltaTAt(double jdUT, double* seconds, std::string* error) {
  char serr[AS_MAXCH] = "";
  const double days = swe_deltat_ex(jdUT, SEFLG_SWIEPH, serr);
  if (serr[0] != '\0') {
    *error = std::string("Swiss Ephemeris Delta T at JD ") + std::to_string(jdUT) + ": " + serr;
    return false;
  }
  *seconds = days * 86400.0;
  return true;
}

std::string ephemerisDescription(std::string* error) {
  double sun[6];
  if (!callLibrary(2451545.0, SE_SUN, SEFLG_SWIEPH, sun, error)) return "";
  double start = 0, end = 0;
  int denum = 0;
  swe_get_current_file_data(0, &start, &end, &denum);
  char version[AS_MAXCH] = "";
  swe_version(version);
  double seconds = 0;
  if (!deltaTAt(2451545.0, &seconds, error)) return "";  // sets the tidal acceleration
  char text[160];
  std::snprintf(text, sizeof text, "Swiss Ephemeris %s, DE%d, tidal acceleration %.2f", version,
                denum, swe_get_tid_acc());
  return text;
}

}  // namespace saku::builder
