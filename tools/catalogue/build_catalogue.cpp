// build_catalogue: writes the 35 element files ecbc28.PRN ... ecad40.PRN of every solar eclipse
// from -3000 to 4000, computed from the Swiss Ephemeris (DE431-based files).
//
// Copyright the SAKU authors. This program links the Swiss Ephemeris, which is licensed under
// the GNU Affero General Public License (or Astrodienst's own licence); it is therefore free
// software under the GNU Affero General Public License, version 3 or (at your option) any
// later version. It is a separate program: saku itself neither links nor needs it, only the
// files it writes. See README.md in this folder.
//
// Usage: build_catalogue [--out DIR] [--ephe DIR] [--only NAME]... [--years FIRST LAST]
//                        [--threads N] [--quiet]
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/calendar.h"
#include "eclipse_builder.h"
#include "element_file.h"
#include "ephemeris.h"
#include "saros.h"
#include "usable_cores.h"

using namespace saku;
using namespace saku::builder;

namespace {

// After parseOptions the span list is filled, sorted by first year and free of repeats, so main
// can take its front and back as the limits of the run. The pointers are borrowed from the span
// table, not owned.
struct Options {
  std::string outDir = "data";
  std::string epheDir = "/usr/share/libswe/ephe";
  std::vector<const ElementFileSpan*> spans;  // empty: all
  unsigned threads = 0;                       // 0: every CPU the process may use
  bool quiet = false;
};

// std::exit does not unwind the callers' locals, so running threads would not be joined. In main
// the calls come either before the workers start or after they are joined; the workers report
// through failed and firstError instead.
[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "build_catalogue: %s\n", message.c_str());
  std::exit(1);
}

void usage() {
  std::fprintf(stderr,
               "usage: build_catalogue [--out DIR] [--ephe DIR] [--only NAME]... "
               "[--years FIRST LAST] [--threads N] [--quiet]\n"
               "  --out DIR      where the element files go (default: data)\n"
               "  --ephe DIR     Swiss Ephemeris files (default: /usr/share/libswe/ephe)\n"
               "  --only NAME    build only this file, e.g. ecad22.PRN (may be repeated)\n"
               "  --years A B    build only the files that hold some year of A..B\n"
               "                 (astronomical years, -3000..4000)\n"
               "  --threads N    worker threads (default: the CPUs this process may run on)\n"
               "  --quiet        no progress bar\n");
}

// Accepts a string only if strtol consumes it whole: "12x" and "" are refused, and *out then stays
// untouched. The bound of 100000 also turns away the saturated value strtol gives on overflow and
// keeps the cast to int in range.
bool parseInt(const char* text, int* out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < -100000 || v > 100000) return false;
  *out = static_cast<int>(v);
  return true;
}

Options parseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Moves i on to the value, so the loop does not see that word again as an option. The next
    // word is taken as it is, even if it starts with dashes.
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) fail("option " + a + " needs a value");
      return argv[++i];
    };
    if (a == "--out") {
      o.outDir = value();
    } else if (a == "--ephe") {
      o.epheDir = value();
    } else if (a == "--only") {
      const char* name = value();
      const ElementFileSpan* s = spanByName(name);
      if (!s) fail(std::string("no element file is named ") + name +
                   " (the names run ecbc28.PRN ... ecbc00.PRN, ecad02.PRN ... ecad40.PRN)");
      o.spans.push_back(s);
    } else if (a == "--years") {
      int first = 0, last = 0;
      // Two separate statements fix the order of the two calls; as arguments of one function call
      // they could be evaluated in either order and swap the years.
      const char* f = value();
      const char* l = value();
      if (!parseInt(f, &first) || !parseInt(l, &last)) {
        fail(std::string("--years needs two whole years, not ") + f + " " + l);
      }
      if (first > last || first < -3000 || last > 4000) {
        fail("unusable year range " + std::to_string(first) + ".." + std::to_string(last) +
             ": the catalogue covers -3000..4000 and the first year must not be after the last");
      }
      for (const ElementFileSpan& s : elementFileSpans()) {
        // Two ranges overlap when each starts no later than the other ends. A span of 1801..2000
        // would be chosen for --years 2000 2100, and it is then built whole, not cut to the range
        // asked for.
        if (s.lastYear >= first && s.firstYear <= last) o.spans.push_back(&s);
      }
    } else if (a == "--threads") {
      int n = 0;
      // Zero is refused here because 0 in Options stands for the automatic choice.
      if (!parseInt(value(), &n) || n < 1 || n > 1024) fail("--threads needs a number 1..1024");
      o.threads = static_cast<unsigned>(n);
    } else if (a == "--quiet") {
      o.quiet = true;
    } else if (a == "--help" || a == "-h") {
      usage();
      std::exit(0);
    } else {
      usage();
      fail("unknown argument " + a);
    }
  }
  // --only and --years add to the same list, so together they give the union of both; the full set
  // is used only when neither put anything in.
  if (o.spans.empty()) {
    for (const ElementFileSpan& s : elementFileSpans()) o.spans.push_back(&s);
  }
  // The order matters twice: std::unique drops only adjacent repeats, and addLunations needs its
  // spans in ascending time.
  std::sort(o.spans.begin(), o.spans.end(),
            [](const ElementFileSpan* a, const ElementFileSpan* b) {
              return a->firstYear < b->firstYear;
            });
  o.spans.erase(std::unique(o.spans.begin(), o.spans.end()), o.spans.end());
  return o;
}

