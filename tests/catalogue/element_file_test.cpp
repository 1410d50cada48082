#include "catalogue/element_file.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue_fixture.h"
#include "common/data_files.h"

namespace saku {
namespace {

using testing::CatalogueDir;
using testing::FixtureEclipse;

TEST(ElementFileTable, StartYearChoosesTheFileByItsHalfOpenSpan) {
  struct Case {
    double year;
    const char* file;
  } cases[] = {
      {1950, "ecad20.PRN"}, {1950.0001, "ecad22.PRN"}, {1951, "ecad22.PRN"},
      {0, "ecbc00.PRN"},    {1, "ecad02.PRN"},         {-3000, "ecbc28.PRN"},
      {4000, "ecad40.PRN"}, {2200, "ecad22.PRN"},      {2200.5, "ecad24.PRN"},
      {-2800, "ecbc28.PRN"}, {-2799.9, "ecbc26.PRN"},
  };
  for (const auto& c : cases) {
    const int i = elementFileIndex(c.year);
    ASSERT_GE(i, 0) << c.year;
    EXPECT_STREQ(kElementFiles[i].name, c.file) << c.year;
  }
  EXPECT_EQ(elementFileIndex(-3001), -1);
  EXPECT_EQ(elementFileIndex(4000.5), -1);
}

TEST(ElementFileTable, EachFileFollowsTheOneBefore) {
  for (int i = 0; i + 1 < kElementFileCount; ++i) {
    EXPECT_EQ(kElementFiles[i].upper, kElementFiles[i + 1].lower);
    EXPECT_EQ(elementFileIndex(kElementFiles[i].followingStart), i + 1) << kElementFiles[i].name;
  }
}

class ElementReaderTest : public CatalogueDir {
 protected:
  void SetUp() override {
    CatalogueDir::SetUp();
    reader.directory = dir();
    writeFile("ecad22.PRN", {{1999, 2, 16, 3, 140},
                             {1999, 8, 11, 2, 145},
                             {1999, 8, 16, 1, 150},  // not real: a 16th for the half-month rule
                             {2000, 2, 5, 1, 150},
                             {2000, 7, 1, 1, 117}});
  }
  ElementReader reader;
  EclipseRecord record;
};

TEST_F(ElementReaderTest, StartPointRule) {
  struct Case {
    double year, month;
    double wantYear, wantMonth, wantDay;
  } cases[] = {
      {1999, 8, 1999, 8, 11},     // a whole month starts at its first day
      {1999, 8.5, 1999, 8, 16},   // a half month at the 16th: the 11th is passed over
      // 8.05 is stored a hair above 8.05, so its fraction counts as above 0.05 (a half month);
      // a fraction of exactly 0.05 cannot be typed for any month from 1 on.
      {1999, 8.05, 1999, 8, 16},
      {1999, 8.04, 1999, 8, 11},
      {1999, 3, 1999, 8, 11},     // a later month of the same year
      {1999, 9, 2000, 2, 5},      // a later year
      {1951, 1, 1999, 2, 16},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(findFirstEclipse(reader, record, c.year, c.month), 1) << c.year << " " << c.month;
    EXPECT_EQ(record.year, c.wantYear) << c.month;
    EXPECT_EQ(record.month, c.wantMonth) << c.month;
    EXPECT_EQ(record.day, c.wantDay) << c.month;
  }
}

TEST_F(ElementReaderTest, AfterTheLastEclipseTheLastOneIsCurrent) {
  ASSERT_EQ(findFirstEclipse(reader, record, 2000, 12), 1);
  EXPECT_EQ(record.year, 2000);
  EXPECT_EQ(record.month, 7);
  EXPECT_EQ(readNextEclipse(reader, record), -1);
  EXPECT_EQ(record.saros, 117);  // still the last one
}

TEST_F(ElementReaderTest, ReadsAllThirtyOneFieldsInOrder) {
  ASSERT_EQ(findFirstEclipse(reader, record, 1999, 1), 1);
  EXPECT_EQ(record.type, 3);
  EXPECT_EQ(record.saros, 140);
  EXPECT_EQ(record.t0, 12);
  EXPECT_DOUBLE_EQ(record.x[3], -0.000008);
  EXPECT_DOUBLE_EQ(record.y[2], -0.0001);
  EXPECT_DOUBLE_EQ(record.d[0], 20);
  EXPECT_DOUBLE_EQ(record.mu[1], 15.004);
  EXPECT_DOUBLE_EQ(record.l2[0], -0.006);
  EXPECT_DOUBLE_EQ(record.tanF2, 0.00458);
  ASSERT_EQ(readNextEclipse(reader, record), 1);
  EXPECT_EQ(record.day, 11);
}

TEST_F(ElementReaderTest, LineBreaksCarryNoMeaning) {
  std::string text = testing::eclipseText({2001, 6, 21, 2, 127});
  for (char& c : text)
    if (c == ' ') c = '\n';
  writeRaw("ecad22.PRN", "  \n" + text + "\n\n");
  ASSERT_EQ(findFirstEclipse(reader, record, 2001, 1), 1);
  EXPECT_EQ(record.saros, 127);
  EXPECT_DOUBLE_EQ(record.tanF2, 0.00458);
  EXPECT_EQ(readNextEclipse(reader, record), -1);
  EXPECT_TRUE(reader.damage.empty());
}

TEST_F(ElementReaderTest, MissingFileOrYearOutsideEveryFile) {
  record.saros = 42;
  EXPECT_EQ(findFirstEclipse(reader, record, 1800, 1), -1);  // ecad20.PRN is absent
  EXPECT_EQ(findFirstEclipse(reader, record, -3001, 1), -1);
  EXPECT_EQ(findFirstEclipse(reader, record, 4001, 1), -1);
  EXPECT_EQ(record.saros, 42);
}

TEST_F(ElementReaderTest, DamagedFileEndsAtTheDamageAndNamesIt) {
  struct Case {
    const char* what;
    std::string tail;
    const char* line;  // where the fault stands
  } cases[] = {
      {"word that is no number", "2002 12 4 2 1.02 0.3 x 0 142 8\r\n", "(line 4)"},
      {"end inside an eclipse", "2002 12 4 2 1.02", "(line 4)"},
      {"end inside an eclipse after its first line", "2002 12 4 2 1.02 0.3 2451545.0 0 142 8\r\n0.1 0.5",
       "(line 5)"},
      {"a word after blank lines", "\n\r\n\r  x", "(line 7)"},
  };
  for (const auto& c : cases) {
    writeRaw("ecad22.PRN", testing::eclipseText({2001, 6, 21, 2, 127}) + c.tail);
    ASSERT_EQ(findFirstEclipse(reader, record, 2002, 1), 1) << c.what;
    EXPECT_EQ(record.saros, 127) << c.what;  // the good eclipse before the damage
    EXPECT_EQ(record.day, 21) << c.what;
    EXPECT_NE(reader.damage.find("ecad22.PRN"), std::string::npos) << c.what;
    EXPECT_NE(reader.damage.find("entry 2 " + std::string(c.line) + " cannot be read"),
              std::string::npos) << c.what << ": " << reader.damage;
    EXPECT_EQ(readNextEclipse(reader, record), -1) << c.what;
  }
}

// Every field has a range no eclipse leaves: a value just outside it is damage naming the
// field and its line, a value at either end is read.
TEST_F(ElementReaderTest, AValueOutsideItsFieldsRangeIsDamageNamedWithItsLine) {
  // The fixture's 31 numbers, to change one at a time.
  std::vector<std::string> words;
  {
    std::istringstream in(testing::eclipseText({2002, 12, 4, 2, 142}));
    for (std::string w; in >> w;) words.push_back(w);
  }
  ASSERT_EQ(words.size(), 31u);
  auto entryWith = [&](int field, double value) {
    std::string text;
    for (int i = 0; i < 31; ++i) {
      if (i == field) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", value);
        text += buf;
      } else {
        text += words[i];
      }
      text += (i == 9 || i == 20 || i == 30) ? "\r\n" : " ";
    }
    return text;
  };
  const std::string first = testing::eclipseText({2001, 6, 21, 2, 127});
  for (int field = 0; field < 31; ++field) {
    const ElementFieldRange& range = kElementFieldRanges[field];
    SCOPED_TRACE(range.name);
    ASSERT_LT(range.low, range.high);
    const int line = 4 + (field < 10 ? 0 : field < 21 ? 1 : 2);
    const double step = (range.high - range.low) * 1e-6;
    for (double outside : {range.low - step, range.high + step, 1e300, -1e300}) {
      writeRaw("ecad22.PRN", first + entryWith(field, outside) + first);
      ASSERT_EQ(findFirstEclipse(reader, record, 2002, 1), 1) << outside;
      EXPECT_EQ(record.saros, 127) << outside;  // the eclipse before the damage stays current
      EXPECT_EQ(reader.eclipsesRead, 1) << outside;
      const std::string where = "entry 2 (line " + std::to_string(line) + ")";
      EXPECT_NE(reader.damage.find("ecad22.PRN: damaged element file, " + where), std::string::npos)
          << outside << ": " << reader.damage;
      // The identity fields' own bound of 1e7 stops the unused spares first.
      if (std::fabs(outside) < 1e7) {
        EXPECT_NE(reader.damage.find(std::string("holds ") + range.name + " = "), std::string::npos)
            << outside << ": " << reader.damage;
      }
      EXPECT_NE(reader.damageReport.find(elementFilePath(reader, elementFileIndex(2002)) +
                                         ": damaged element file, " + where),
                std::string::npos)
          << reader.damageReport;
      reader.damageReport.clear();
    }
    for (double inside : {range.low, range.high}) {
      writeRaw("ecad22.PRN", first + entryWith(field, inside));
      ASSERT_EQ(findFirstEclipse(reader, record, 2002, 1), 1) << inside;
      EXPECT_EQ(reader.eclipsesRead, 2) << inside << ": " << reader.damage;
      EXPECT_EQ(elementField(record, field), inside);
      EXPECT_TRUE(reader.damage.empty()) << reader.damage;
    }
  }
  EXPECT_STREQ(kElementFieldRanges[23].name, "l1_0");
  EXPECT_STREQ(kElementFieldRanges[30].name, "tanF2");
}

// The whole catalogue of data/ reads without damage, and its geometry keeps clear of the
// ranges' ends: each value at least 3 % of its range's width inside (mu0 apart: an hour
// angle of 0 to 360 degrees).
TEST(ElementFieldRanges, EveryRecordOfTheCatalogueFitsComfortably) {
  const std::string data = std::string(SAKU_SOURCE_DIR) + "/data";
  ElementReader reader;
  reader.directory = data;
  double least[31], most[31];
  for (int i = 0; i < 31; ++i) {
    least[i] = 1e300;
    most[i] = -1e300;
  }
  int eclipses = 0;
  for (int f = 0; f < kElementFileCount; ++f) {
    EclipseRecord record;
    // The start of the file's first year takes its first eclipse.
    ASSERT_EQ(findFirstEclipse(reader, record, kElementFiles[f].lower + 1, 0.5), 1)
        << kElementFiles[f].name;
    ASSERT_EQ(reader.eclipsesRead, 1) << kElementFiles[f].name;
    int inFile = 0;
    do {
      ++inFile;
      for (int i = 0; i < 31; ++i) {
        least[i] = std::min(least[i], elementField(record, i));
        most[i] = std::max(most[i], elementField(record, i));
      }
    } while (readNextEclipse(reader, record) == 1);
    EXPECT_TRUE(reader.damage.empty()) << reader.damage;
    eclipses += inFile;
  }
  EXPECT_EQ(eclipses, 16630);
  EXPECT_TRUE(reader.damageReport.empty()) << reader.damageReport;
  double worst = 1;
  const char* worstName = "";
  for (int i = 0; i < 31; ++i) {
    const ElementFieldRange& range = kElementFieldRanges[i];
    EXPECT_GE(least[i], range.low) << range.name;
    EXPECT_LE(most[i], range.high) << range.name;
    // Dates, codes and numbers of the table, and the hour angle mu0, which fills its turn:
    // inside is enough.
    if (i < 10 || std::string(range.name) == "mu0") continue;
    const double width = range.high - range.low;
    const double margin = std::min(least[i] - range.low, range.high - most[i]) / width;
    EXPECT_GE(margin, 0.03) << range.name << " " << least[i] << " to " << most[i];
    if (margin < worst) {
      worst = margin;
      worstName = range.name;
    }
  }
  std::printf("catalogue: %d eclipses; the geometry comes nearest a range's end in %s, %.1f %% "
              "of its width inside (at least 3 %%)\n",
              eclipses, worstName, worst * 100);
}

TEST_F(ElementReaderTest, CtrlZEndsTheFileAsInDosTextMode) {
  writeRaw("ecad22.PRN", testing::eclipseText({2001, 6, 21, 2, 127}) + "\x1a" + "garbage 1 2");
  ASSERT_EQ(findFirstEclipse(reader, record, 2001, 1), 1);
  EXPECT_EQ(record.saros, 127);
  EXPECT_EQ(readNextEclipse(reader, record), -1);
  EXPECT_TRUE(reader.damage.empty());
}

TEST_F(ElementReaderTest, EmptyFileReadsNoEclipse) {
  writeRaw("ecad22.PRN", "");
  record.saros = 7;
  ASSERT_EQ(findFirstEclipse(reader, record, 2000, 1), 1);
  EXPECT_EQ(reader.eclipsesRead, 0);
  EXPECT_EQ(record.saros, 7);
  EXPECT_TRUE(reader.damage.empty());
}

TEST(ParseEclipse, AcceptsWhatScanfAccepts) {
  std::string text = "+1999 8 11 2 1.0286 0.5 2451401.5 0 145 11 1e-1 -.5 0 0 "
                     "0 0 0 0 15.3 -0.01 0 300.0 15.0 0.54 0 0 -0.006 0 0 4.6E-3 0.00458";
  std::size_t offset = 0;
  EclipseRecord r;
  ASSERT_EQ(parseEclipse(text, offset, r), 1);
  EXPECT_EQ(r.year, 1999);
  EXPECT_DOUBLE_EQ(r.x[0], 0.1);
  EXPECT_DOUBLE_EQ(r.x[1], -0.5);
  EXPECT_DOUBLE_EQ(r.tanF1, 0.0046);
  EXPECT_EQ(offset, text.size());
  EXPECT_EQ(parseEclipse(text, offset, r), 0);
  std::string twoSigns = "--1" + text.substr(5);
  offset = 0;
  EXPECT_EQ(parseEclipse(twoSigns, offset, r), -1);
  EXPECT_EQ(offset, 0u);
}

// Every number reads as the correctly rounded double of its text (what strtod gives), on the
// quick path for plain decimals and on the general one for the rest; checked bit for bit.
TEST(ParseEclipse, EveryNumberIsTheCorrectlyRoundedDouble) {
  std::vector<std::string> words = {
      "2460409.26284", "-0.000052515", "0.1", "0.30000000000000004", "15.00597014",
      "9007199254740992", "9007199254740993",      // 2^53 and one more (the general path)
      "1234567890123456789", "12345678901234567890",  // 19 digits, and 20
      "0.0000000000000000000001", "0.00000000000000000000001",  // 10^-22 and 10^-23
      "1.", ".5", "-0", "-0.0", "+7.25", "00000000000000000001.5", "1e5", "2.5E-3"};
  // And plain decimals of every length, as the files hold them.
  uint64_t seed = 12345;
  for (int i = 0; i < 2000; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    const int digits = 1 + static_cast<int>((seed >> 33) % 19);
    const int point = static_cast<int>((seed >> 20) % (digits + 1));
    std::string w = (seed >> 60) & 1 ? "-" : "";
    uint64_t x = seed;
    for (int d = 0; d < digits; ++d) {
      if (d == point && d > 0) w += '.';
      x = x * 2862933555777941757ULL + 3037000493ULL;
      w += static_cast<char>('0' + (x >> 40) % 10);
    }
    words.push_back(w);
  }
  // 31 numbers a record: the first ten are small identity fields, the words go in the rest.
  const std::string identity = "2024 4 8 2 1 0 2460409.26 0 139 18 ";
  for (std::size_t i = 0; i < words.size(); i += 21) {
    std::string text = identity;
    std::vector<std::string> used;
    for (std::size_t k = 0; k < 21; ++k) {
      used.push_back(words[(i + k) % words.size()]);
      text += used.back() + " ";
    }
    std::size_t offset = 0;
    EclipseRecord r;
    ASSERT_EQ(parseEclipse(text, offset, r), 1) << text;
    const double* fields[21] = {&r.x[0], &r.x[1], &r.x[2], &r.x[3], &r.y[0], &r.y[1], &r.y[2],
                                &r.y[3], &r.d[0], &r.d[1], &r.d[2], &r.mu[0], &r.mu[1],
                                &r.l1[0], &r.l1[1], &r.l1[2], &r.l2[0], &r.l2[1], &r.l2[2],
                                &r.tanF1, &r.tanF2};
    for (std::size_t k = 0; k < 21; ++k) {
      const double expected = std::strtod(used[k].c_str(), nullptr);
      EXPECT_EQ(std::memcmp(fields[k], &expected, sizeof expected), 0)
          << used[k] << " read as " << *fields[k];
    }
  }
  // A word that goes on after the digits is no number of its own.
  std::string text = identity;
  for (int k = 0; k < 20; ++k) text += "1.5 ";
  text += "17x";
  std::size_t offset = 0;
  EclipseRecord r;
  EXPECT_EQ(parseEclipse(text, offset, r), 1);
  EXPECT_EQ(r.tanF2, 17);
}

}  // namespace
}  // namespace saku

