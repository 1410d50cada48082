// The LINE table: its rows on the console, the row formats, and central.prn.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "central/meridian_crossing.h"
#include "line/central_report.h"
#include "central_fixture.h"

namespace saku {
namespace {

namespace fs = std::filesystem;

const char* const kHeader1 =
    "   LON.    NORTH   CENTER  SOUTH   TIME   TIME   DURAT.   WIDTH    SUN ";
const char* const kHeader2 =
    "           LIMIT   LINE    LIMIT   (UT)   (LMT)  (m:s)    (kM)     ALT ";
const char* const kDashes =
    " --------  ------  ------  ------  -----  -----  -------  ------  -----";

std::string rstrip(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string noCentralRow(double east) {
  return rstrip(strprintf(" %8.2f  =========  No Central Calculation Availabel   =========  ", east));
}

struct Row {
  double east, north, centre, south, utH, utM, lmtH, lmtM, durM, durS, width, altitude;
};

bool parseRow(const std::string& line, Row& r) {
  return std::sscanf(line.c_str(), "%lf %lf %lf %lf %lf:%lf %lf:%lf %lf:%lf %lf %lf", &r.east,
                     &r.north, &r.centre, &r.south, &r.utH, &r.utM, &r.lmtH, &r.lmtM, &r.durM,
                     &r.durS, &r.width, &r.altitude) == 12;
}

std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh empty directory for one test.
struct ScratchDir {
  fs::path path;
  ScratchDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path = fs::temp_directory_path() /
           ("saku_central_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~ScratchDir() { fs::remove_all(path); }
  std::vector<std::string> names() const {
    std::vector<std::string> n;
    for (const auto& e : fs::directory_iterator(path)) n.push_back(e.path().filename().string());
    return n;
  }
};

using LineTable2024 = Eclipse2024;

TEST_F(LineTable2024, ElevenMeridiansFromTheTypedLongitude) {
  TableRun t({"-110", "5"});
  t.run(record, site, local, deltaT);
  EXPECT_EQ(t.line(3), " Date     : 2024  4  8 :      CENTRAL TOTAL ECLIPSE");
  EXPECT_EQ(t.line(6), "");  // the dialog is cleared away
  EXPECT_EQ(t.line(7), rstrip(kHeader1));
  EXPECT_EQ(t.line(8), rstrip(kHeader2));
  EXPECT_EQ(t.line(9), kDashes);
  double lastUt = 0;
  for (int i = 0; i < 11; ++i) {
    SCOPED_TRACE(i);
    const std::string line = t.line(10 + i);
    Row r;
    ASSERT_TRUE(parseRow(line, r)) << line;
    EXPECT_EQ(line.substr(0, 11), strprintf(" %8.2f  ", -110.0 + 5 * i));
    EXPECT_GT(r.north, r.centre);
    EXPECT_GT(r.centre, r.south);
    const double minutes = r.durM + r.durS / 60;
    EXPECT_GT(minutes, 3.0);
    EXPECT_LT(minutes, 4.6);
    EXPECT_GT(r.width, 150);
    EXPECT_LT(r.width, 210);
    EXPECT_GT(r.altitude, 20);
    // The shadow moves east: each meridian later than the one before; local mean time is
    // UT plus four minutes per degree east (both are cut to whole minutes).
    const double ut = r.utH * 60 + r.utM;
    EXPECT_GT(ut, lastUt);
    lastUt = ut;
    const double lmt = r.lmtH * 60 + r.lmtM;
    EXPECT_NEAR(std::fmod(ut + 4 * r.east + 1440, 1440), lmt, 1.0);
  }
  // The duration on 90 W reads 4 minutes 10.5 seconds, the minutes padded to two characters.
  EXPECT_NE(t.line(14).find("   4:10.5   "), std::string::npos) << t.line(14);
  for (int row = 21; row <= 25; ++row) EXPECT_EQ(t.line(row), "") << row;
}

TEST_F(LineTable2024, StepZeroSolvesOneMeridianElevenTimes) {
  TableRun t({"-95", "0"});
  t.run(record, site, local, deltaT);
  Row r;
  ASSERT_TRUE(parseRow(t.line(10), r)) << t.line(10);
  EXPECT_EQ(r.east, -95);
  for (int row = 11; row <= 20; ++row) EXPECT_EQ(t.line(row), t.line(10)) << row;
}

TEST_F(LineTable2024, MeridiansThePathDoesNotCrossSayNoCentral) {
  TableRun t({"60", "5"});
  t.run(record, site, local, deltaT);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(t.line(10 + i), noCentralRow(60 + 5 * i)) << i;
}

TEST_F(LineTable2024, RowsWalkRoundTheGlobeAndShowZeroWithoutSign) {
  TableRun t({"-180", "36"});
  t.run(record, site, local, deltaT);
  for (int i = 0; i < 11; ++i) {
    const std::string line = t.line(10 + i);
    EXPECT_EQ(line.substr(0, 11), strprintf(" %8.2f  ", -180.0 + 36 * i)) << line;
  }
  EXPECT_EQ(t.line(15).substr(0, 11), "     0.00  ");
  // The path runs from the Pacific south of Hawaii to the North Atlantic: it crosses
  // -144 to -36 only.
  EXPECT_EQ(t.line(10), noCentralRow(-180));
  for (int row = 11; row <= 14; ++row) {
    Row r;
    EXPECT_TRUE(parseRow(t.line(row), r)) << t.line(row);
  }
  for (int row = 15; row <= 20; ++row) EXPECT_EQ(t.line(row), noCentralRow(36.0 * (row - 15)));
}

// On 10 W the annular eclipse of 2016 September 1 has a latitude step under 0.001 degree
// at the very first pass (the path crosses that meridian near the equator). Stopping there
// kept an instant before the shadow axis reached the Earth and printed "No Central" in the
// middle of the path; the passes go on until the time has converged too, and the row is an
// ordinary central point between its neighbours.
TEST_F(LineTable2024, MeridianCrossedNearTheEquatorConvergesInTimeToo) {
  EclipseRecord annular;
  double dt = 0;
  ASSERT_TRUE(useEclipse(annular, 2016, 9, dt));
  ASSERT_EQ(annular.day, 1);
  onMeridian(-10);
  const CentralPoint p = solveCentralPoint(local, dt);
  ASSERT_NE(p.latitude, kNoLatitude);
  EXPECT_GT(p.altitude, 0);
  EXPECT_TRUE(p.widthSet);
  EXPECT_GT(p.width, 50);

  TableRun t({"-10.5", "0.5"});
  t.run(annular, site, local, dt);
  Row before, at, after;
  ASSERT_TRUE(parseRow(t.line(10), before)) << t.line(10);
  ASSERT_TRUE(parseRow(t.line(11), at)) << t.line(11);
  ASSERT_TRUE(parseRow(t.line(12), after)) << t.line(12);
  EXPECT_LT(std::fabs(at.centre - (before.centre + after.centre) / 2), 0.05);
}

// Near the sunset end of the annular path of 2023 October 14 the Sun stands a little below
// the horizon on the central line and is still shown down to -0.9 degrees (refraction and
// the Sun's radius keep it in sight); from -0.9 on the row says "No Central".
TEST_F(LineTable2024, SunJustBelowTheHorizonIsShownDownToMinusNineTenths) {
  EclipseRecord annular;
  double dt = 0;
  ASSERT_TRUE(useEclipse(annular, 2023, 10, dt));
  ASSERT_EQ(annular.day, 14);

  // The solver's own altitudes on the meridians of the table below.
  const double meridians[] = {-29.0, -28.5, -28.38};
  double altitude[3];
  for (int i = 0; i < 3; ++i) {
    onMeridian(meridians[i]);
    const CentralPoint p = solveCentralPoint(local, dt);
    ASSERT_NE(p.latitude, kNoLatitude) << meridians[i];
    altitude[i] = p.altitude;
  }
  ASSERT_LT(altitude[0], 0);
  ASSERT_GT(altitude[0], -0.5);
  ASSERT_LT(altitude[1], -0.7);
  ASSERT_GT(altitude[1], -0.9);
  ASSERT_LE(altitude[2], -0.9);
  ASSERT_GT(altitude[2], -1.0);

  TableRun t({"-29", "0.5"});
  t.run(annular, site, local, dt);
  Row row;
  ASSERT_TRUE(parseRow(t.line(10), row)) << t.line(10);
  EXPECT_EQ(row.east, -29);
  EXPECT_NEAR(row.altitude, altitude[0], 0.051);
  ASSERT_TRUE(parseRow(t.line(11), row)) << t.line(11);
  EXPECT_EQ(row.east, -28.5);
  EXPECT_NEAR(row.altitude, altitude[1], 0.051);
  EXPECT_EQ(t.line(12), noCentralRow(-28));

  TableRun near({"-28.38", "0"});
  near.run(annular, site, local, dt);
  EXPECT_EQ(near.line(10), noCentralRow(-28.38));
}

// Elements without motion break every division of the solver: the rows must say "No Central"
// rather than show nan or inf.
TEST(LineTableDegenerate, NonFiniteResultsAreNoCentralRows) {
  EclipseRecord still;
  still.year = 2000;
  still.month = 1;
  still.day = 1;
  still.type = 2;
  NullPlotter plotter;
  BesselianCore core;
  core.record = &still;
  core.plotter = &plotter;
  SiteSelection site;
  LocalContext local{core, site.ground, LocalState{}};
  TableRun t({"-30", "10"});
  t.run(still, site, local, 0);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(t.line(10 + i), noCentralRow(-30 + 10 * i)) << i;
}

TEST(CentralRowFormat, TimesWrapIntoTheDayAndDurationsPad) {
  struct Case {
    const char* what;
    double t0, time, deltaT, east, duration, north, latitude, south, width, altitude;
    const char* row;
  };
  const double m4s10_5 = -(4 + 10.5 / 60) / 60;  // hours, total
  const Case cases[] = {
      {"23:30 UT at 30 E is 1:30 LMT", 23.5, 0, 0, 30, m4s10_5, 13.5, 12.25, 11.0, 123.4, 45.6,
       "    30.00   13.50   12.25   11.00  23:30   1:30   4:10.5   123.4   45.6\n"},
      {"before midnight LMT west of Greenwich", 0.25, 0, 0, -30, 0.5 / 60, -1, -2, -3, 80, 3.2,
       "   -30.00   -1.00   -2.00   -3.00   0:15  22:15   0:30.0    80.0    3.2\n"},
      {"UT is t0 + t - Delta T", 18, 0.5, 3600, -105, m4s10_5, 25.68, 24.32, 22.95, 198.1, 69.7,
       "  -105.00   25.68   24.32   22.95  17:30  10:30   4:10.5   198.1   69.7\n"},
      {"a failed limit shows as 100.00", 12, -0.01, 0, 0, -(59.97 / 3600), 100, 89.5, 88.75,
       1500.5, -0.5,
       "     0.00  100.00   89.50   88.75  11:59  11:59   1: 0.0  1500.5   -0.5\n"},
      {"a meridian stepped past 180 E is the same meridian west", 12, 0, 0, 190, m4s10_5, 1, 0,
       -1, 100, 10,
       "  -170.00    1.00    0.00   -1.00  12: 0   0:39   4:10.5   100.0   10.0\n"},
      {"and one turn further", 12, 0, 0, -550, m4s10_5, 1, 0, -1, 100, 10,
       "   170.00    1.00    0.00   -1.00  12: 0  23:20   4:10.5   100.0   10.0\n"},
      {"a Delta T of nearly a day", 1, 0, 86000, 0, m4s10_5, 1, 0, -1, 100, 10,
       "     0.00    1.00    0.00   -1.00   1: 6   1: 6   4:10.5   100.0   10.0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EclipseRecord record;
    record.t0 = c.t0;
    CentralPoint p;
    p.latitude = c.latitude;
    p.time = c.time;
    p.duration = c.duration;
    p.width = c.width;
    p.widthSet = true;
    p.altitude = c.altitude;
    EXPECT_EQ(formatCentralRow(record, c.deltaT, -c.east, p, c.north, c.south), c.row);
  }
}

// The seconds are shown to a tenth; a duration a hair under a whole minute reads as the next
// minute instead of "4:60.0".
TEST(CentralRowFormat, SecondsNeverReadSixty) {
  EclipseRecord record;
  record.t0 = 12;
  CentralPoint p;
  p.latitude = 10;
  p.widthSet = true;
  p.altitude = 50;
  p.width = 100;
  p.duration = -(4 + 59.97 / 60) / 60;
  EXPECT_NE(formatCentralRow(record, 0, 0, p, 11, 9).find("   5: 0.0   "), std::string::npos);
  p.duration = -(4 + 59.94 / 60) / 60;
  EXPECT_NE(formatCentralRow(record, 0, 0, p, 11, 9).find("   4:59.9   "), std::string::npos);
}

// ---- central.prn -------------------------------------------------------------------------

std::vector<std::string> crlfLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) break;
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  EXPECT_EQ(start, bytes.size()) << "text after the last line end";
  return lines;
}

TEST_F(LineTable2024, FileHoldsTheTableWithItsOwnHeaderAndCrLf) {
  ScratchDir dir;
  TableRun t({"-110", "5"});
  t.settings.argumentCount = 2;
  t.settings.outputDirectory = dir.path.string();
  t.run(record, site, local, deltaT);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"central.prn"});  // no temporary left
  const std::string bytes = readBytes(dir.path / "central.prn");
  // Every line end is CR LF, and there is no other CR or LF.
  std::size_t lf = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      ++lf;
      ASSERT_GT(i, 0u);
      EXPECT_EQ(bytes[i - 1], '\r') << i;
    } else if (bytes[i] == '\r') {
      ASSERT_LT(i + 1, bytes.size());
      EXPECT_EQ(bytes[i + 1], '\n') << i;
    }
  }
  EXPECT_EQ(lf, 16u);
  const std::vector<std::string> lines = crlfLines(bytes);
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[0], " Date     : 2024  4  8 :  CENTRAL TOTAL ECLIPSE ");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], kHeader1);  // with its blank before the line end
  EXPECT_EQ(lines[3], kHeader2);
  EXPECT_EQ(lines[4], kDashes);   // without one
  for (int i = 0; i < 11; ++i) EXPECT_EQ(lines[5 + i], t.line(10 + i)) << i;
  // The console is as it would be without a file.
  EXPECT_EQ(t.line(23), "");
}

