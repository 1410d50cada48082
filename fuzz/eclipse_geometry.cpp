// The geometry on every record the element-file reader accepts: the input is one element
// file (ecad22.PRN), and again one entry made of its bytes anywhere within the fields'
// ranges; each eclipse that readNextEclipse gives from the file's start (the first four) is
// computed as the path map, PLACE and the batch compute it, with the classic Delta T:
// the frame (greatest eclipse and the penumbral and umbral contacts), every curve of the path
// at a step taken from the input (1 to 16 minutes), and the local circumstances at greatest
// eclipse, at the poles and at a site taken from the input.
//
// Checks: every record read lies within the fields' ranges; Delta T and the frame are finite;
// the penumbral contacts span at most a day, so the path map and the exports plot a bounded
// number of instants (as many as the span holds at the step); every curve point found is
// finite, its latitude within +-90 and its longitude within three turns; at each site
// the rows of the local circumstances are finite, their altitudes within +-90, the contacts
// in time order around the maximum, and the animation spans at most a day.
#include <cmath>
#include <cstdio>
#include <string>

#include "besselian/besselian_state.h"
#include "besselian/plotter.h"
#include "catalogue/eclipse_delta_t.h"
#include "catalogue/element_file.h"
#include "common/run_state.h"
#include "eclipse_path/path_curves.h"
#include "fuzz_support.h"
#include "local/local_events.h"
#include "local/site_table.h"

using namespace saku;

namespace {

constexpr double kDayHours = 24.0;

// A point as the solvers give it: the longitude reduced once from the hour angle, which
// with mu0 of 0-360, up to a day of mu1 and a Delta T of up to a day lies within three turns.
bool finitePoint(const GeoPoint& p) {
  return std::isfinite(p.longitude) && std::isfinite(p.latitude) && std::fabs(p.latitude) <= 90.0 &&
         std::fabs(p.longitude) <= 1080.0;
}

void checkSample(const CurveSample& s) {
  if (s.found) FUZZ_CHECK(finitePoint(s.point));
}

void checkEvent(const LocalEvent& e) {
  if (!e.present) return;
  FUZZ_CHECK(std::isfinite(e.t) && std::isfinite(e.magnitude) && std::isfinite(e.P) &&
             std::isfinite(e.Z));
  FUZZ_CHECK(std::isfinite(e.altitude) && std::fabs(e.altitude) <= 90.0 + 1e-9);
}

void checkLocal(BesselianCore& core, const EclipseRecord& record, double eastLongitude,
                double latitude) {
  SiteSelection site;
  setObserver(site, kTypedSite, eastLongitude, latitude);
  LocalContext local{core, site.ground, LocalState{}};
  const LocalEvents ev = computeLocalEvents(local, record.t0, record.t0, record.deltaT);
  for (const LocalEvent* e : {&ev.firstPenumbra, &ev.firstUmbra, &ev.greatest, &ev.lastUmbra,
                              &ev.lastPenumbra, &ev.horizon})
    checkEvent(*e);
  if (ev.firstPenumbra.present && ev.lastPenumbra.present)
    FUZZ_CHECK(ev.firstPenumbra.t <= ev.lastPenumbra.t);
  if (ev.firstPenumbra.present && ev.greatest.present)
    FUZZ_CHECK(ev.firstPenumbra.t <= ev.greatest.t + 1e-6);
  if (ev.lastPenumbra.present && ev.greatest.present)
    FUZZ_CHECK(ev.greatest.t <= ev.lastPenumbra.t + 1e-6);
  if (ev.firstUmbra.present && ev.lastUmbra.present) FUZZ_CHECK(ev.firstUmbra.t <= ev.lastUmbra.t);
  if (ev.visible) {
    FUZZ_CHECK(std::isfinite(ev.animationStart) && std::isfinite(ev.animationEnd));
    FUZZ_CHECK(ev.animationEnd - ev.animationStart <= kDayHours);
  }
  // The selection by magnitude at the site: its maximum from t = 0.
  const SiteMagnitude m = observerMagnitude(site, local, record.deltaT);
  if (m.valid) FUZZ_CHECK(std::isfinite(m.magnitude) && std::fabs(m.altitude) <= 90.0 + 1e-9);
}

// The input's bytes as one entry anywhere within the fields' ranges: two bytes a field, the
// fraction of its range (missing bytes count as 0), written as text.
std::string entryWithinRanges(const uint8_t* data, size_t size) {
  std::string text;
  for (int i = 0; i < 31; ++i) {
    const size_t at = 2 * static_cast<size_t>(i);
    const unsigned hi = at < size ? data[at] : 0u, lo = at + 1 < size ? data[at + 1] : 0u;
    const double f = static_cast<double>(hi * 256u + lo) / 65535.0;
    const ElementFieldRange& r = kElementFieldRanges[i];
    // The unused spares and the Julian Day span far more than any text needs.
    const double low = i == 5 || i == 7 ? -100.0 : r.low, high = i == 5 || i == 7 ? 100.0 : r.high;
    char number[40];
    std::snprintf(number, sizeof number, "%.17g",
                  std::fmin(high, std::fmax(low, low + f * (high - low))));
    text += number;
    text += (i == 9 || i == 20 || i == 30) ? "\r\n" : " ";
  }
  return text;
}

void runGeometry(const std::string& file, size_t size, unsigned char a, unsigned char b);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  // A step and a site from the input's last bytes (a file ends with blanks or a line end as
  // often as not, so its length varies them as well).
  const unsigned char a = size > 0 ? static_cast<unsigned char>(input[size - 1]) : 0;
  const unsigned char b = size > 1 ? static_cast<unsigned char>(input[size - 2]) : 0;
  // The input as an element file, then as one entry placed within the ranges (so that every
  // input reaches the geometry, not only those that read as numbers).
  runGeometry(input, size, a, b);
  runGeometry(entryWithinRanges(data, size), size, a, b);
  return 0;
}

