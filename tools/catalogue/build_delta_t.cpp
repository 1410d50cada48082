// build_delta_t: writes data/deltat.tab, the table of today's Delta T that saku reads for
// --delta-t modern, from the Swiss Ephemeris (swe_deltat_ex with its DE431 files), and
// checks the table's linear interpolation against the library between every two rows.
//
// Copyright the SAKU authors. This program links the Swiss Ephemeris, which is licensed under
// the GNU Affero General Public License (or Astrodienst's own licence); it is therefore free
// software under the GNU Affero General Public License, version 3 or (at your option) any
// later version. See README.md in this folder.
//
// Usage: build_delta_t [--out FILE] [--ephe DIR] [--check FILE]
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "catalogue/delta_t_table.h"
#include "ephemeris.h"

using namespace saku;
using namespace saku::builder;

namespace {

// The rows: every 5 years over the long-term model, every quarter year where the observed
// values wiggle (1600-2100). The steps keep the interpolation well inside its tolerances
// (the validation below prints the worst error of each span).
struct Span {
  double first, last, step;  // UT years
};
constexpr Span kSpans[] = {{-3005.0, 1600.0, 5.0}, {1600.0, 2100.0, 0.25}, {2100.0, 4005.0, 5.0}};

// The tolerances: 0.05 s in the era of telescopic observations and the near future, 0.5 s or
// 1e-5 of Delta T (whichever is larger) over the rest of the catalogue's years.
constexpr double kFineFirst = 1620.0, kFineLast = 2100.0, kFineTolerance = 0.05;
constexpr double kCoarseTolerance = 0.5, kCoarseRelative = 1e-5;
constexpr double kCheckedFirst = -3000.0, kCheckedLast = 4000.0;
constexpr int kSamplesPerInterval = 16;

struct Options {
  std::string out = "data/deltat.tab";
  std::string epheDir = "/usr/share/libswe/ephe";
  std::string check;  // validate this file only
};

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "build_delta_t: %s\n", message.c_str());
  std::exit(1);
}

Options parseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) fail("option " + a + " needs a value");
      return argv[++i];
    };
    if (a == "--out") o.out = value();
    else if (a == "--ephe") o.epheDir = value();
    else if (a == "--check") o.check = value();
    else {
      std::fprintf(stderr,
                   "usage: build_delta_t [--out FILE] [--ephe DIR] [--check FILE]\n"
                   "  --out FILE    the table to write (default: data/deltat.tab)\n"
                   "  --ephe DIR    Swiss Ephemeris files (default: /usr/share/libswe/ephe)\n"
                   "  --check FILE  only validate FILE against the library\n");
      std::exit(a == "--help" ? 0 : 2);
    }
  }
  return o;
}

double julianDayOfYear(double year) { return 2451545.0 + (year - 2000.0) * 365.25; }

double libraryDeltaT(double year) {
  double seconds = 0;
  std::string error;
  if (!deltaTAt(julianDayOfYear(year), &seconds, &error)) fail(error);
  return seconds;
}

std::vector<double> rowYears() {
  std::vector<double> years;
  for (const Span& s : kSpans) {
    const long count = std::lround((s.last - s.first) / s.step);
    for (long k = years.empty() ? 0 : 1; k <= count; ++k) years.push_back(s.first + k * s.step);
  }
  return years;
}

void writeTable(const std::string& path, const std::string& description) {
  const std::string temp = path + ".tmp" + std::to_string(getpid());
  {
    std::ofstream out(temp, std::ios::binary);
    if (!out) fail("cannot write " + temp);
    out << "# saku Delta T table: swe_deltat_ex(JD(UT), SEFLG_SWIEPH) of " << description
        << " (Stephenson, Morrison & Hohenkerk 2016, the IERS values and their extrapolation);"
           " made by tools/catalogue/build_delta_t, do not edit\r\n"
           "# rows: YEAR SECONDS; YEAR = 2000 + (JD(UT) - 2451545.0) / 365.25, SECONDS = TT - UT;"
           " linear between rows; every 5 years, every 0.25 year from 1600 to 2100\r\n";
    char row[64];
    for (double y : rowYears()) {
      std::snprintf(row, sizeof row, "%.2f %.3f\r\n", y, libraryDeltaT(y));
      out << row;
    }
    if (!out.flush()) fail("cannot write " + temp);
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    fail("cannot rename " + temp + " to " + path);
  }
}

// Compares the table, read and interpolated as saku does, with the library at every row and
// at kSamplesPerInterval instants inside every interval; prints the worst error of each span
// with its tolerance. false when a tolerance is exceeded.
bool validateTable(const std::string& path) {
  DeltaTTable table;
  std::string message;
  if (!readDeltaTTable(path, table, message)) fail(message);
  struct Worst {
    const char* name;
    double error = 0, year = 0, ratio = 0;  // ratio: error / tolerance
    long samples = 0;
  } fine{"1620..2100"}, coarse{"-3000..1620, 2100..4000"};
  auto sample = [&](double year) {
    if (year < kCheckedFirst || year > kCheckedLast) return;
    const double truth = libraryDeltaT(year);
    const double error = std::fabs(tableDeltaT(table, year) - truth);
    const bool inFine = year >= kFineFirst && year <= kFineLast;
    const double tolerance =
        inFine ? kFineTolerance : std::max(kCoarseTolerance, kCoarseRelative * std::fabs(truth));
    Worst& w = inFine ? fine : coarse;
    ++w.samples;
    if (error / tolerance > w.ratio) w = Worst{w.name, error, year, error / tolerance, w.samples};
  };
  for (size_t i = 0; i + 1 < table.years.size(); ++i) {
    const double a = table.years[i], b = table.years[i + 1];
    for (int k = 0; k < kSamplesPerInterval; ++k) sample(a + (b - a) * k / kSamplesPerInterval);
  }
  sample(table.years.back());
  bool ok = true;
  for (const Worst& w : {fine, coarse}) {
    std::printf("build_delta_t: %-24s %6ld instants, worst %.4f s at %.3f (%.0f%% of its tolerance)\n",
                w.name, w.samples, w.error, w.year, 100.0 * w.ratio);
    if (w.ratio > 1.0) ok = false;
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const Options opt = parseOptions(argc, argv);
  const std::string missing = missingEphemerisFiles(opt.epheDir, -3005, 4005);
  if (!missing.empty()) fail("ephemeris files missing: " + missing);
  useEphemerisDirectory(opt.epheDir);
  std::string error;
  const std::string description = ephemerisDescription(&error);
  if (description.empty()) fail(error);
  if (opt.check.empty()) {
    writeTable(opt.out, description);
    std::printf("build_delta_t: %s written (%zu rows, %s)\n", opt.out.c_str(), rowYears().size(),
                description.c_str());
  }
  const std::string path = opt.check.empty() ? opt.out : opt.check;
  if (!validateTable(path)) fail(path + ": the interpolation exceeds its tolerance");
  return 0;
}