TEST_F(LineTable2024, SecondRunReplacesTheFile) {
  ScratchDir dir;
  {
    TableRun t({"-110", "5"});
    t.settings.argumentCount = 2;
    t.settings.outputDirectory = dir.path.string();
    t.run(record, site, local, deltaT);
  }
  TableRun t({"60", "5"});
  t.settings.argumentCount = 2;
  t.settings.outputDirectory = dir.path.string();
  t.run(record, site, local, deltaT);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"central.prn"});
  const std::vector<std::string> lines = crlfLines(readBytes(dir.path / "central.prn"));
  ASSERT_EQ(lines.size(), 16u);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(rstrip(lines[5 + i]), noCentralRow(60 + 5 * i)) << i;
  // The row keeps its two trailing blanks in the file.
  EXPECT_EQ(lines[5].substr(lines[5].size() - 2), "  ");
}

TEST_F(LineTable2024, NoFileWithoutAnOutputDirectory) {
  ScratchDir dir;
  TableRun t({"-110", "5"});
  t.settings.argumentCount = 1;
  t.settings.outputDirectory = dir.path.string();  // not in force: one command-line word
  t.run(record, site, local, deltaT);
  EXPECT_TRUE(dir.names().empty());
  Row r;
  EXPECT_TRUE(parseRow(t.line(10), r));
}

