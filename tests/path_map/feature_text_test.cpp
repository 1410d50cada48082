// The numbers and instants of the exchange files are written without printf: they must be the
// very text printf writes, numbers at every precision the files use (to even where the value
// lies half way), instants in every year form and across midnight.
#include "eclipse_path/feature_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "catalogue/calendar.h"

namespace saku {
namespace {

std::string printed(double v, int decimals) {
  char text[512];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

std::string fixed(double v, int decimals) {
  std::string out = "x";  // appended to, never replaced
  appendFixed(out, v, decimals);
  return out.substr(1);
}

// The same through a TextTail, after a comma, many in a row (up to 8 decimals): "" where the
// two ways differ.
std::string fixedInTail(double v, int decimals) {
  std::string out = "x";
  {
    TextTail tail(out);
    for (int i = 0; i < 100; ++i) appendFixed(tail, ",", v, decimals);
  }
  const std::string one = fixed(v, decimals);
  std::string want = "x";
  for (int i = 0; i < 100; ++i) want += "," + one;
  return out == want ? one : "";
}

// The values: halves of the last decimal that are exact binary fractions (k / 2^m), their
// neighbours a bit either side, values of every size, the edges of the fast path, and
// anything printf writes specially.
std::vector<double> values(int decimals) {
  std::vector<double> v = {0.0,  -0.0,   1e-300, -1e-300, 4e-324, 0.5,   -0.5,   0.125,
                           0.375, 2.5,   -2.5,   1e15,    -1e15,  1e16,  9.5e14, 1e300,
                           -1e300, 180.0, -180.0, 179.9999995, 89.9999995,
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  const double scale = std::pow(10.0, decimals);
  for (double edge : {1e15 / scale, 0.25 / scale, 0.5 / scale}) {
    for (double e : {edge, -edge}) {
      v.push_back(e);
      v.push_back(std::nextafter(e, 0.0));
      v.push_back(std::nextafter(e, 2.0 * e));
    }
  }
  std::mt19937_64 random(20240408);
  for (int i = 0; i < 200000; ++i) {
    // k / 2^m: exactly half way at this precision whenever k * 10^d / 2^m ends in .5.
    const double half = static_cast<double>(static_cast<long long>(random() % 4000001) - 2000000) /
                        std::ldexp(1.0, static_cast<int>(random() % 12));
    v.push_back(half);
    v.push_back(std::nextafter(half, 1e300));
    v.push_back(std::nextafter(half, -1e300));
    // Degrees, kilometres and seconds as the files hold them, and any size at all.
    v.push_back(std::ldexp(static_cast<double>(random() >> 11), -53) * 720.0 - 360.0);
    v.push_back(std::ldexp(static_cast<double>(random() >> 11), -53) *
                std::pow(10.0, static_cast<double>(random() % 40) - 20.0) *
                (random() % 2 ? 1.0 : -1.0));
  }
  return v;
}

TEST(FeatureText, NumbersAreWhatPrintfWrites) {
  for (const int decimals : {0, 1, 2, 4, 5, 6, 8, 10}) {
    int differing = 0, compared = 0;
    std::string firstDiffering;
    for (const double v : values(decimals)) {
      ++compared;
      const std::string want = printed(v, decimals),
                        got = decimals <= 8 && compared % 16 == 0 ? fixedInTail(v, decimals)
                                                                  : fixed(v, decimals);
      if (want == got) continue;
      if (differing++ == 0) firstDiffering = want + " written " + got;
    }
    EXPECT_EQ(differing, 0) << decimals << " decimals: " << differing << " of " << compared
                            << " differ, first " << firstDiffering;
    std::printf("%d decimals: %d values as printf writes them, %d differ\n", decimals, compared,
                differing);
  }
}

// The instant text as printf made it (the format of the files, written out plainly).
std::string printedInstant(double jdUt) {
  const double midnight = std::floor(jdUt - 0.5) + 0.5;
  long long tenths = std::llround((jdUt - midnight) * 864000.0);
  double day = midnight;
  if (tenths >= 864000) {
    tenths -= 864000;
    day += 1.0;
  }
  const CalendarDate d = gregorianCalendarFromJd(day + 0.25);
  char text[96];
  if (d.year >= 0 && d.year <= 9999)
    std::snprintf(text, sizeof text, "%04d", d.year);
  else
    std::snprintf(text, sizeof text, "%c%06d", d.year < 0 ? '-' : '+', std::abs(d.year));
  std::string out = text;
  std::snprintf(text, sizeof text, "-%02d-%02dT%02lld:%02lld:%02lld.%lldZ", d.month, d.day,
                tenths / 36000, tenths / 600 % 60, tenths / 10 % 60, tenths % 10);
  return out + text;
}

TEST(FeatureText, InstantsAreWhatPrintfWrites) {
  struct Span {
    const char* what;
    double firstJd, lastJd;
  };
  const Span spans[] = {
      {"years -999999 to -10000", -363000000.0, -1930000.0},
      {"years -9999 to -1", -1930000.0, 1721058.0},
      {"years 0 to 9999", 1721058.0, 5373484.0},
      {"years 10000 to 999999", 5373484.0, 367000000.0},
  };
  std::mt19937_64 random(1742);
  for (const Span& s : spans) {
    int differing = 0;
    std::string firstDiffering;
    for (int i = 0; i < 100000; ++i) {
      const double u = std::ldexp(static_cast<double>(random() >> 11), -53);
      double jd = s.firstJd + u * (s.lastJd - s.firstJd);
      // Every fourth one a twentieth of a second from a midnight, where the tenths round on
      // to the next day.
      if (i % 4 == 0) jd = std::floor(jd - 0.5) + 0.5 - (random() % 2 ? 1.0 : -1.0) / 1728000.0;
      const std::string want = printedInstant(jd), got = isoInstant(jd);
      if (want != got && differing++ == 0) firstDiffering = want + " written " + got;
    }
    EXPECT_EQ(differing, 0) << s.what << ": first " << firstDiffering;
    std::printf("%s: 100000 instants, %d differ\n", s.what, differing);
  }
  EXPECT_EQ(isoInstant(std::nan("")), "");
}

// The instants of a file one after another, as the vertices of its curves give them: most on
// the day of the one before, whose date is kept, some on the next day or a day far off. Each
// must read as it does alone.
TEST(FeatureText, InstantsInARowAreWhatPrintfWrites) {
  std::mt19937_64 random(20260812);
  auto uniform = [&random] { return std::ldexp(static_cast<double>(random() >> 11), -53); };
  // Julian Days from -3000 to 4000 (the catalogue's span), and a day of the eclipse for the
  // path's own clock.
  const double firstJd = 625000.0, lastJd = 3183000.0;
  int differing = 0, compared = 0, dayChanges = 0;
  std::string firstDiffering;
  auto check = [&](const std::string& want, const std::string& got) {
    ++compared;
    if (want != got && differing++ == 0) firstDiffering = want + " written " + got;
  };
  for (int run = 0; run < 2000; ++run) {
    const double midnightJd = std::floor(firstJd + uniform() * (lastJd - firstJd)) + 0.5;
    // t0 anywhere in the day, and the run starting up to a day before it.
    const InstantText clock{midnightJd, uniform() * 24.0};
    InstantTexts texts(clock);
    IsoDateMemo memo;
    double t = -uniform() * 24.0;
    std::string lastDate;
    for (int i = 0; i < 200; ++i) {
      switch (random() % 8) {
        case 0:  // a twentieth of a second before or after a midnight: the tenths carry
          t = std::ceil((clock.utAtT0 + t) / 24.0) * 24.0 - clock.utAtT0 +
              (random() % 2 ? 1.0 : -1.0) / 72000.0;
          break;
        case 1: {  // the Julian Days closest to a half tenth of a second, where it rounds
          const double jd = clock.jdUt(t), midnight = std::floor(jd - 0.5) + 0.5;
          double half = midnight + (std::floor((jd - midnight) * 864000.0) + 0.5) / 864000.0;
          for (int k = 0; k < 2; ++k) half = std::nextafter(half, 0.0);
          for (int k = 0; k < 5; ++k, half = std::nextafter(half, 1e300)) {
            char text[kIsoInstantChars];
            check(printedInstant(half), std::string(text, putIsoInstant(text, half, memo)));
          }
          break;
        }
        case 2:  // the same instant again (where two curves meet)
          break;
        default:  // the next vertex, up to a minute on
          t += uniform() / 60.0;
      }
      const double jd = clock.jdUt(t);
      const std::string want = printedInstant(jd);
      char text[kIsoInstantChars];
      check(want, std::string(text, texts.put(text, t)));
      check(want, std::string(text, putIsoInstant(text, jd, memo)));
      check(want, clock(t));
      check(want, isoInstant(jd));
      const std::string date = want.substr(0, want.find('T'));
      if (date != lastDate) ++dayChanges;
      lastDate = date;
    }
    // And one far off, with the same memo.
    const double jd = firstJd + uniform() * (lastJd - firstJd);
    char text[kIsoInstantChars];
    check(printedInstant(jd), std::string(text, putIsoInstant(text, jd, memo)));
  }
  EXPECT_EQ(differing, 0) << compared << " instants, first " << firstDiffering;
  EXPECT_GT(dayChanges, 4000);  // the runs do cross midnights
  std::printf("%d instants in runs across %d days, %d differ\n", compared, dayChanges, differing);
  IsoDateMemo memo;
  char text[kIsoInstantChars];
  for (const double jd : {std::nan(""), std::numeric_limits<double>::infinity(), 1e300})
    EXPECT_EQ(putIsoInstant(text, jd, memo), text) << jd;
}

// Positions written through a TextTail with what goes before and after them, many in a
// row, are the very text of appendPosition, printf's, also for coordinates that take the long
// way.
TEST(FeatureText, PositionsAreWhatPrintfWrites) {
  std::mt19937_64 random(4);
  auto uniform = [&random] { return std::ldexp(static_cast<double>(random() >> 11), -53); };
  std::vector<FeatureVertex> vertices = {
      {0.0, -0.0, 0.0},       {-180.0, 90.0, 0.0},     {179.9999995, -89.9999995, 0.0},
      {-0.0000005, 0.0000005, 0.0}, {1e300, 2.5, 0.0}, {3.25, -1e20, 0.0},
      {std::nan(""), std::numeric_limits<double>::infinity(), 0.0}};
  for (int i = 0; i < 100000; ++i)
    vertices.push_back(FeatureVertex{uniform() * 720.0 - 360.0, uniform() * 180.0 - 90.0, 0.0});
  int differing = 0;
  std::string firstDiffering;
  for (const FeatureVertex& v : vertices) {
    for (const auto& [before, after, separator] :
         {std::tuple<const char*, const char*, char>{",[", "]", ','}, {"", "", ' '},
          {"12345678", "abcdefgh", ','}}) {
      const std::string want =
          before + printed(v.longitude, 6) + separator + printed(v.latitude, 6) + after;
      std::string got = "x", plain = "x";  // appended to, never replaced
      {
        TextTail tail(got);
        for (int i = 0; i < 50; ++i) appendPosition(tail, v, separator, before, after);
      }
      appendPosition(plain, v, separator);
      std::string wantMany = "x";
      for (int i = 0; i < 50; ++i) wantMany += want;
      const std::string wantPlain = want.substr(
          std::strlen(before), want.size() - std::strlen(before) - std::strlen(after));
      if ((got != wantMany || plain != "x" + wantPlain) && differing++ == 0)
        firstDiffering = want + " written " + got.substr(1, want.size()) + " and " + plain.substr(1);
    }
  }
  EXPECT_EQ(differing, 0) << "first " << firstDiffering;
  std::printf("%zu positions in three settings, %d differ\n", vertices.size(), differing);
}

}  // namespace
}  // namespace saku
