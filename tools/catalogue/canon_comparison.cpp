// Part of the catalogue builder (AGPL-3.0-or-later, see README.md).
#include "canon_comparison.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "catalogue/calendar.h"
#include "eclipse_geometry.h"
#include "element_file.h"

namespace saku::builder {
namespace {

// One row of the canon's CSV. The last two fields are not read but derived by readCanon, and the
// matching rests on jdGreatest.
struct CanonRow {
  int year = 0, month = 0, day = 0;  // TD date of the element epoch
  double t0 = 0;
  double gamma = 0, magnitude = 0;
  int lunation = 0, saros = 0;
  std::string type;
  ElementPolynomials p;
  double jd0 = 0;        // TD Julian Day of t0
  double jdGreatest = 0;  // recomputed from the elements
};

// One call adds at most 511 characters, since vsnprintf cuts the text to the buffer; longer text
// has to be spread over several calls.
void appendf(std::string* s, const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  s->append(buf);
}

// Maps the canon's letters to the codes in our records, with 0 for an unknown or empty type. Only
// a second character + or - marks a non-central eclipse: "A+" gives 6 and "T-" gives 5, while "Am"
// stays 3. H keeps 4 whatever follows.
int codeOfCanonType(const std::string& t) {
  if (t.empty()) return 0;
  if (t[0] == 'P') return 1;
  if (t[0] == 'H') return 4;
  const bool nonCentral = t.size() > 1 && (t[1] == '+' || t[1] == '-');
  if (t[0] == 'T') return nonCentral ? 5 : 2;
  if (t[0] == 'A') return nonCentral ? 6 : 3;
  return 0;
}

// Appends to rows, and returns false with a message when the file does not open or a needed column
// is absent.
bool readCanon(const std::string& path, std::vector<CanonRow>* rows, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot open " + path;
    return false;
  }
  std::string line;
  std::getline(in, line);
  // Columns are found by their header name, so their order is free and further columns do no harm.
  // Cells are split at every comma without regard to quotes.
  std::map<std::string, int> col;
  {
    std::stringstream ss(line);
    std::string name;
    for (int i = 0; std::getline(ss, name, ','); ++i) {
      // In a file with CRLF line ends the last header cell carries the carriage return and would
      // not match its name.
      if (!name.empty() && name.back() == '\r') name.pop_back();
      col[name] = i;
    }
  }
  const char* needed[] = {"td_year", "td_month", "td_day", "t0", "gamma", "magnitude",
                          "lunation", "saros", "nasa_type", "td_h", "td_m", "td_s", "x0", "y0", "d0", "mu0", "l10",
                          "l20", "tanf1", "tanf2"};
  for (const char* n : needed) {
    if (!col.count(n)) {
      *error = path + ": no column " + n;
      return false;
    }
  }
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string cell;
    while (std::getline(ss, cell, ',')) f.push_back(cell);
    auto num = [&](const std::string& n) {
      const size_t i = static_cast<size_t>(col[n]);
      // A cell beyond the end of the row, or one that does not start with a number, reads as 0
      // without an error.
      return i < f.size() ? std::strtod(f[i].c_str(), nullptr) : 0.0;
    };
    CanonRow r;
    r.year = static_cast<int>(num("td_year"));
    r.month = static_cast<int>(num("td_month"));
    r.day = static_cast<int>(num("td_day"));
    r.t0 = num("t0");
    r.gamma = num("gamma");
    r.magnitude = num("magnitude");
    r.lunation = static_cast<int>(num("lunation"));
    r.saros = static_cast<int>(num("saros"));
    r.type = f[static_cast<size_t>(col["nasa_type"])];
    for (int k = 0; k < 4; ++k) {
      const std::string s = std::to_string(k);
      r.p.x[k] = num("x" + s);
      r.p.y[k] = num("y" + s);
      r.p.d[k] = num("d" + s);
      r.p.mu[k] = num("mu" + s);
      r.p.l1[k] = num("l1" + s);
      r.p.l2[k] = num("l2" + s);
    }
    r.p.tanF1 = num("tanf1");
    r.p.tanF2 = num("tanf2");
    // t0 is in hours and enters as a fraction of the day: t0 = 18 on day 5 gives day 5.75.
    r.jd0 = jdFromCalendar(r.year, r.month, r.day + r.t0 / 24.0);
    // The canon keeps the date of greatest eclipse and writes hour 24 as t0 = 0.
    const double greatestHour = num("td_h") + num("td_m") / 60.0 + num("td_s") / 3600.0;
    // Greatest eclipse at 23:50 with t0 = 0 differs by 23.83 hours, so the epoch belongs to the
    // following midnight. At 18:03 with t0 = 18 the difference is 0.05 and the date stands.
    if (greatestHour - r.t0 > 12.0) r.jd0 += 1.0;
    // The polynomials give the hours from t0 to greatest eclipse; the clock columns serve only the
    // day test above.
    r.jdGreatest = r.jd0 + greatestEclipseHours(r.p) / 24.0;
    rows->push_back(r);
  }
  return true;
}