TEST_F(LineTable2024, UnwritableDirectoryKeepsTheTableAndSaysSo) {
  ScratchDir dir;
  const std::string missing = (dir.path / "missing").string();
  const std::string longMissing = (dir.path / std::string(120, 'd')).string();
  for (const std::string& out : {missing, longMissing}) {
    SCOPED_TRACE(out);
    TableRun t({"-110", "5"});
    t.settings.argumentCount = 2;
    t.settings.outputDirectory = out;
    t.run(record, site, local, deltaT);
    for (int i = 0; i < 11; ++i) {
      Row r;
      EXPECT_TRUE(parseRow(t.line(10 + i), r)) << t.line(10 + i);
    }
    EXPECT_NE(t.line(23).find("central.prn could not be written"), std::string::npos)
        << t.line(23);
    const std::string shownPath = t.line(24);
    const std::string path = out + "/central.prn";
    EXPECT_LE(shownPath.size(), 80u);
    if (path.size() < 75) {
      EXPECT_EQ(shownPath, "  " + path);
    } else {
      EXPECT_EQ(shownPath.substr(0, 5), "  ...");
      EXPECT_EQ(path.substr(path.size() - (shownPath.size() - 5)), shownPath.substr(5));
    }
    EXPECT_EQ(t.line(25), "");
    EXPECT_FALSE(fs::exists(path));
  }
}

// A central.prn that cannot be replaced (here a directory of that name): the table stays on
// the console, the message names the file, and no temporary file is left behind.
TEST_F(LineTable2024, FileThatCannotBeReplacedLeavesNoTemporary) {
  ScratchDir dir;
  fs::create_directories(dir.path / "central.prn" / "inside");
  TableRun t({"-110", "5"});
  t.settings.argumentCount = 2;
  t.settings.outputDirectory = dir.path.string();
  t.run(record, site, local, deltaT);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"central.prn"});
  EXPECT_TRUE(fs::is_directory(dir.path / "central.prn" / "inside"));
  EXPECT_NE(t.line(23).find("central.prn could not be written"), std::string::npos);
  const std::string path = (dir.path / "central.prn").string();
  const std::string shown = t.line(24);
  ASSERT_GT(shown.size(), 20u);
  EXPECT_NE(path.find(shown.substr(shown.size() - 20)), std::string::npos) << shown;
  Row r;
  EXPECT_TRUE(parseRow(t.line(20), r)) << t.line(20);
}

}  // namespace
}  // namespace saku
