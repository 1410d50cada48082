// saku local as an observer plans with it: the C1-C4 rows with the Sun's place, today's
// Delta T by default and named in every output, the sites by coordinates in every spelling,
// the height of the site, the sites from which nothing is seen, and the civil time of a zone
// from the system's time-zone database.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "batch_run.h"

namespace saku::batch_test {
namespace {

class BatchLocal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!catalogueBundled()) GTEST_SKIP() << "no element catalogue in data/";
  }
  std::string data() const { return " --data '" + dataDir() + "'"; }
};

using Row = std::map<std::string, std::string>;

std::vector<Row> readCsv(const std::string& text) {
  const auto ls = lines(text);
  std::vector<Row> rows;
  if (ls.empty()) return rows;
  const auto header = csvFields(ls[0]);
  for (std::size_t i = 1; i < ls.size(); ++i) {
    const auto f = csvFields(ls[i]);
    EXPECT_EQ(f.size(), header.size()) << ls[i];
    Row row;
    for (std::size_t c = 0; c < header.size() && c < f.size(); ++c) row[header[c]] = f[c];
    rows.push_back(row);
  }
  return rows;
}

const Row& eventRow(const std::vector<Row>& rows, const std::string& event) {
  for (const Row& r : rows)
    if (r.at("event") == event) return r;
  static const Row none;
  ADD_FAILURE() << "no row " << event;
  return none;
}

TEST_F(BatchLocal, TodaysDeltaTByDefaultAndNamedInEveryFormat) {
  const std::string site = "local 2026-08-12 --site -3.70,42.34";
  const BatchRun byDefault = runBatch(site + " --format csv" + data());
  const BatchRun modern = runBatch(site + " --format csv --delta-t modern" + data());
  const BatchRun classic = runBatch(site + " --format csv --delta-t classic" + data());
  ASSERT_EQ(byDefault.status, 0) << byDefault.err;
  EXPECT_EQ(byDefault.out, modern.out);
  const auto m = readCsv(modern.out), c = readCsv(classic.out);
  ASSERT_FALSE(m.empty());
  ASSERT_FALSE(c.empty());
  EXPECT_EQ(m[0].at("delta_t_model"), "modern");
  EXPECT_EQ(c[0].at("delta_t_model"), "classic");
  EXPECT_NEAR(std::atof(m[0].at("delta_t_s").c_str()), 68.8, 0.5);
  EXPECT_NEAR(std::atof(c[0].at("delta_t_s").c_str()), 90.0, 3.0);
  // The classic Delta T puts second contact at Burgos some 20 s early.
  const double shift = (std::atof(eventRow(m, "C2").at("ut_hours").c_str()) -
                        std::atof(eventRow(c, "C2").at("ut_hours").c_str())) * 3600.0;
  EXPECT_GT(shift, 15.0);
  EXPECT_LT(shift, 25.0);
  const BatchRun json = runBatch(site + " --format json" + data());
  EXPECT_NE(json.out.find("\"delta_t\": {\"model\": \"modern\", \"seconds\": 68.8"), std::string::npos)
      << json.out;
  const BatchRun table = runBatch(site + data());
  EXPECT_NE(table.out.find("Delta T: modern, 68.8 s\n"), std::string::npos) << table.out;
}

// The other tables name their Delta T too: the model beside the value on every row.
TEST_F(BatchLocal, EveryTableNamesItsDeltaT) {
  for (const char* command : {"eclipses --from 2024 --to 2024", "line 2024-04-08",
                              "eclipses --from 2024 --to 2024 --site -96.8,32.78"}) {
    for (const char* model : {"modern", "classic"}) {
      SCOPED_TRACE(std::string(command) + " " + model);
      const std::string args = std::string(command) + " --format csv" +
                               (std::string(model) == "classic" ? " --delta-t classic" : "");
      const auto rows = readCsv(runBatch(args + data()).out);
      ASSERT_FALSE(rows.empty());
      for (const Row& r : rows) EXPECT_EQ(r.at("delta_t_model"), model);
      EXPECT_NEAR(std::atof(rows[0].at("delta_t_s").c_str()),
                  std::string(model) == "modern" ? 69.1 : 87.8, 0.1);
    }
  }
  const BatchRun json = runBatch("eclipses --from 2024 --to 2024 --format json" + data());
  EXPECT_EQ(json.out.rfind("{\"delta_t_model\": \"modern\",\n \"rows\": [", 0), 0u)
      << json.out.substr(0, 300);
}