// Lunations whose new moon can fall in the UT years of the span, with a margin of two on each
// side (the date filter afterwards decides).
void addLunations(const ElementFileSpan& s, std::vector<int>* out) {
  // k counts mean lunations from the new moon at JD 2451550.09766, early in January 2000, which is
  // k = 0. For the single year 2000 the quotients are about -0.19 and 12.20, so floor, ceil and
  // the margins give k = -3..15.
  const double lunation = 29.530588861;
  const double jdFirst = jdFromCalendar(s.firstYear, 1, 1.0);
  const double jdEnd = jdFromCalendar(s.lastYear + 1, 1, 1.0);
  const int kFirst = static_cast<int>(std::floor((jdFirst - 2451550.09766) / lunation)) - 2;
  const int kLast = static_cast<int>(std::ceil((jdEnd - 2451550.09766) / lunation)) + 2;
  for (int k = kFirst; k <= kLast; ++k) {
    // The margins make neighbouring spans share lunations. Taking only a k above the last one
    // keeps the list strictly ascending; a repeat would compute an eclipse twice and trip the time
    // order check in main.
    if (out->empty() || k > out->back()) out->push_back(k);
  }
}

void drawProgress(size_t done, size_t total, double seconds) {
  constexpr int kWidth = 40;
  // An empty job counts as complete, which avoids a division by zero. done must not exceed total,
  // or the count of dots below would go negative; 25 of 100 gives 10 marks and 30 dots.
  const double f = total ? static_cast<double>(done) / total : 1.0;
  const int filled = static_cast<int>(f * kWidth);
  std::string bar(filled, '#');
  bar.append(kWidth - filled, '.');
  std::fprintf(stderr, "\r[%s] %3d%%  %zu/%zu lunations  %.0f s ", bar.c_str(),
               static_cast<int>(f * 100.0), done, total, seconds);
  std::fflush(stderr);
}

