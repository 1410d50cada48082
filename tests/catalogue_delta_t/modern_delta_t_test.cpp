// The modern Delta T: the committed table against the Swiss Ephemeris' own test program, the
// table reader on damaged files, the one function that gives an eclipse its Delta T under
// the chosen model, and the UT date that Delta T gives the eclipse.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "catalogue/calendar.h"
#include "catalogue/delta_t.h"
#include "catalogue/delta_t_table.h"
#include "catalogue/eclipse_delta_t.h"

namespace saku {
namespace {

const std::string kDataDir = std::string(SAKU_SOURCE_DIR) + "/data";
const std::string kTablePath = kDataDir + "/deltat.tab";

double yearOf(double jdUT) { return 2000.0 + (jdUT - 2451545.0) / 365.25; }

// Delta T printed by swetest 2.10.03 (Debian package swetest) with the DE431 files:
//   swetest -bj<JD> -ut -p0 -edir/usr/share/libswe/ephe     ("delta t: ... sec")
struct SwetestValue {
  double jdUT;
  double seconds;
};
const SwetestValue kSwetest[] = {
    {625477.6250, 75038.142707},    // -2999.5
    {990435.4250, 46988.114075},    // -2000.3
    {1355539.3250, 25411.533415},   // -1000.7
    {1538346.9500, 16772.595248},   // -500.2
    {1721191.1000, 10553.170969},   // 0.4
    {2067521.1500, 1740.414422},    // 948.6
    {2195906.5250, 624.498236},     // 1300.1
    {2309426.2250, 75.689983},      // 1610.9
    {2323817.0750, 43.109112},      // 1650.3
    {2342262.2000, 14.015149},      // 1700.8
    {2378568.0500, 18.517080},      // 1800.2
    {2402090.1500, 8.464849},       // 1864.6
    {2415220.8875, -1.335560},      // 1900.55
    {2435145.2750, 31.100279},      // 1955.1
    {2446194.0875, 54.532701},      // 1985.35
    {2451618.0500, 63.887634},      // 2000.2
    {2457717.7250, 68.547295},      // 2016.9
    {2460408.8505, 69.074423},      // 2024 April 8, 18:24 UT
    {2461260.6500, 68.832346},      // 2026.6
    {2466264.5750, 71.879725},      // 2040.3
    {2484746.2250, 89.137738},      // 2090.9
    {2506478.6000, 121.938227},     // 2150.4
    {2634206.5250, 855.329482},     // 2500.1
    {2817014.1500, 3296.410073},    // 3000.6
    {3036054.5750, 8365.634532},    // 3600.3
    {3181862.3750, 13036.018604},   // 3999.5
};

double toleranceAt(double year, double seconds) {
  if (year >= 1620.0 && year <= 2100.0) return 0.05;
  return std::max(0.5, 1e-5 * std::fabs(seconds));
}

TEST(ModernDeltaT, CommittedTableAgreesWithSwetest) {
  DeltaTTable table;
  std::string message;
  ASSERT_TRUE(readDeltaTTable(kTablePath, table, message)) << message;
  double worstFine = 0, worstCoarse = 0;
  for (const SwetestValue& v : kSwetest) {
    const double year = yearOf(v.jdUT);
    const double error = std::fabs(tableDeltaT(table, year) - v.seconds);
    EXPECT_LE(error, toleranceAt(year, v.seconds)) << "year " << year;
    double& worst = year >= 1620.0 && year <= 2100.0 ? worstFine : worstCoarse;
    worst = std::max(worst, error);
  }
  std::printf("table vs swetest: worst %.4f s in 1620-2100 (tolerance 0.05 s), %.4f s elsewhere "
              "(tolerance max(0.5 s, 1e-5))\n",
              worstFine, worstCoarse);
}

// The recorded values are what swetest prints today (skipped where swetest is not installed;
// scripts/test.sh installs it).
TEST(ModernDeltaT, RecordedValuesAreWhatSwetestPrints) {
  if (std::system("command -v swetest >/dev/null 2>&1") != 0) GTEST_SKIP() << "no swetest";
  for (const SwetestValue& v : kSwetest) {
    char command[160];
    std::snprintf(command, sizeof command,
                  "swetest -bj%.4f -ut -p0 -edir/usr/share/libswe/ephe 2>&1", v.jdUT);
    FILE* pipe = popen(command, "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
    const size_t at = out.find("delta t:");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_NEAR(std::atof(out.c_str() + at + 8), v.seconds, 1e-6) << command;
  }
}

TEST(ModernDeltaT, TableCoversTheCatalogueAndIsFineWhereItWiggles) {
  DeltaTTable table;
  std::string message;
  ASSERT_TRUE(readDeltaTTable(kTablePath, table, message)) << message;
  EXPECT_LE(table.years.front(), kFirstTableYear);
  EXPECT_GE(table.years.back(), kLastTableYear);
  std::ifstream in(kTablePath);
  std::string first;
  std::getline(in, first);
  EXPECT_NE(first.find("swe_deltat_ex"), std::string::npos) << first;
  EXPECT_NE(first.find("DE431"), std::string::npos) << first;
}

// A small table text with the right first line.
std::string tableText(const std::string& rows) {
  return "# saku Delta T table: test\n" + rows;
}

TEST(ModernDeltaT, ReaderAcceptsCommentsBlanksAndCrLf) {
  std::istringstream in(tableText("# comment\r\n\r\n-3001 10\r\n  0 20 \r\n4001\t30\r\n"));
  DeltaTTable table;
  std::string message;
  ASSERT_TRUE(parseDeltaTTable(in, "t.tab", table, message)) << message;
  ASSERT_EQ(table.years.size(), 3u);
  EXPECT_EQ(table.seconds[1], 20.0);
}

// Delta T at both ends of its range, and a comment without a line end after the last row.
TEST(ModernDeltaT, ReaderAcceptsTheEndsOfTheRangeAndATrailingCommentWithoutLineEnd) {
  for (const std::string& text :
       {tableText("-3001 172800\n0 -3600\n4001 30\n"), tableText("-3001 10\n4001 30\n# end"),
        std::string("# saku Delta T table\r-3001 10\r4001 30\r")}) {
    std::istringstream in(text);
    DeltaTTable table;
    std::string message;
    EXPECT_TRUE(parseDeltaTTable(in, "t.tab", table, message)) << message << "\n" << text;
  }
}

TEST(ModernDeltaT, DamagedTablesAreRefusedWithTheFileAndLine) {
  struct Case {
    const char* what;
    std::string text;
    const char* expected;  // part of the message
  } cases[] = {
      {"empty", "", "t.tab: empty file"},
      {"not a table", "1 2\n", "t.tab: not a Delta T table"},
      {"one number", tableText("-3001 10\n0\n4001 30\n"), "t.tab damaged at line 3"},
      {"three numbers", tableText("-3001 10\n0 20 5\n4001 30\n"), "t.tab damaged at line 3"},
      {"a word", tableText("-3001 10\n0 twenty\n4001 30\n"), "t.tab damaged at line 3"},
      {"not finite", tableText("-3001 10\n0 nan\n4001 30\n"), "t.tab damaged at line 3"},
      {"years out of order", tableText("-3001 10\n0 20\n-5 21\n4001 30\n"),
       "t.tab damaged at line 4: the years must increase"},
      {"a repeated year", tableText("-3001 10\n0 20\n0 21\n4001 30\n"), "line 4"},
      {"cut short", tableText("-3001 10\n0 20\n2000 30\n"), "do not reach"},
      {"starts too late", tableText("-2000 10\n4001 30\n"), "do not reach"},
      {"header only", tableText(""), "do not reach"},
      {"an absurd Delta T", tableText("-3001 10\n2024.00 1e300\n4001 30\n"),
       "t.tab damaged at line 3: a Delta T the Earth's rotation never gives"},
      {"a Delta T of minus two hours", tableText("-3001 10\n0 -7200\n4001 30\n"),
       "t.tab damaged at line 3"},
      {"a Delta T of three days", tableText("-3001 259200\n0 20\n4001 30\n"),
       "t.tab damaged at line 2"},
      {"cut inside its last number", tableText("-3001 10\n0 20\n4001 3"),
       "t.tab damaged at line 4: its last row has no line end"},
      {"cut inside the last row of a file of CR line ends", "# saku Delta T table\r-3001 10\r4001 3",
       "t.tab damaged at line 3: its last row has no line end"},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    DeltaTTable table{{1.0}, {2.0}};
    std::string message;
    EXPECT_FALSE(parseDeltaTTable(in, "t.tab", table, message)) << c.what;
    EXPECT_NE(message.find(c.expected), std::string::npos) << c.what << ": " << message;
    EXPECT_TRUE(table.years.empty()) << c.what;
  }
  DeltaTTable table;
  std::string message;
  EXPECT_FALSE(readDeltaTTable("/nonexistent/deltat.tab", table, message));
  EXPECT_EQ(message, "/nonexistent/deltat.tab: missing or unreadable");
}

TEST(ModernDeltaT, InterpolationIsLinearAndGoesOnAlongTheEndRows) {
  const DeltaTTable table{{-3001, 0, 10, 4001}, {100, 50, 70, 1000}};
  struct Case {
    double year, seconds;
  } cases[] = {{-3001, 100}, {0, 50}, {5, 60}, {2.5, 55}, {10, 70}, {-3002, 100 + 50.0 / 3001},
               {4002, 1000 + 930.0 / 3991}};
  for (const Case& c : cases) EXPECT_NEAR(tableDeltaT(table, c.year), c.seconds, 1e-9) << c.year;
  EXPECT_TRUE(std::isnan(tableDeltaT(table, std::nan(""))));
}

// A data folder of our own holding a copy of the committed table.
class TableFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("saku-deltat-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    modern.deltaTModel = DeltaTModel::kModern;
    modern.dataDirectory = dir_.string();
    classic.dataDirectory = dir_.string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void copyTable() { std::filesystem::copy_file(kTablePath, dir_ / "deltat.tab"); }
  std::filesystem::path dir_;
  RunSettings classic, modern;
};

EclipseRecord recordAt(double julianDayTD) {
  EclipseRecord r;
  r.julianDay = julianDayTD;
  return r;
}

TEST_F(TableFolder, ClassicIsTheProgramsOwnAndReadsNothing) {
  std::string message;
  EXPECT_TRUE(prepareDeltaT(classic, message));  // no table in the folder
  for (double jd : {625477.6, 1538346.95, 2378568.05, 2451545.0, 2460409.26284, 3181862.4}) {
    EXPECT_EQ(eclipseDeltaT(recordAt(jd), classic), deltaTSeconds((jd - 2451545.0) / 36525.0));
  }
}

TEST_F(TableFolder, ModernIsTheTableAtTheUtInstantOfGreatestEclipse) {
  copyTable();
  std::string message;
  ASSERT_TRUE(prepareDeltaT(modern, message)) << message;
  // 2024 April 8, greatest eclipse at JD(TD) 2460409.262840: 18:17 UT, Delta T 69.07 s.
  const double dt2024 = eclipseDeltaT(recordAt(2460409.262840), modern);
  EXPECT_NEAR(dt2024, 69.07, 0.01);
  // In -2999 Delta T is 21 hours: the table is read at the UT instant, not at the TD one.
  DeltaTTable table;
  ASSERT_TRUE(readDeltaTTable(kTablePath, table, message));
  const double jdTD = 625477.6250 + 75038.142707 / 86400.0;
  const double dtFarPast = eclipseDeltaT(recordAt(jdTD), modern);
  EXPECT_NEAR(dtFarPast, 75038.142707, 0.75);
  EXPECT_NEAR(dtFarPast, tableDeltaT(table, yearOf(jdTD - dtFarPast / 86400.0)), 1e-6);
  EXPECT_GT(std::fabs(dtFarPast - tableDeltaT(table, yearOf(jdTD))), 0.05);
}

TEST_F(TableFolder, TheTableIsReadOnceARun) {
  copyTable();
  std::string message;
  ASSERT_TRUE(prepareDeltaT(modern, message)) << message;
  const double before = eclipseDeltaT(recordAt(2460409.26), modern);
  std::filesystem::remove(dir_ / "deltat.tab");
  EXPECT_TRUE(prepareDeltaT(modern, message));
  EXPECT_EQ(eclipseDeltaT(recordAt(2460409.26), modern), before);
}

TEST_F(TableFolder, MissingOrDamagedTableIsNamedNeverReplaced) {
  std::string message;
  EXPECT_FALSE(prepareDeltaT(modern, message));
  EXPECT_EQ(message, (dir_ / "deltat.tab").string() + ": missing or unreadable");
  EXPECT_THROW(eclipseDeltaT(recordAt(2460409.26), modern), DeltaTTableError);
  std::ofstream(dir_ / "deltat.tab") << tableText("-3001 10\n0 x\n");
  EXPECT_FALSE(prepareDeltaT(modern, message));
  EXPECT_EQ(message, (dir_ / "deltat.tab").string() + " damaged at line 3: a row is a year and "
                                                       "a Delta T in seconds");
  try {
    eclipseDeltaT(recordAt(2460409.26), modern);
    ADD_FAILURE() << "no error for a damaged table";
  } catch (const DeltaTTableError& e) {
    EXPECT_EQ(std::string(e.what()), message);
  }
}

// A record dated (year, month, day) in the file whose greatest eclipse falls `seconds` before
// the end of that UT day (negative: after its start) under the classic Delta T.
EclipseRecord nearMidnight(int year, int month, int day, double seconds) {
  EclipseRecord r;
  r.year = year;
  r.month = month;
  r.day = day;
  const double midnight = seconds > 0 ? jdFromCalendar(year, month, day + 1.0)
                                      : jdFromCalendar(year, month, day);
  double jd = midnight - seconds / 86400.0;
  for (int i = 0; i < 3; ++i)
    jd = midnight - seconds / 86400.0 + deltaTSeconds((jd - 2451545.0) / 36525.0) / 86400.0;
  r.julianDay = jd;
  r.deltaT = deltaTSeconds((jd - 2451545.0) / 36525.0);
  return r;
}

TEST(EclipseDate, ClassicDeltaTKeepsTheFilesDate) {
  for (double seconds : {5.0, -5.0, 3600.0}) {
    const EclipseRecord r = nearMidnight(2164, 3, 22, seconds);
    const EclipseDate d = eclipseDateUT(r);
    EXPECT_EQ(d.year, 2164);
    EXPECT_EQ(d.month, 3);
    EXPECT_EQ(d.day, 22);
  }
}

TEST(EclipseDate, AnotherDeltaTMovesTheDateAcrossMidnight) {
  struct Case {
    int year, month, day;
    double secondsToMidnight;  // before the end of the day (+) or after its start (-)
    double deltaTChange;       // seconds added to the classic Delta T
    int expectedYear, expectedMonth, expectedDay;
    const char* what;
  } cases[] = {
      {2164, 3, 22, 60, -168, 2164, 3, 23, "a smaller Delta T: later in UT, the next day"},
      {2164, 3, 22, 200, -168, 2164, 3, 22, "not far enough to reach midnight"},
      {365, 10, 31, -900, 1168, 365, 10, 30, "a larger Delta T: the day before"},
      {-1613, 8, 31, 2000, -2181, -1613, 9, 1, "into the next month"},
      {2023, 12, 31, 10, -20, 2024, 1, 1, "into the next year"},
      {2024, 3, 1, -10, 20, 2024, 2, 29, "back into a leap day"},
      {1900, 3, 1, -10, 20, 1900, 2, 28, "1900 has no 29 February (Gregorian)"},
      {1300, 3, 1, -10, 20, 1300, 2, 29, "1300 has one (Julian calendar)"},
      {1582, 10, 4, 10, -20, 1582, 10, 15, "the Gregorian reform"},
      {-500, 1, 1, -10, 20, -501, 12, 31, "back across a year before 1 BC"},
      {3000, 6, 15, 7200, -3 * 86400.0, 3000, 6, 18, "several days"},
  };
  for (const Case& c : cases) {
    EclipseRecord r = nearMidnight(c.year, c.month, c.day, c.secondsToMidnight);
    r.deltaT += c.deltaTChange;
    const EclipseDate d = eclipseDateUT(r);
    EXPECT_EQ(d.year, c.expectedYear) << c.what;
    EXPECT_EQ(d.month, c.expectedMonth) << c.what;
    EXPECT_EQ(d.day, c.expectedDay) << c.what;
  }
}

TEST(EclipseDate, ADamagedRecordKeepsItsDate) {
  EclipseRecord r;
  r.year = 2024;
  r.month = 4;
  r.day = 8;
  r.julianDay = std::nan("");
  r.deltaT = 69;
  EXPECT_EQ(eclipseDateUT(r).day, 8);
  r.julianDay = 2460409.26;
  r.deltaT = std::nan("");
  EXPECT_EQ(eclipseDateUT(r).day, 8);
  r.deltaT = -1e300;  // days beyond any calendar
  EXPECT_EQ(eclipseDateUT(r).day, 8);
  r.deltaT = 86400;   // a day before, but the month is no month
  r.month = 1e200;
  EXPECT_EQ(eclipseDateUT(r).month, 1e200);
}

}  // namespace
}  // namespace saku