// Horner's scheme, from the highest power down. n is the number of coefficients, not the degree:
// {1, 2, 3} with n = 3 and t = 2 goes 3, 8, 17.
double poly(const double* c, int n, double t) {
  double v = 0.0;
  for (int k = n - 1; k >= 0; --k) v = v * t + c[k];
  return v;
}

// Adds one matched eclipse to a span's figures. dt keeps its sign and is held as a range, while
// the others are kept as maxima and must come in as absolute values; el is ordered x, y, d, mu,
// l1, l2.
void widen(EraFigures* e, double dt, double dg, double dm, const double el[6]) {
  // The first eclipse sets both ends of the range, so that a starting value does not count as a
  // measured difference.
  if (e->count == 0) {
    e->dtMin = e->dtMax = dt;
  } else {
    e->dtMin = std::min(e->dtMin, dt);
    e->dtMax = std::max(e->dtMax, dt);
  }
  ++e->count;
  e->gamma = std::max(e->gamma, dg);
  e->magnitude = std::max(e->magnitude, dm);
  e->x = std::max(e->x, el[0]);
  e->y = std::max(e->y, el[1]);
  e->d = std::max(e->d, el[2]);
  e->mu = std::max(e->mu, el[3]);
  e->l1 = std::max(e->l1, el[4]);
  e->l2 = std::max(e->l2, el[5]);
}

// The field widths have to agree with the heading line that compareWithCanon writes above these
// rows.
void appendEra(std::string* s, const char* label, const EraFigures& e) {
  appendf(s, "  %-12s %5d  %+8.2f %+8.2f  %.5f %.5f  %.6f %.6f %.6f %.6f %.6f %.6f\n", label,
          e.count, e.dtMin, e.dtMax, e.gamma, e.magnitude, e.x, e.y, e.d, e.mu, e.l1, e.l2);
}

}  // namespace

