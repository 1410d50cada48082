// --delta-t in the subcommands: the modern Delta T reaches every table, and every instant
// stands on the eclipse's UT date (the element files count t0 on the TD date, which in the
// far past is often the day after).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "batch_run.h"

namespace saku::batch_test {
namespace {

class BatchDeltaT : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!catalogueBundled()) GTEST_SKIP() << "no element catalogue in data/";
  }
};

std::vector<std::vector<std::string>> csvRows(const BatchRun& r) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& l : lines(r.out)) rows.push_back(csvFields(l));
  return rows;
}

TEST_F(BatchDeltaT, TwentyTwentyFourAprilEightUnderEachModel) {
  struct Case {
    const char* model;
    double deltaT;
    const char* greatest;
  } cases[] = {{"classic", 87.79, "2024-04-08T18:17:01.6Z"},
               {"modern", 69.07, "2024-04-08T18:17:20.3Z"}};
  for (const Case& c : cases) {
    const BatchRun r = runBatch("eclipses --from 2024 --to 2024 --format csv --delta-t " +
                                std::string(c.model) + " --data '" + dataDir() + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = csvRows(r);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0][5], "delta_t_s");
    EXPECT_EQ(rows[1][0], "2024-04-08");
    EXPECT_NEAR(std::atof(rows[1][5].c_str()), c.deltaT, 0.01) << c.model;
    EXPECT_EQ(rows[1][6], c.greatest) << c.model;
  }
}

// Over spans where Delta T is hours (and the TD date differs from the UT one for a good part
// of the eclipses) and near 2164 March 22/23, which the modern model moves past midnight:
// each row's instant of greatest eclipse falls on its date.
TEST_F(BatchDeltaT, GreatestEclipseFallsOnTheDateShown) {
  for (const char* model : {"classic", "modern"}) {
    for (const char* span : {"--from -1700 --to -1600", "--from 2160 --to 2170"}) {
      const BatchRun r = runBatch(std::string("eclipses --format csv ") + span +
                                  " --delta-t " + model + " --data '" + dataDir() + "'");
      ASSERT_EQ(r.status, 0) << r.err;
      const auto rows = csvRows(r);
      ASSERT_GT(rows.size(), 10u);
      for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_EQ(rows[i][6].substr(0, rows[i][0].size()), rows[i][0])
            << model << " " << span << ": " << rows[i][0] << " " << rows[i][6];
    }
  }
  const BatchRun modern = runBatch("eclipses --format csv --from 2164 --to 2164 --delta-t modern "
                                   "--data '" + dataDir() + "'");
  const auto rows = csvRows(modern);
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[1][0], "2164-03-23");
  EXPECT_EQ(rows[1][6].rfind("2164-03-23T00:00:", 0), 0u) << rows[1][6];
}

// local and line take the model too: their UT instants move (by some tens of seconds: the
// UT scale moves by the difference of the two Delta T values, 18.7 s, and the Earth turns
// under the shadow by as much), and their hour columns count from 0 h of the date shown.
TEST_F(BatchDeltaT, LocalAndLineFollowTheModel) {
  const std::string data = " --data '" + dataDir() + "'";
  const BatchRun classic =
      runBatch("local 2024-04-08 --site -104.14,25.29 --format csv --delta-t classic" + data);
  const BatchRun modern =
      runBatch("local 2024-04-08 --site -104.14,25.29 --format csv --delta-t modern" + data);
  ASSERT_EQ(classic.status, 0) << classic.err;
  ASSERT_EQ(modern.status, 0) << modern.err;
  const auto c = csvRows(classic), m = csvRows(modern);
  ASSERT_EQ(c.size(), m.size());
  for (size_t i = 1; i < c.size(); ++i) {
    const double shift = (std::atof(c[i][2].c_str()) - std::atof(m[i][2].c_str())) * 3600.0;
    EXPECT_GT(std::fabs(shift), 1.0) << c[i][0];
    EXPECT_LT(std::fabs(shift), 120.0) << c[i][0];
  }
  const BatchRun line = runBatch("line 2024-04-08 --format csv --delta-t modern" + data);
  ASSERT_EQ(line.status, 0) << line.err;
  const BatchRun lineClassic = runBatch("line 2024-04-08 --format csv --delta-t classic" + data);
  EXPECT_NE(line.out, lineClassic.out);
  // -1613 Aug 31, 23:25 UT (classic): its TD date is Sep 1; the hours still count from Aug 31.
  const BatchRun past =
      runBatch("local -1613-08-31 --site 143.58,-70.46 --format csv --delta-t classic" + data);
  ASSERT_EQ(past.status, 0) << past.err;
  bool maximum = false;
  for (const auto& row : csvRows(past)) {
    if (row[0] != "maximum") continue;
    maximum = true;
    EXPECT_EQ(row[1].rfind("-1613-08-31T23:", 0), 0u) << row[1];
    EXPECT_NEAR(std::atof(row[2].c_str()), 23.41, 0.01);
  }
  EXPECT_TRUE(maximum) << past.out;
}

// path: the greatest eclipse's time, the curves and the label line of the SAVE file.
TEST_F(BatchDeltaT, PathFollowsTheModel) {
  const std::string data = " --data '" + dataDir() + "'";
  struct Case {
    const char* model;
    const char* when;   // greatest eclipse in the KML (proleptic Gregorian)
    const char* label;  // the label line of the .llm text (the shown, Julian, date)
  } cases[] = {{"classic", "<when>-1613-08-17T23:24:46.6Z</when>", "-1613. 8.31 ;"},
               {"modern", "<when>-1613-08-18T00:01:07.4Z</when>", "-1613. 9. 1 ;"}};
  for (const Case& c : cases) {
    const std::string model = std::string(" --delta-t ") + c.model;
    const BatchRun kml = runBatch("path -1613-08 --format kml" + model + data);
    ASSERT_EQ(kml.status, 0) << kml.err;
    EXPECT_NE(kml.out.find(c.when), std::string::npos) << c.model;
    const BatchRun llm = runBatch("path -1613-08 --format llm" + model + data);
    ASSERT_EQ(llm.status, 0) << llm.err;
    EXPECT_NE(llm.out.find(c.label), std::string::npos) << c.model;
  }
}

TEST_F(BatchDeltaT, MissingTableIsNamedWithStatusOne) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("saku-batch-dt-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(dataDir() + "/ecad22.PRN", dir / "ecad22.PRN");
  for (const char* command : {"eclipses --from 2024 --to 2024", "local 2024-04-08 --site 0,0",
                              "line 2024-04-08", "path 2024-04-08"}) {
    const BatchRun r = runBatch(std::string(command) + " --delta-t modern --data '" +
                                dir.string() + "'");
    EXPECT_EQ(r.status, 1) << command;
    EXPECT_NE(r.err.find((dir / "deltat.tab").string() + ": missing or unreadable"),
              std::string::npos)
        << command << ": " << r.err;
    EXPECT_EQ(r.out, "") << command;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace saku::batch_test
