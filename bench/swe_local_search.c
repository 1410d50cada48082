/* The Swiss Ephemeris' answer to "which eclipses reach magnitude M at this site", for timing
 * against `saku eclipses --site LON,LAT --min-magnitude M --visible`.
 *
 * usage: swe_local_search LON LAT M FROM-YEAR TO-YEAR [--list] [--max-visible]
 *
 * The rule both sides apply: an eclipse counts when some phase is seen at the site (the
 * Swiss Ephemeris' local search returns only such eclipses; saku's --visible keeps those
 * with a contact, or the maximum, above -0.8 degrees of solar altitude) and the Moon covers
 * at least the fraction M of the Sun's diameter at the site's maximum (attr[0] here, the
 * magnitude at the local maximum there), between 1 January of FROM-YEAR and the end of
 * TO-YEAR (UT; Julian calendar before 1582 October 15).
 *
 * With --max-visible only the eclipses whose maximum is seen count (the Sun above the horizon
 * at the instant of maximum, by the Swiss Ephemeris' rule); attr[0] is then the magnitude at
 * the true maximum on both sides (for a maximum below the horizon the Swiss Ephemeris gives
 * it at sunrise or sunset instead).
 *
 * Prints the count and the seconds taken by the search loop; with --list also the UT date
 * of each eclipse counted, one per line (YYYY-MM-DD, astronomical years).
 * Built only where libswe-dev is installed; reads the ephemeris from /usr/share/libswe/ephe
 * (or SE_EPHE_PATH). Linked with the Swiss Ephemeris, this program is AGPL-3.0-or-later as
 * the catalogue builder is. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <swephexp.h>

static double julianDayOfYear(int year) {
  /* 1 January 0h UT; the Julian calendar before the reform. */
  return swe_julday(year, 1, 1, 0.0, year < 1583 ? SE_JUL_CAL : SE_GREG_CAL);
}

int main(int argc, char** argv) {
  if (argc < 6) {
    fprintf(stderr, "usage: %s LON LAT M FROM-YEAR TO-YEAR [--list]\n", argv[0]);
    return 2;
  }
  double geopos[3] = {atof(argv[1]), atof(argv[2]), 0.0};
  const double least = atof(argv[3]);
  const double start = julianDayOfYear(atoi(argv[4]));
  const double end = julianDayOfYear(atoi(argv[5]) + 1);
  int list = 0, maxVisible = 0;
  for (int i = 6; i < argc; ++i) {
    if (strcmp(argv[i], "--list") == 0) list = 1;
    else if (strcmp(argv[i], "--max-visible") == 0) maxVisible = 1;
  }
  const char* path = getenv("SE_EPHE_PATH");
  swe_set_ephe_path((char*)(path ? path : "/usr/share/libswe/ephe"));

  struct timespec t0, t1;
  clock_gettime(CLOCK_MONOTONIC, &t0);
  int found = 0;
  double t = start;
  char err[AS_MAXCH];
  for (;;) {
    double tret[10], attr[20];
    const int flags = swe_sol_eclipse_when_loc(t, SEFLG_SWIEPH, geopos, tret, attr, 0, err);
    if (flags < 0) {
      fprintf(stderr, "swe_sol_eclipse_when_loc: %s\n", err);
      break;
    }
    if (tret[0] >= end) break;
    if (attr[0] >= least && (!maxVisible || (flags & SE_ECL_MAX_VISIBLE))) {
      ++found;
      if (list) {
        int y, m, d;
        double h;
        swe_revjul(tret[0], tret[0] < 2299160.5 ? SE_JUL_CAL : SE_GREG_CAL, &y, &m, &d, &h);
        printf("%s%04d-%02d-%02d\n", y < 0 ? "-" : "", abs(y), m, d);
      }
    }
    t = tret[0] + 1.0; /* past this eclipse; the next is at least a month on */
  }
  clock_gettime(CLOCK_MONOTONIC, &t1);
  const double seconds = (double)(t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) * 1e-9;
  fprintf(list ? stderr : stdout, "found %d in %.3f s\n", found, seconds);
  swe_close();
  return 0;
}