TEST_F(BatchLocal, RowsOfTotalityAtBurgos) {
  const BatchRun r = runBatch("local 2026-08-12 --site 42.34N,3.70W --format csv" + data());
  ASSERT_EQ(r.status, 0) << r.err;
  const auto rows = readCsv(r.out);
  std::vector<std::string> events;
  for (const Row& row : rows) events.push_back(row.at("event"));
  // Fourth contact comes with the Sun's centre below -0.8 degrees: the sunset row before it.
  EXPECT_EQ(events, (std::vector<std::string>{"C1", "C2", "maximum", "C3", "sunset", "C4"}));
  const Row& max = eventRow(rows, "maximum");
  EXPECT_EQ(max.at("kind"), "total");
  EXPECT_EQ(max.at("in_progress_at"), "sunset");
  EXPECT_EQ(max.at("visible"), "true");
  EXPECT_EQ(max.at("obscuration"), "1");
  EXPECT_GT(std::atof(max.at("diameter_ratio").c_str()), 1.0);
  EXPECT_GT(std::atof(max.at("magnitude").c_str()), 1.0);
  // The central phase, C3 - C2, as its rows give it.
  const double c2 = std::atof(eventRow(rows, "C2").at("ut_hours").c_str());
  const double c3 = std::atof(eventRow(rows, "C3").at("ut_hours").c_str());
  EXPECT_NEAR(std::atof(max.at("duration_s").c_str()), (c3 - c2) * 3600.0, 1e-6);
  EXPECT_NEAR((c3 - c2) * 3600.0, 104.0, 2.0);
  EXPECT_EQ(max.at("central_side"), "north");
  EXPECT_GT(std::atof(max.at("central_distance_km").c_str()), 10.0);
  EXPECT_LT(std::atof(max.at("central_distance_km").c_str()), 50.0);
  // The Sun in the west-north-west, lower at each row; refraction lifts it, more near the
  // horizon.
  double last = 90;
  for (const Row& row : rows) {
    const double alt = std::atof(row.at("sun_altitude").c_str());
    EXPECT_LT(alt, last) << row.at("event");
    last = alt;
    const double az = std::atof(row.at("sun_azimuth").c_str());
    EXPECT_GT(az, 265.0) << row.at("event");
    EXPECT_LT(az, 295.0) << row.at("event");
    if (alt >= -1.0) {
      const double lift = std::atof(row.at("sun_altitude_apparent").c_str()) - alt;
      EXPECT_GT(lift, 0.0) << row.at("event");
      EXPECT_LT(lift, 0.62) << row.at("event");
    } else {
      EXPECT_EQ(row.at("sun_altitude_apparent"), "") << row.at("event");
    }
  }
  EXPECT_EQ(eventRow(rows, "C1").at("magnitude"), "");
  EXPECT_EQ(eventRow(rows, "sunset").at("in_progress_at"), "sunset");
}

// Every spelling of one site gives the same rows; spellings that name no site are refused.
TEST_F(BatchLocal, SitesByCoordinatesInEverySpelling) {
  const std::string date = "local 2026-08-12 --format csv" + data();
  const BatchRun plain = runBatch(date + " --site -3.70,42.34");
  ASSERT_EQ(plain.status, 0) << plain.err;
  for (const char* same : {"--site 42.34N,3.70W", "--site 3.70W,42.34N", "--site 42.34n,3.70w",
                           "--lat 42.34 --lon -3.70", "--lat 42.34N --lon 3.70W"}) {
    const BatchRun r = runBatch(date + " " + same);
    EXPECT_EQ(r.status, 0) << same << ": " << r.err;
    EXPECT_EQ(r.out, plain.out) << same;
  }
  struct Bad {
    const char* args;
    const char* says;
  } bad[] = {
      {"--site 42.34N,3.70", "hemisphere letters to both"},
      {"--site 42.34N,3.70N", "one number takes N or S"},
      {"--site 95N,3.70W", "latitude 95N is beyond +-90"},
      {"--site -42.34N,3.70W", "takes no sign"},
      {"--lat 42.34", "--lat needs --lon"},
      {"--lat 42.34 --lon -3.7 --site 0,0", "not both"},
      {"--lat 3.70W --lon 42.34N", "--lat takes N or S"},
      {"--site 0,0 --elevation 1e6", "--elevation is taken from"},
      {"--site 0,0 --tz Europe/Nowhere", "unknown time zone \"Europe/Nowhere\""},
      {"", "--site is needed"},
  };
  for (const Bad& b : bad) {
    const BatchRun r = runBatch(date + " " + b.args);
    EXPECT_EQ(r.status, 2) << b.args;
    EXPECT_NE(r.err.find(b.says), std::string::npos) << b.args << ": " << r.err;
    EXPECT_EQ(r.out, "") << b.args;
  }
}

// A site from which nothing is seen: one row that says so, visible false, in every format;
// Burgos with its numbers swapped is a point in the Indian Ocean, Tokyo sees none of 2024.
TEST_F(BatchLocal, NotVisibleFromThisSite) {
  for (const char* site : {"local 2026-08-12 --site 42.34,-3.70", "local 2024-04-08 --site 139.77,35.68"}) {
    SCOPED_TRACE(site);
    const BatchRun csv = runBatch(std::string(site) + " --format csv" + data());
    ASSERT_EQ(csv.status, 0) << csv.err;
    const auto rows = readCsv(csv.out);
    ASSERT_EQ(rows.size(), 1u) << csv.out;
    EXPECT_EQ(rows[0].at("event"), "not visible from this site");
    EXPECT_EQ(rows[0].at("visible"), "false");
    EXPECT_EQ(rows[0].at("kind"), "not visible");
    EXPECT_EQ(rows[0].at("ut"), "");
    EXPECT_EQ(rows[0].at("sun_altitude"), "");
    const BatchRun json = runBatch(std::string(site) + " --format json" + data());
    EXPECT_NE(json.out.find("\"circumstances\": {\"visible\": false, \"kind\": \"not visible\""),
              std::string::npos) << json.out;
    const BatchRun table = runBatch(std::string(site) + data());
    EXPECT_NE(table.out.find("\nnot visible from this site\n"), std::string::npos) << table.out;
  }
}

