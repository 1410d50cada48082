// The meridians of `saku line` within -180..180 with the local mean time of the day the
// meridian has, the default meridians centred on greatest eclipse, and `eclipses --saros` for
// the series numbered below 0, through the real binary.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "batch_run.h"

namespace saku::batch_test {
namespace {

class BatchMeridians : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!catalogueBundled()) GTEST_SKIP() << "no element catalogue in data/";
  }
  static std::vector<std::vector<std::string>> csvRows(const std::string& args) {
    const BatchRun r = runBatch(args + " --format csv --data '" + dataDir() + "'");
    EXPECT_EQ(r.status, 0) << args << "\n" << r.err;
    std::vector<std::vector<std::string>> rows;
    const auto ls = lines(r.out);
    for (std::size_t i = 1; i < ls.size(); ++i) rows.push_back(csvFields(ls[i]));
    return rows;
  }
};

// Columns of the line CSV.
constexpr int kLongitude = 0, kUt = 4, kUtHours = 5, kLmtHours = 6;

TEST_F(BatchMeridians, LineMeridiansStayWithin180DegreesAndKeepTheirLocalDay) {
  // 2012-05-20: greatest eclipse at 176.3 E, the day line crossed at 00:00 UT of May 21.
  // The rows the LINE screen shows: 130 ... 180, then -170 ... -130.
  const auto rows = csvRows("line 2012-05-20 --delta-t classic");
  ASSERT_EQ(rows.size(), 11u);
  const char* const longitudes[] = {"130", "140", "150", "160", "170", "180",
                                    "-170", "-160", "-150", "-140", "-130"};
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(rows[i][kLongitude], longitudes[i]) << "row " << i;
  // At 170 E the central line passes at 23:39 UT, LMT 10:59 of May 21 (34.99 h of May 20);
  // at 170 W at 00:19 UT of May 21, LMT 12:59 of May 20 -- as the screen shows.
  struct Shown { std::size_t row; const char* ut; double lmtHours; };
  const Shown shown[] = {{4, "2012-05-20T23:39:06.6Z", 34.98517},
                         {5, "2012-05-21T00:00:14.5Z", 36.00404},
                         {6, "2012-05-21T00:19:48.5Z", 12.99681},
                         {10, "2012-05-21T01:20:51.3Z", 16.68092}};
  double worst = 0;
  for (const Shown& s : shown) {
    EXPECT_EQ(rows[s.row][kUt], s.ut);
    worst = std::fmax(worst, std::fabs(std::stod(rows[s.row][kLmtHours]) - s.lmtHours));
  }
  std::printf("worst local mean time error %.2g h (tolerance 1e-5 h)\n", worst);
  EXPECT_LT(worst, 1e-5);
  // Local mean time is never half a day or more from UT, whichever way a meridian is named.
  for (const auto& row : rows) {
    const double difference = std::stod(row[kLmtHours]) - std::stod(row[kUtHours]);
    EXPECT_LE(std::fabs(difference), 12.0 + 1e-9) << row[kLongitude];
  }
  // A meridian given beyond 180 is the same meridian.
  EXPECT_EQ(csvRows("line 2012-05-20 --count 2 --from 205"),
            csvRows("line 2012-05-20 --count 2 --from -155"));
}

TEST_F(BatchMeridians, DefaultMeridiansAreCentredOnGreatestEclipse) {
  struct Case { const char* date; const char* step; std::vector<std::string> longitudes; };
  const Case cases[] = {
      // Greatest eclipse at 97.66 W: centred on 100 W.
      {"-3000-10-03", "10", {"-150", "-140", "-130", "-120", "-110", "-100", "-90", "-80", "-70",
                             "-60", "-50"}},
      // Westward steps; 2024-04-08 greatest eclipse at 104.07 W: on 105 W in steps of 15.
      {"2024-04-08", "-15", {"-30", "-45", "-60", "-75", "-90", "-105", "-120", "-135", "-150",
                             "-165", "-180"}},
  };
  for (const Case& c : cases) {
    const auto rows = csvRows(std::string("line ") + c.date + " --step " + c.step + " --delta-t classic");
    std::vector<std::string> got;
    for (const auto& row : rows) got.push_back(row[kLongitude]);
    EXPECT_EQ(got, c.longitudes) << c.date;
  }
}

TEST_F(BatchMeridians, SarosSeriesBelowZeroAreListed) {
  // Series -14 runs from the catalogue's first years; its members follow each other by one
  // saros of 6585.32 days.
  const auto rows = csvRows("eclipses --saros -14");
  ASSERT_GE(rows.size(), 10u);
  EXPECT_EQ(rows[0][0], "-3000-10-03");
  double worst = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i][3], "-14") << rows[i][0];
    if (i > 0)
      worst = std::fmax(worst, std::fabs(std::stod(rows[i][4]) - std::stod(rows[i - 1][4]) - 6585.32));
  }
  std::printf("%zu eclipses of Saros -14; worst spacing off one saros %.3f d (tolerance 0.5 d)\n",
              rows.size(), worst);
  EXPECT_LT(worst, 0.5);
  // The greatest eclipse's longitude is within 180 degrees of Greenwich as on the path map.
  for (const auto& row : rows) EXPECT_LE(std::fabs(std::stod(row[7])), 180.0) << row[0];
}

}  // namespace
}  // namespace saku::batch_test