namespace saku {
namespace {

class BroughtInFile : public CatalogueDir {
 public:
  void writeFileFor(const std::string& path, const std::vector<FixtureEclipse>& eclipses) {
    writeFile(std::filesystem::path(path).filename().string(), eclipses);
  }

};

// A source that brings in a file only when it is asked for, as the web page fetches one.
class FetchingSource : public DataFileSource {
 public:
  FetchingSource(BroughtInFile& dir, bool available) : dir_(dir), available_(available) {}
  void bringIn(const std::string& path) override {
    asked.push_back(path);
    if (available_) dir_.writeFileFor(path, {{2024, 4, 8, 2, 139}});
  }
  std::vector<std::string> asked;

 private:
  BroughtInFile& dir_;
  bool available_;
};

TEST_F(BroughtInFile, TheFileIsAskedForJustBeforeItIsOpened) {
  for (bool available : {true, false}) {
    ElementReader reader;
    reader.directory = dir();
    EclipseRecord record;
    FetchingSource source(*this, available);
    reader.source = &source;
    ASSERT_FALSE(std::filesystem::exists(dir_ / "ecad22.PRN"));
    EXPECT_EQ(findFirstEclipse(reader, record, 2024, 1), available ? 1 : -1);
    ASSERT_EQ(source.asked.size(), 1u);
    EXPECT_EQ(source.asked[0], elementFilePath(reader, elementFileIndex(2024)));
    if (available) {
      EXPECT_EQ(record.day, 8);
    }
    std::filesystem::remove(dir_ / "ecad22.PRN");
  }
}

}  // namespace
}  // namespace saku