// The return value tells only whether the input could be read. A comparison that ran but missed a
// tolerance still returns true, and the verdict stands in out->withinTolerances and at the end of
// the report.
bool compareWithCanon(const std::string& canonCsv, const std::string& dataDir,
                      const CanonTolerances& tol, CanonComparison* out, std::string* error) {
  *out = CanonComparison{};
  std::vector<CanonRow> canon;
  if (!readCanon(canonCsv, &canon, error)) return false;
  std::vector<EclipseRecord> ours;
  // All element files must be readable, even those outside the canon's years.
  for (const ElementFileSpan& s : elementFileSpans()) {
    std::vector<EclipseRecord> part;
    if (!readElementFile(dataDir + "/" + s.name, &part, error)) return false;
    ours.insert(ours.end(), part.begin(), part.end());
  }
  // The binary search below needs one ascending list across the files.
  std::sort(ours.begin(), ours.end(), [](const EclipseRecord& a, const EclipseRecord& b) {
    return a.julianDay < b.julianDay;
  });

  out->canonCount = static_cast<int>(canon.size());
  // Marks which of ours a canon row has claimed. Each can be claimed once, and what remains
  // unmarked is examined for extras at the end.
  std::vector<char> used(ours.size(), 0);
  // y runs from -1999 to 2501 and makes ten spans of 500 years. The years are astronomical, with a
  // year 0, so -499..0 is a full span too.
  for (int y = -1999; y <= 2501; y += 500) {
    EraFigures e;
    e.firstYear = y == -1999 ? -1999 : y;
    e.lastYear = y == -1999 ? -1500 : y + 499;
    out->eras.push_back(e);
  }
  out->eras.front().firstYear = -1999;
  // Spans -1999..-1500, -1499..-1000, ..., 2501..3000.
  for (size_t i = 1; i < out->eras.size(); ++i) {
    out->eras[i].firstYear = out->eras[i - 1].lastYear + 1;
    out->eras[i].lastYear = out->eras[i].firstYear + 499;
  }
  out->modern.firstYear = 1600;
  out->modern.lastYear = 2400;
  out->present.firstYear = 1900;
  out->present.lastYear = 2100;
  out->all.firstYear = -1999;
  out->all.lastYear = 3000;

  for (const CanonRow& c : canon) {
    // The search returns the first of ours not before the canon's instant, so the nearest one is
    // either that or its predecessor. Solar eclipses lie about a month or more apart, so at most
    // one can be within half a day.
    auto it = std::lower_bound(ours.begin(), ours.end(), c.jdGreatest,
                               [](const EclipseRecord& r, double jd) { return r.julianDay < jd; });
    long best = -1;
    for (auto j : {it - 1, it}) {
      if (j < ours.begin() || j >= ours.end()) continue;
      if (std::fabs(j->julianDay - c.jdGreatest) < 0.5) best = j - ours.begin();
    }
    char id[96];
    std::snprintf(id, sizeof id, "%5d-%02d-%02d TD lunation %6d saros %3d %-3s", c.year, c.month,
                  c.day, c.lunation, c.saros, c.type.c_str());
    // A row without a partner, or whose partner is taken, is listed and left out of all the
    // difference figures.
    if (best < 0 || used[best]) {
      out->unmatched.push_back(id);
      continue;
    }
    used[best] = 1;
    ++out->matched;
    const EclipseRecord& r = ours[best];
    if (static_cast<int>(r.saros) == c.saros) ++out->sarosEqual;
    // In our records spare2 is compared as the lunation number and spare1, further down, as gamma.
    if (static_cast<int>(r.spare2) == c.lunation) ++out->lunationEqual;
    const int canonCode = codeOfCanonType(c.type);
    if (static_cast<int>(r.type) == canonCode) {
      ++out->typeEqual;
    } else {
      char line[256];
      std::snprintf(line, sizeof line,
                    "%s (%d) gamma %+.4f mag %.4f | ours %d gamma %+.5f mag %.5f", id, canonCode,
                    c.gamma, c.magnitude, static_cast<int>(r.type), r.spare1, r.magnitude);
      out->typeMismatches.push_back(line);
    }

    // Our elements at the canon's epoch; our own epoch is the whole TD hour nearest greatest.
    const double ourJd0 = 0.5 + std::round((r.julianDay - 0.5) * 24.0) / 24.0;
    // Hours from our epoch to the canon's. With our polynomials evaluated at t both sides refer to
    // the same instant, and on the canon's side only the constant terms are needed.
    const double t = (c.jd0 - ourJd0) * 24.0;
    // Angles near the full circle must not count as far apart: 359.9999 against 0.0001 gives
    // 359.9998, which folds to -0.0002. fmod keeps the sign, so both directions are handled.
    double dmu = std::fmod(poly(r.mu, 2, t) - c.p.mu[0], 360.0);
    if (dmu > 180.0) dmu -= 360.0;
    if (dmu < -180.0) dmu += 360.0;
    const double el[6] = {std::fabs(poly(r.x, 4, t) - c.p.x[0]),
                          std::fabs(poly(r.y, 4, t) - c.p.y[0]),
                          std::fabs(poly(r.d, 3, t) - c.p.d[0]),
                          std::fabs(dmu),
                          std::fabs(poly(r.l1, 3, t) - c.p.l1[0]),
                          std::fabs(poly(r.l2, 3, t) - c.p.l2[0])};
    // Signed seconds, positive when our greatest eclipse is the later one.
    const double dt = (r.julianDay - c.jdGreatest) * 86400.0;
    const double dg = std::fabs(r.spare1 - c.gamma);
    const double dm = std::fabs(r.magnitude - c.magnitude);
    widen(&out->all, dt, dg, dm, el);
    for (EraFigures& e : out->eras) {
      if (c.year >= e.firstYear && c.year <= e.lastYear) widen(&e, dt, dg, dm, el);
    }
    // These limits repeat the years set on modern and present above, so the two places must change
    // together. An eclipse of 1950 enters both, as well as its own span and the total.
    if (c.year >= 1600 && c.year <= 2400) widen(&out->modern, dt, dg, dm, el);
    if (c.year >= 1900 && c.year <= 2100) widen(&out->present, dt, dg, dm, el);
  }

  // Ours in the canon's years that no canon eclipse claimed.
  const double jdFirst = jdFromCalendar(-1999, 1, 1.0), jdEnd = jdFromCalendar(3001, 1, 1.0);
  // Has to follow the matching loop, because it uses both the finished claims and each span's
  // final worst magnitude difference.
  for (size_t i = 0; i < ours.size(); ++i) {
    if (used[i] || ours[i].julianDay < jdFirst || ours[i].julianDay >= jdEnd) continue;
    double eraMagnitude = 0.0;
    const CalendarDate td = calendarFromJd(ours[i].julianDay);
    for (const EraFigures& e : out->eras) {
      if (td.year >= e.firstYear && td.year <= e.lastYear) eraMagnitude = e.magnitude;
    }
    // A partial eclipse smaller than the span's worst magnitude difference may fall on either side
    // of the limit between eclipse and none. With a worst difference of 0.0012, one of 0.0008 is
    // tolerated and one of 0.0020 counts against the result.
    const bool undecided = static_cast<int>(ours[i].type) == kTypePartial &&
                           ours[i].magnitude < eraMagnitude;
    if (undecided) ++out->gappedExtras;
    char line[200];
    std::snprintf(line, sizeof line,
                  "%5.0f-%02.0f-%02.0f UT lunation %6.0f type %.0f gamma %+.5f mag %.5f%s",
                  ours[i].year, ours[i].month, ours[i].day, ours[i].spare2, ours[i].type,
                  ours[i].spare1, ours[i].magnitude,
                  undecided ? " (grazing, below the span's magnitude difference)" : "");
    out->extras.push_back(line);
  }

  std::string& s = out->report;
  // Used for the printed percentage only, with 0 when nothing matched, to avoid dividing by zero.
  const double typeShare = out->matched ? static_cast<double>(out->typeEqual) / out->matched : 0;
  appendf(&s, "Element files in %s against %s\n", dataDir.c_str(), canonCsv.c_str());
  appendf(&s, "matched %d of %d canon eclipses (tolerance: all); %zu canon eclipses unmatched;"
              " %zu of ours in -1999..3000 without a canon eclipse, %d of them grazing partial"
              " eclipses below the magnitude difference of their span (tolerance: no other)\n",
          out->matched, out->canonCount, out->unmatched.size(), out->extras.size(),
          out->gappedExtras);
  for (const std::string& u : out->unmatched) appendf(&s, "  unmatched canon %s\n", u.c_str());
  for (const std::string& x : out->extras) appendf(&s, "  extra %s\n", x.c_str());
  appendf(&s, "Saros equal %d of %d (tolerance: all); lunation equal %d of %d\n",
          out->sarosEqual, out->matched, out->lunationEqual, out->matched);
  appendf(&s, "type equal %d of %d = %.3f %% (tolerance: >= %.1f %%); mismatches:\n",
          out->typeEqual, out->matched, 100.0 * typeShare, 100.0 * tol.typeAgreement);
  for (const std::string& m : out->typeMismatches) appendf(&s, "  %s\n", m.c_str());
  appendf(&s, "greatest eclipse TD, ours - canon (canon recomputed from its elements), seconds;"
              " worst |difference| of gamma and magnitude; worst |difference| of x, y (Earth"
              " radii), d, mu (degrees), l1, l2 (Earth radii) at the canon's t0:\n");
  appendf(&s, "  %-12s %5s  %8s %8s  %7s %7s  %8s %8s %8s %8s %8s %8s\n", "TD years", "count",
          "dt min", "dt max", "gamma", "mag", "x", "y", "d", "mu", "l1", "l2");
  for (const EraFigures& e : out->eras) {
    char label[32];
    std::snprintf(label, sizeof label, "%d..%d", e.firstYear, e.lastYear);
    appendEra(&s, label, e);
  }
  appendEra(&s, "1900..2100", out->present);
  appendEra(&s, "1600..2400", out->modern);
  appendEra(&s, "all", out->all);
  // The larger distance from zero at either end: a range of -2.0..+1.5 s gives 2.0 s.
  auto worstDt = [](const EraFigures& e) { return std::max(std::fabs(e.dtMin), std::fabs(e.dtMax)); };
  const double dtAll = worstDt(out->all), dtModern = worstDt(out->modern);
  const double dtPresent = worstDt(out->present);
  appendf(&s, "worst |greatest eclipse| difference: 1900..2100 %.3f s (tolerance %.1f s);"
              " 1600..2400 %.3f s (tolerance %.1f s); all years %.1f s (tolerance %.0f s)\n",
          dtPresent, tol.greatestSecondsPresent, dtModern, tol.greatestSecondsModern, dtAll,
          tol.greatestSecondsAll);
  appendf(&s, "worst 1600..2400: gamma %.5f (tolerance %.4f), magnitude %.5f (tolerance %.4f)\n",
          out->modern.gamma, tol.gammaModern, out->modern.magnitude, tol.magnitudeModern);
  // Every canon eclipse needs a partner with the same Saros number, and each extra must be a
  // grazing one. Gamma and magnitude are judged over 1600..2400 only; the lunation count and the
  // differences of the single elements are reported but do not affect the verdict.
  out->withinTolerances =
      out->matched == out->canonCount && out->unmatched.empty() &&
      static_cast<int>(out->extras.size()) == out->gappedExtras &&
      out->sarosEqual == out->matched && out->typeEqual >= tol.typeAgreement * out->matched &&
      dtPresent <= tol.greatestSecondsPresent && dtModern <= tol.greatestSecondsModern &&
      dtAll <= tol.greatestSecondsAll && out->modern.gamma <= tol.gammaModern &&
      out->modern.magnitude <= tol.magnitudeModern;
  appendf(&s, "%s\n", out->withinTolerances ? "all figures within tolerance"
                                             : "SOME FIGURES OUT OF TOLERANCE");
  return true;
}

}  // namespace saku::builder