namespace {

void runGeometry(const std::string& file, size_t size, unsigned char a, unsigned char b) {
  // The reader as findFirstEclipse leaves it on the file (its text up to any Ctrl-Z), at the
  // file's start: every entry is read, whatever its year.
  ElementReader reader;
  reader.reportDamageOnStandardError = false;
  reader.fileIndex = elementFileIndex(2000.0);  // ecad22.PRN
  reader.text = file.substr(0, file.find('\x1a'));

  const double stepHours = (1.0 + static_cast<double>((a + size) % 16)) / 60.0;
  const double siteLongitude = static_cast<double>((b * 7 + size) % 361) - 180.0;
  const double siteLatitude = static_cast<double>((a * 3 + size) % 181) - 90.0;

  EclipseRecord record;
  NullPlotter plotter;
  BesselianCore core;
  core.record = &record;
  core.plotter = &plotter;
  const RunSettings classic;
  for (int n = 0; n < 4; ++n) {
    if (readNextEclipse(reader, record) != 1) break;
    FUZZ_CHECK(elementFieldOutOfRange(record) < 0);
    record.deltaT = eclipseDeltaT(record, classic);
    FUZZ_CHECK(std::isfinite(record.deltaT));

    const PathCurves curves = solvePathCurves(core, record, 0.0, stepHours);
    const PathFrame& f = curves.frame;
    FUZZ_CHECK(std::isfinite(f.utHoursAtT0));
    FUZZ_CHECK(std::isfinite(f.greatest.t) && std::isfinite(f.greatest.magnitude));
    FUZZ_CHECK(std::isfinite(f.firstPenumbralContact) && std::isfinite(f.lastPenumbralContact));
    const double span = f.lastPenumbralContact - f.firstPenumbralContact;
    FUZZ_CHECK(span <= kDayHours);
    FUZZ_CHECK(static_cast<double>(curves.instants.size()) <= std::fmax(span, 0.0) / stepHours + 2.0);
    for (const PathInstant& i : curves.instants) {
      FUZZ_CHECK(i.t >= f.firstPenumbralContact && i.t < f.lastPenumbralContact);
      checkSample(i.central);
      for (int s = 0; s < 2; ++s) {
        checkSample(i.umbral[s]);
        checkSample(i.penumbral[s]);
        checkSample(i.riseSet[s]);
        checkSample(i.maxRiseSet[s]);
      }
    }
    if (f.umbralContacts)
      FUZZ_CHECK(std::isfinite(f.firstUmbralContact) && std::isfinite(f.lastUmbralContact));

    checkLocal(core, record, f.greatest.place.longitude, f.greatest.place.latitude);
    checkLocal(core, record, 0.0, 90.0);
    checkLocal(core, record, 0.0, -90.0);
    checkLocal(core, record, siteLongitude, siteLatitude);
  }
}

}  // namespace
