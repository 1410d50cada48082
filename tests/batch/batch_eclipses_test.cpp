// The filters and columns of `saku eclipses` through the real binary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch_run.h"

namespace saku::batch_test {
namespace {

class BatchEclipses : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!catalogueBundled()) GTEST_SKIP() << "no element catalogue in data/";
  }
};

// The first field of every row after the header.
std::vector<std::string> dates(const std::string& csv) {
  std::vector<std::string> d;
  const auto ls = lines(csv);
  for (std::size_t i = 1; i < ls.size(); ++i) d.push_back(csvFields(ls[i])[0]);
  return d;
}

TEST_F(BatchEclipses, FiltersChooseTheRows) {
  struct Case {
    std::string args;
    std::vector<std::string> dates;
  } cases[] = {
      {"--from 2000 --to 2100 --saros 139",
       {"2006-03-29", "2024-04-08", "2042-04-20", "2060-04-30", "2078-05-11", "2096-05-22"}},
      {"--from 2023 --to 2025 --type central", {"2023-04-20", "2023-10-14", "2024-04-08", "2024-10-02"}},
      {"--from 2023 --to 2025 --type 7", {"2023-04-20", "2023-10-14", "2024-04-08", "2024-10-02"}},
      {"--from 2023 --to 2025 --type partial", {"2025-03-29", "2025-09-21"}},
      {"--from 2023 --to 2025 --type 1", {"2025-03-29", "2025-09-21"}},
      {"--from 2020 --to 2040 --type hybrid", {"2023-04-20", "2031-11-14"}},
      {"--from 2024 --to 2024", {"2024-04-08", "2024-10-02"}},
      {"--from 2024 --to 2024 --type total --saros 144", {}},
      // Tokyo: 2008-08-01 passes the selection (Sun at -14.4 degrees at the maximum) but is
      // seen nowhere above the horizon; 2010-01-15 begins just before sunset.
      {"--from 2008 --to 2010 --site 139.77,35.68 --min-magnitude 0.5",
       {"2008-08-01", "2009-07-22", "2010-01-15"}},
      {"--from 2008 --to 2010 --site 139.77,35.68 --min-magnitude 0.5 --visible",
       {"2009-07-22", "2010-01-15"}},
      {"--from 2008 --to 2010 --site 139.77,35.68 --min-magnitude 0.76", {"2008-08-01", "2010-01-15"}},
      // The first entries of ecbc28.PRN, negative years written with four digits.
      {"--from -3000 --to -2999", {"-3000-04-10", "-3000-10-03", "-2999-03-01", "-2999-03-30", "-2999-08-24", "-2999-09-23"}},
      {"--from -5000 --to -2999 --type annular", {"-3000-10-03"}},  // the span is cut to the catalogue
  };
  for (const auto& c : cases) {
    const BatchRun r = runBatch("eclipses --format csv " + c.args + " --data '" + dataDir() + "'");
    EXPECT_EQ(r.status, 0) << c.args << r.err;
    EXPECT_EQ(dates(r.out), c.dates) << c.args << "\n" << r.out;
  }
}

TEST_F(BatchEclipses, ColumnsOfTheSiteRowsAndJsonNulls) {
  const BatchRun csv = runBatch("eclipses --format csv --from 2009 --to 2009 --site 139.77,35.68 "
                                "--min-magnitude 0.5 --delta-t classic --data '" + dataDir() + "'");
  ASSERT_EQ(csv.status, 0) << csv.err;
  const auto ls = lines(csv.out);
  ASSERT_EQ(ls.size(), 2u) << csv.out;
  EXPECT_EQ(ls[0],
            "date,type,type_code,saros,jd_td,delta_t_s,greatest_ut,greatest_lon,greatest_lat,"
            "magnitude,gamma,duration_s,width_km,max_ut,site_magnitude,sun_altitude,c1_ut,c2_ut,"
            "c3_ut,c4_ut,visible,site_kind,site_obscuration,site_duration_s,central_distance_km,"
            "central_side,delta_t_model");
  const auto f = csvFields(ls[1]);
  ASSERT_EQ(f.size(), 27u);
  EXPECT_EQ(f[0], "2009-07-22");
  EXPECT_EQ(f[1], "total");
  EXPECT_EQ(f[2], "2");
  EXPECT_EQ(f[3], "136");
  EXPECT_EQ(f[6].substr(0, 16), "2009-07-22T02:35");  // greatest eclipse over the Pacific
  EXPECT_EQ(f[16], "2009-07-22T00:55:27.8Z");
  EXPECT_EQ(f[17], "");  // Tokyo lies outside the umbra: no second and third contact
  EXPECT_EQ(f[18], "");
  EXPECT_EQ(f[19], "2009-07-22T03:30:11.1Z");
  EXPECT_EQ(f[20], "true");
  EXPECT_EQ(f[21], "partial");
  EXPECT_EQ(f[26], "classic");
  const BatchRun json = runBatch("eclipses --format json --from 2009 --to 2009 --site 139.77,35.68 "
                                 "--min-magnitude 0.5 --data '" + dataDir() + "'");
  EXPECT_NE(json.out.find("\"c2_ut\": null, \"c3_ut\": null"), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"type\": \"total\", \"type_code\": 2, \"saros\": 136"), std::string::npos);
  // The partial eclipses have no duration or width.
  const BatchRun partial = runBatch("eclipses --format json --from 2025 --to 2025 --type partial --data '" +
                                    dataDir() + "'");
  EXPECT_NE(partial.out.find("\"duration_s\": null, \"width_km\": null"), std::string::npos) << partial.out;
}

TEST_F(BatchEclipses, InstantsFallOnTheirOwnDayWhenTheElementsCountFromTheNextMidnight) {
  // Greatest eclipse of 2012 May 20 is at 23:53 TD; its elements count from 0h of May 21
  // (t0 = 0), while the file dates the eclipse May 20. Seen from Tokyo it began at 21:19 UT
  // on May 20 and ended after midnight.
  const BatchRun r = runBatch("eclipses --format csv --from 2012 --to 2012 --type annular "
                              "--site 139.77,35.68 --delta-t classic --data '" + dataDir() + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto ls = lines(r.out);
  ASSERT_EQ(ls.size(), 2u) << r.out;
  const auto f = csvFields(ls[1]);
  EXPECT_EQ(f[0], "2012-05-20");
  EXPECT_EQ(f[6].substr(0, 16), "2012-05-20T23:52");
  EXPECT_EQ(f[13].substr(0, 16), "2012-05-20T22:34");
  EXPECT_EQ(f[16].substr(0, 16), "2012-05-20T21:18");
  EXPECT_EQ(f[19].substr(0, 16), "2012-05-21T00:02");
  const BatchRun local = runBatch("local 2012-05-20 --site 139.77,35.68 --format csv "
                                  "--delta-t classic --data '" + dataDir() + "'");
  EXPECT_NE(local.out.find("\nmaximum,2012-05-20T22:34:23.9Z,22.57"), std::string::npos) << local.out;
  EXPECT_NE(local.out.find("\nC4,2012-05-21T00:02:30.7Z,24.04"), std::string::npos) << local.out;
}

}  // namespace
}  // namespace saku::batch_test
