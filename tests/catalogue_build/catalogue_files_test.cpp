// The committed element files data/ec*.PRN: layout, order, dates, t0, Saros and type, each
// checked against what the eclipse's own numbers say; and a few eclipses everyone knows.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/calendar.h"
#include "../../tools/catalogue/eclipse_geometry.h"
#include "../../tools/catalogue/element_file.h"
#include "../../tools/catalogue/saros.h"
#include "catalogue/delta_t.h"

namespace saku::builder {
namespace {

// Ends with a slash because the tests append bare file names such as "ecad22.PRN" to it.
const std::string kData = std::string(SAKU_SOURCE_DIR) + "/data/";

// Binary mode keeps every CR, which the layout test looks for. A file that cannot be opened gives
// an empty string, so callers must test for that.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Both members hold copies of the same records: one run across file boundaries for order and gaps,
// and a lookup by file name for checks tied to one file.
struct Catalogue {
  std::vector<EclipseRecord> all;  // every file, in file order
  std::map<std::string, std::vector<EclipseRecord>> byFile;
};

// The files are parsed once, at the first call, and all tests share the result. A read error is
// therefore reported only in the test that happens to call first. The file's entry is stored even
// then, so byFile.at() finds every name of the span table.
const Catalogue& catalogue() {
  static const Catalogue c = [] {
    Catalogue c;
    for (const ElementFileSpan& s : elementFileSpans()) {
      std::vector<EclipseRecord> r;
      std::string error;
      if (!readElementFile(kData + s.name, &r, &error)) ADD_FAILURE() << error;
      c.byFile[s.name] = r;
      c.all.insert(c.all.end(), r.begin(), r.end());
    }
    return c;
  }();
  return c;
}

// Works on the raw bytes, independently of readElementFile, and compares the two only at the end
// through the number of eclipses.
TEST(CatalogueFiles, EveryFileIsThreeCrLfLinesOfTenElevenTenPerEclipse) {
  for (const ElementFileSpan& s : elementFileSpans()) {
    const std::string text = slurp(kData + s.name);
    ASSERT_FALSE(text.empty()) << s.name;
    size_t start = 0, line = 0;
    const size_t expected[] = {10, 11, 10};
    for (size_t p; (p = text.find('\n', start)) != std::string::npos; start = p + 1, ++line) {
      // Must come before the look at text[p - 1], which for a line feed at the very start would
      // lie outside the text. A line of CR LF alone passes here and fails at the word count below.
      ASSERT_GT(p, start) << s.name << " line " << line + 1 << " is empty";
      ASSERT_EQ(text[p - 1], '\r') << s.name << " line " << line + 1 << " lacks CR";
      const std::string l = text.substr(start, p - 1 - start);
      ASSERT_EQ(l.find('\r'), std::string::npos) << s.name << " line " << line + 1;
      std::istringstream in(l);
      size_t n = 0;
      for (std::string w; in >> w;) ++n;
      ASSERT_EQ(n, expected[line % 3]) << s.name << " line " << line + 1;
    }
    // start stands just past the last line feed, so any unterminated text after it leaves start
    // short of the size.
    EXPECT_EQ(start, text.size()) << s.name << " does not end with CR LF";
    EXPECT_EQ(line % 3, 0u) << s.name;
    EXPECT_EQ(line / 3, catalogue().byFile.at(s.name).size()) << s.name;
  }
}

TEST(CatalogueFiles, AscendingWithoutGapsFromMinus3000To4000) {
  const std::vector<EclipseRecord>& all = catalogue().all;
  ASSERT_GT(all.size(), 16000u);
  EXPECT_EQ(all.front().year, -3000);
  EXPECT_EQ(all.back().year, 4000);
  for (size_t i = 1; i < all.size(); ++i) {
    // Strictly greater, so a repeated eclipse fails too, also where one file ends and the next
    // begins.
    ASSERT_GT(all[i].julianDay, all[i - 1].julianDay) << "after lunation " << all[i - 1].spare2;
    // Every eclipse season, about every 5.9 lunations, has one or two solar eclipses; a step
    // of more than 7 lunations means an eclipse was lost.
    const double step = all[i].spare2 - all[i - 1].spare2;
    ASSERT_GE(step, 1.0) << all[i].spare2;
    ASSERT_LE(step, 7.0) << "gap before lunation " << all[i].spare2;
  }
  for (const auto& [name, records] : catalogue().byFile) {
    // Never null here: the keys of byFile are the names of the span table itself.
    const ElementFileSpan* s = spanByName(name);
    for (const EclipseRecord& r : records) {
      ASSERT_TRUE(r.year >= s->firstYear && r.year <= s->lastYear) << name << " " << r.year;
    }
  }
}

TEST(CatalogueFiles, FieldsAgreeWithTheirOwnElements) {
  int checked = 0;
  // An ASSERT leaves the test at the first eclipse that disagrees; the trace names it by its
  // lunation number.
  for (const EclipseRecord& r : catalogue().all) {
    SCOPED_TRACE("lunation " + std::to_string(static_cast<int>(r.spare2)));
    // The date is the Universal-Time date of greatest eclipse by the program's Delta T.
    const double deltaT = deltaTSeconds((r.julianDay - 2451545.0) / 36525.0);
    const CalendarDate ut = calendarFromJd(r.julianDay - deltaT / 86400.0);
    ASSERT_EQ(r.year, ut.year);
    ASSERT_EQ(r.month, ut.month);
    ASSERT_EQ(r.day, ut.day);
    // t0 is the whole TD hour nearest greatest eclipse, and the polynomials put greatest
    // eclipse where julianDay says (JD is written to 1e-6 day, 0.09 s).
    const double jd0 = 0.5 + std::round((r.julianDay - 0.5) * 24.0) / 24.0;
    // For JD 2460409.262840 the day fraction after midnight is 18.308 h, so jd0 becomes 2460409.25
    // and hour 18. Rounding again removes floating-point residue; a fraction just under a whole
    // day gives 24, which fmod below turns into 0.
    const double hour = std::round((jd0 - 0.5 - std::floor(jd0 - 0.5)) * 24.0);
    ASSERT_EQ(r.t0, std::fmod(hour, 24.0));
    const ElementPolynomials p = polynomialsOf(r);
    const EclipseCircumstances c = eclipseCircumstances(p);
    // tGreatest counts hours from t0, hence the division by 24. Rounding JD to 1e-6 day alone can
    // shift it by 0.043 s, which the 0.06 s limit has to cover.
    ASSERT_NEAR((jd0 + c.tGreatest / 24.0 - r.julianDay) * 86400.0, 0.0, 0.06);
    ASSERT_TRUE(c.exists);
    ASSERT_EQ(r.type, c.type);
    // The file carries five decimals, so rounding accounts for up to 0.000005 of the difference,
    // here and for gamma below.
    ASSERT_NEAR(r.magnitude, c.magnitude, 1e-5);
    ASSERT_NEAR(r.spare1, c.gamma, 1e-5);
    ASSERT_EQ(r.saros, sarosFromLunation(static_cast<int>(r.spare2)));
    // Physical sanity of the elements.
    ASSERT_TRUE(r.mu[0] >= 0.0 && r.mu[0] < 360.0);
    ASSERT_NEAR(r.mu[1], 15.0, 0.02);
    ASSERT_TRUE(std::fabs(r.d[0]) < 24.5);
    ASSERT_TRUE(r.l1[0] > 0.52 && r.l1[0] < 0.58);
    ASSERT_TRUE(r.tanF1 > r.tanF2 && r.tanF2 > 0.0045 && r.tanF1 < 0.0048);
    ++checked;
  }
  EXPECT_EQ(checked, static_cast<int>(catalogue().all.size()));
}

TEST(CatalogueFiles, WellKnownEclipses) {
  struct Case {
    const char* file;
    int year, month, day, type, saros, t0;
  };
  const Case cases[] = {
      {"ecad22.PRN", 2024, 4, 8, kTypeCentralTotal, 139, 18},
      {"ecad22.PRN", 2017, 8, 21, kTypeCentralTotal, 145, 18},
      {"ecad22.PRN", 1999, 8, 11, kTypeCentralTotal, 145, 11},
      {"ecad22.PRN", 2023, 10, 14, kTypeCentralAnnular, 134, 18},
      {"ecad22.PRN", 2023, 4, 20, kTypeAnnularTotal, 129, 4},
      {"ecad22.PRN", 2014, 4, 29, kTypeNonCentralAnnular, 148, 6},
      {"ecad22.PRN", 2022, 10, 25, kTypePartial, 124, 11},
  };
  for (const Case& c : cases) {
    const EclipseRecord* found = nullptr;
    // Looks only in the named file, so an eclipse stored in the wrong file counts as not found.
    // The pointer stays valid because the catalogue is static.
    for (const EclipseRecord& r : catalogue().byFile.at(c.file)) {
      if (r.year == c.year && r.month == c.month && r.day == c.day) found = &r;
    }
    ASSERT_NE(found, nullptr) << c.year << "-" << c.month << "-" << c.day;
    EXPECT_EQ(found->type, c.type) << c.year;
    EXPECT_EQ(found->saros, c.saros) << c.year;
    EXPECT_EQ(found->t0, c.t0) << c.year;
  }
}

}  // namespace
}  // namespace saku::builder