// Keeps the largest value seen and its lunation. It starts at 0 and compares strictly, so it
// expects magnitudes without sign, and on a tie the earlier lunation stays.
struct Worst {
  double value = 0.0;
  int lunation = 0;
  void take(double v, int k) {
    if (v > value) {
      value = v;
      lunation = k;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  const Options opt = parseOptions(argc, argv);
  const auto start = std::chrono::steady_clock::now();

  // The TT years reach up to a day beyond the UT years; one year of margin covers it.
  const int firstYear = opt.spans.front()->firstYear - 1;
  const int lastYear = opt.spans.back()->lastYear + 1;
  const std::string missing = missingEphemerisFiles(opt.epheDir, firstYear, lastYear);
  if (!missing.empty()) {
    fail("missing ephemeris file(s) " + missing + " for the years " +
         std::to_string(firstYear) + ".." + std::to_string(lastYear) +
         " (Debian packages swe-basic-data and swe-standard-data, or --ephe DIR)");
  }
  {
    // Creating and removing a scratch file shows an unwritable directory now, before the long
    // computation and not after it.
    const std::string probe = opt.outDir + "/.build_catalogue.probe";
    std::ofstream f(probe, std::ios::binary);
    if (!f) fail("cannot write into the output directory " + opt.outDir);
    f.close();
    std::remove(probe.c_str());
  }

  std::vector<int> lunations;
  for (const ElementFileSpan* s : opt.spans) addLunations(*s, &lunations);

  const size_t n = lunations.size();
  // The arrays share the index of lunations and have their full size before any thread starts, so
  // each worker writes only its own elements and needs no lock. found holds bytes because
  // std::vector<bool> packs neighbours into one word, where such writes would race.
  std::vector<EclipseRecord> records(n);
  std::vector<unsigned char> found(n, 0);
  std::vector<FitResiduals> residuals(n);
  std::atomic<size_t> next{0};
  std::atomic<size_t> done{0};
  std::atomic<bool> failed{false};
  std::mutex errorLock;
  std::string firstError;

  const unsigned threads = opt.threads ? opt.threads : usableCores();
  constexpr size_t kChunk = 32;
  auto worker = [&]() {
    // Done in every worker, before its first lunation: Swiss Ephemeris builds with thread-local
    // storage keep the path and the open files for each thread.
    useEphemerisDirectory(opt.epheDir);
    for (;;) {
      // Each call claims a separate block. With n = 100 the blocks start at 0, 32, 64 and 96, the
      // last is cut to 4 lunations, and a later claim of 128 ends its worker.
      const size_t begin = next.fetch_add(kChunk);
      if (begin >= n || failed.load()) return;
      const size_t end = std::min(n, begin + kChunk);
      for (size_t i = begin; i < end; ++i) {
        std::string error;
        const LunationResult r = buildLunation(lunations[i], &records[i], &residuals[i], &error);
        if (r == LunationResult::kFailed) {
          // The first failure to arrive is kept, not the one of the earliest lunation. Other
          // workers look at failed only between blocks, so they may finish their current one.
          std::lock_guard<std::mutex> lock(errorLock);
          if (firstError.empty()) firstError = error;
          failed = true;
          return;
        }
        found[i] = r == LunationResult::kEclipse;
        done.fetch_add(1);
      }
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);

  const bool showBar = !opt.quiet && isatty(STDERR_FILENO);
  auto elapsed = [&]() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  // A failed lunation is not added to done, which may then never reach n; the loop therefore has
  // to watch failed as well.
  while (done.load() < n && !failed.load()) {
    if (showBar) drawProgress(done.load(), n, elapsed());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // Joining makes the workers' plain writes visible here; records, found, residuals and firstError
  // are read only after it.
  for (std::thread& t : pool) t.join();
  if (showBar) {
    drawProgress(done.load(), n, elapsed());
    std::fprintf(stderr, "\n");
  }
  if (failed) fail(firstError + " (no file written)");

  // Distribute by the UT year of the date; lunations come in time order already.
  std::vector<std::string> texts(opt.spans.size());
  std::vector<int> counts(opt.spans.size(), 0);
  // Lower than any Julian Day, so the first eclipse of a file passes the order check.
  std::vector<double> lastJd(opt.spans.size(), -1e300);
  Worst wx, wy, wd, wmu, wl1, wl2;
  for (size_t i = 0; i < n; ++i) {
    if (!found[i]) continue;
    const EclipseRecord& r = records[i];
    for (size_t s = 0; s < opt.spans.size(); ++s) {
      // Drops what the margins of addLunations let in from outside the chosen years. Residuals are
      // gathered below this test, so the worst figures cover written eclipses only.
      if (r.year < opt.spans[s]->firstYear || r.year > opt.spans[s]->lastYear) continue;
      if (r.julianDay <= lastJd[s]) fail("eclipses out of time order near lunation " +
                                         std::to_string(lunations[i]));
      lastJd[s] = r.julianDay;
      texts[s] += formatEclipse(r);
      ++counts[s];
      const int k = lunations[i];
      wx.take(residuals[i].x, k);
      wy.take(residuals[i].y, k);
      wd.take(residuals[i].d, k);
      wmu.take(residuals[i].mu, k);
      wl1.take(residuals[i].l1, k);
      wl2.take(residuals[i].l2, k);
    }
  }

  int total = 0;
  for (size_t s = 0; s < opt.spans.size(); ++s) {
    const std::string path = opt.outDir + "/" + opt.spans[s]->name;
    // The temporary file lies in the target directory, so the rename stays within one file system
    // and replaces an old file in one step; the process id keeps parallel runs apart. A failure
    // later in the loop leaves the files already renamed in place.
    const std::string temp = path + ".tmp" + std::to_string(getpid());
    {
      std::ofstream f(temp, std::ios::binary | std::ios::trunc);
      f << texts[s];
      // Closing flushes the buffer, so an error such as a full disk may show only now; the state
      // is tested afterwards for that reason.
      f.close();
      if (!f) {
        std::remove(temp.c_str());
        fail("cannot write " + temp);
      }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
      std::remove(temp.c_str());
      fail("cannot rename " + temp + " to " + path);
    }
    // This line and the summary appear with --quiet too, which silences only the bar.
    std::fprintf(stderr, "%s  %5d..%5d  %4d eclipses\n", opt.spans[s]->name.c_str(),
                 opt.spans[s]->firstYear, opt.spans[s]->lastYear, counts[s]);
    total += counts[s];
  }
  std::fprintf(stderr,
               "%d eclipses from %zu lunations in %.1f s on %u threads\n"
               "worst fit residuals (lunation): x %.2e (%d)  y %.2e (%d)  Earth radii;"
               "  d %.2e deg (%d)  mu %.2e deg (%d);  l1 %.2e (%d)  l2 %.2e (%d) Earth radii\n",
               total, n, elapsed(), threads, wx.value, wx.lunation, wy.value, wy.lunation,
               wd.value, wd.lunation, wmu.value, wmu.lunation, wl1.value, wl1.lunation,
               wl2.value, wl2.lunation);
  return 0;
}