// The height of the site enters the contacts: 2000 m up the umbra arrives earlier at a site
// in the afternoon Sun and the site stands higher in the shadow cone.
TEST_F(BatchLocal, ElevationEntersTheContacts) {
  const std::string site = "local 2024-04-08 --site -96.80,32.78 --format csv" + data();
  const auto low = readCsv(runBatch(site).out);
  const auto high = readCsv(runBatch(site + " --elevation 2000").out);
  ASSERT_EQ(low.size(), high.size());
  for (const char* e : {"C1", "C2", "C3", "C4"}) {
    const double dt = (std::atof(eventRow(high, e).at("ut_hours").c_str()) -
                       std::atof(eventRow(low, e).at("ut_hours").c_str())) * 3600.0;
    EXPECT_GT(std::fabs(dt), 0.3) << e;
    EXPECT_LT(std::fabs(dt), 10.0) << e;
  }
  const BatchRun json = runBatch(site.substr(0, site.find(" --format")) + " --format json --elevation 2000" + data());
  EXPECT_NE(json.out.find("\"elevation_m\": 2000"), std::string::npos) << json.out;
}

// Civil time from the system's tzdata: summer time in Spain and Texas, none at Jeddah; far
// from today the zone's first entry (local mean time) and its present rules.
TEST_F(BatchLocal, CivilTimeOfTheZone) {
  struct Case {
    const char* args;
    const char* event;
    const char* civilPrefix;  // the civil time to the minute
    const char* offset;
    const char* zone;
  } cases[] = {
      {"2026-08-12 --site -3.70,42.34 --tz Europe/Madrid", "C2", "2026-08-12T20:28:", "+02:00", "CEST"},
      {"2024-04-08 --site -96.80,32.78 --tz America/Chicago", "C2", "2024-04-08T13:40:", "-05:00", "CDT"},
      {"2027-08-02 --site 39.17,21.54 --tz Asia/Riyadh", "maximum", "2027-08-02T13:25:", "+03:00", "+03"},
      {"2027-08-02 --site 32.64,25.69 --tz Africa/Cairo", "maximum", "2027-08-02T13:", "+03:00", "EEST"},
      // Before Madrid's first recorded change (1901): its local mean time.
      {"1860-07-18 --site -3.70,40.42 --tz Europe/Madrid", "maximum", "1860-07-18T14:51:", "-00:14:44", "LMT"},
      // Beyond the last change written out in the zone's file (2037): today's rule of summer
      // time goes on.
      {"2381-07-22 --site 24.78,46.9 --tz Europe/Bucharest", "maximum", "2381-07-22T14:", "+03:00", "EEST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const BatchRun r = runBatch(std::string("local ") + c.args + " --format csv" + data());
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = readCsv(r.out);
    const Row& row = eventRow(rows, c.event);
    if (row.empty()) continue;
    EXPECT_EQ(row.at("civil_time").rfind(c.civilPrefix, 0), 0u) << row.at("civil_time");
    EXPECT_EQ(row.at("utc_offset"), c.offset);
    EXPECT_EQ(row.at("zone"), c.zone);
    // The same instant: the civil time less its offset is the UT.
    const std::string civil = row.at("civil_time"), ut = row.at("ut");
    EXPECT_EQ(civil.substr(civil.size() - std::string(c.offset).size()), c.offset);
    auto seconds = [](const std::string& t) {
      int h = 0, m = 0;
      double s = 0;
      std::sscanf(t.c_str() + 11, "%d:%d:%lf", &h, &m, &s);
      return h * 3600 + m * 60 + s;
    };
    int oh = 0, om = 0, os = 0;
    const char sign = c.offset[0];
    std::sscanf(c.offset + 1, "%d:%d:%d", &oh, &om, &os);
    const double offset = (sign == '-' ? -1 : 1) * (oh * 3600 + om * 60 + os);
    double diff = seconds(civil) - seconds(ut) - offset;
    diff = std::fmod(diff + 86400.0 * 2, 86400.0);
    EXPECT_NEAR(diff, 0.0, 0.05) << civil << " " << ut;
  }
  // Without --tz there are no civil columns.
  const BatchRun plain = runBatch("local 2026-08-12 --site -3.70,42.34 --format csv" + data());
  EXPECT_EQ(plain.out.find("civil_time"), std::string::npos);
}

}  // namespace
}  // namespace saku::batch_test
