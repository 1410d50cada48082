// The batch front end against the screens of the interactive program, both run as the real
// binary: the rows of `eclipses --site` are the path maps that the selection by magnitude
// shows with NEXT over the same span, and the CSV of `local` and `line` gives, to the digits
// shown, the rows of PLACE and LINE.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "../e2e/saku_run.h"
#include "batch_run.h"
#include "text/time_format.h"

namespace saku::batch_test {
namespace {

class BatchScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!catalogueBundled()) GTEST_SKIP() << "no element catalogue in data/";
  }
};

// A CSV output as rows of column -> value.
std::vector<std::map<std::string, std::string>> readCsv(const std::string& text) {
  const auto ls = lines(text);
  std::vector<std::map<std::string, std::string>> rows;
  if (ls.empty()) return rows;
  const auto header = csvFields(ls[0]);
  for (std::size_t i = 1; i < ls.size(); ++i) {
    const auto f = csvFields(ls[i]);
    std::map<std::string, std::string> row;
    for (std::size_t c = 0; c < header.size() && c < f.size(); ++c) row[header[c]] = f[c];
    rows.push_back(row);
  }
  return rows;
}

std::string printed(const char* format, double a, double b = 0, double c = 0) {
  char buf[128];
  std::snprintf(buf, sizeof buf, format, a, b, c);
  return buf;
}

// "2008  8  1" as the panel prints the date, from "2008-08-01".
std::string panelDate(const std::string& iso) {
  int y = 0, m = 0, d = 0;
  std::sscanf(iso.c_str() + (iso[0] == '-' ? 1 : 0), "%d-%d-%d", &y, &m, &d);
  if (iso[0] == '-') y = -y;
  return printed("%4.0f %2.0f %2.0f", y, m, d);
}

TEST_F(BatchScreens, EclipsesAtASiteAreThePathMapsOfTheSelectionByMagnitude) {
  struct Case {
    const char* what;
    std::string dialog;  // the settings answers up to the site, then the start year
    std::string batch;   // the same question to the batch front end
    int from, to;
    std::string interactiveOptions;
  } cases[] = {
      {"Tokyo by coordinates, magnitude 0.5", "0 60 0 2 0.5 99 139.77 35.68", "--site 139.77,35.68 --min-magnitude 0.5 --delta-t classic", 1800, 2200, ""},
      {"Tokyo of the site table, magnitude 0 (the start test takes equality)", "0 60 0 2 0 6", "--site 東京 --delta-t classic", -600, -450, ""},
      {"Greenwich, modern Delta T", "0 60 0 2 0.3 36", "--site グリニッジ --min-magnitude 0.3 --delta-t modern", 1000, 1200, "--delta-t modern"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const BatchRun b = runBatch("eclipses --format csv --from " + std::to_string(c.from) + " --to " +
                                std::to_string(c.to) + " " + c.batch + " --data '" + dataDir() + "'");
    ASSERT_EQ(b.status, 0) << b.err;
    const auto rows = readCsv(b.out);
    ASSERT_GE(rows.size(), 3u) << b.out;
    // The interactive program from January of the first year, NEXT until the span is left.
    std::string script = c.dialog + " " + std::to_string(c.from) + " 1";
    for (std::size_t i = 0; i < rows.size(); ++i) script += " F7";
    script += " F10\n";
    const e2e::SakuRun r = e2e::runSaku(script, c.interactiveOptions);
    ASSERT_EQ(r.status, 0) << r.err;
    struct Shown {
      std::string date, mag, alt;
    };
    std::vector<Shown> shown;
    for (const e2e::Screen* s : r.keyWaits()) {
      Shown one;
      for (const auto& g : s->graphics) {
        if (g.rfind("8 39 15 DATE(UT) : ", 0) == 0) one.date = g.substr(19);
        if (g.rfind("536 353 15 Mag. : ", 0) == 0) one.mag = g.substr(18);
        if (g.rfind("536 368 15 Alt. : ", 0) == 0) one.alt = g.substr(18);
      }
      if (!one.date.empty()) shown.push_back(one);
    }
    ASSERT_EQ(shown.size(), rows.size() + 1) << "the interactive run ended early";
    for (std::size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(rows[i].at("date"));
      EXPECT_EQ(shown[i].date, panelDate(rows[i].at("date")));
      EXPECT_EQ(shown[i].mag, printed("%5.3f", std::stod(rows[i].at("site_magnitude"))));
      EXPECT_EQ(shown[i].alt, printed("%5.1f", std::stod(rows[i].at("sun_altitude"))));
    }
    // The map after the last row lies beyond the span.
    EXPECT_GT(std::stoi(shown.back().date), c.to) << shown.back().date;
  }
}

// One PLACE row from the CSV values, in the layout of the report.
std::string placeRow(const std::string& label, const std::map<std::string, std::string>& v) {
  std::string text = label;
  for (const char* column : {"ut_hours", "zone_time_hours", "lmt_hours"}) {
    double h = 0, m = 0, s = 0;
    hoursToHMS(std::stod(v.at(column)), h, m, s);
    text += printed("  %2.0f:%2.0f:%2.0f", h, m, std::floor(s));
  }
  text += printed("  %5.1f", std::stod(v.at("sun_altitude")));
  if (!v.at("magnitude").empty())
    text += printed(" %6.3f", std::stod(v.at("magnitude")));
  else
    text += "       ";
  text += printed(" %5.1f %5.1f", std::stod(v.at("p")), std::stod(v.at("v")));
  return text;
}

TEST_F(BatchScreens, LocalCsvGivesThePlaceRows) {
  const std::map<std::string, std::string> labels = {
      {"C1", " First Penumbra Contact"}, {"C2", " First Umbra    Contact"},
      {"maximum", " Max.  Eclipse         "}, {"C3", " Last  Umbra    Contact"},
      {"C4", " Last  Penumbra Contact"},   {"sunset", " Magnitude at Sun Set  "},
      {"sunrise", " Magnitude at Sun Rise "}};
  struct Case {
    const char* what;
    std::string date;          // the batch DATE
    std::string startMonth;    // the Year/Month answers
    std::string siteAnswers;   // the PLACE site dialog
    std::string site;          // --site
    std::vector<std::string> events;
  } cases[] = {
      {"on the 2024 central line", "2024-04-08", "2024 4", "99 -104.14 25.29", "-104.14,25.29",
       {"C1", "C2", "maximum", "C3", "C4"}},
      // The Sun sets before the site's maximum: the rows go in time order.
      {"the 2024 eclipse setting over Ireland", "2024-04-08", "2024 4", "99 -9.5 52.5", "-9.5,52.5",
       {"C1", "sunset", "maximum", "C4"}},
      {"the 2017 eclipse rising over Hawaii", "2017-08-21", "2017 8", "99 -157.86 21.31",
       "-157.86,21.31", {"C1", "sunrise", "maximum", "C4"}},
      {"Tokyo of the site table, 2009", "2009-07", "2009 7", "6", "東京",
       {"C1", "maximum", "C4"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The screens' Delta T is the classic one.
    const BatchRun b = runBatch("local " + c.date + " --site " + c.site +
                                " --format csv --delta-t classic --data '" + dataDir() + "'");
    ASSERT_EQ(b.status, 0) << b.err;
    const auto rows = readCsv(b.out);
    std::vector<std::string> events;
    for (const auto& row : rows) events.push_back(row.at("event"));
    EXPECT_EQ(events, c.events) << b.out;
    const e2e::SakuRun r = e2e::runSaku("0 60 0 0 " + c.startMonth + " F1 " + c.siteAnswers + " F10\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto waits = r.keyWaits();
    ASSERT_EQ(waits.size(), 2u);
    const e2e::Screen& place = *waits[1];
    for (const auto& row : rows) {
      const std::string expected = placeRow(labels.at(row.at("event")), row);
      bool found = false;
      for (const auto& g : place.graphics) found = found || g.find(expected) != std::string::npos;
      EXPECT_TRUE(found) << "no row\n" << expected << "\non the PLACE screen:\n" << place.all();
    }
  }
}

TEST_F(BatchScreens, LineCsvGivesTheLineRows) {
  struct Case {
    std::string date, startMonth, from, step;
  } cases[] = {
      {"2024-04-08", "2024 4", "-110", "5"},
      {"2024-04-08", "2024 4", "-180", "20"},  // rows without a central point as well
      {"2023-10-14", "2023 10", "-125", "7.5"},
      {"2012-05-20", "2012 5", "130", "10"},  // across the day line
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date + " from " + c.from);
    const BatchRun b = runBatch("line " + c.date + " --from " + c.from + " --step " + c.step +
                                " --format csv --delta-t classic --data '" + dataDir() + "'");
    ASSERT_EQ(b.status, 0) << b.err;
    const auto rows = readCsv(b.out);
    ASSERT_EQ(rows.size(), 11u);
    const e2e::SakuRun r = e2e::runSaku("0 60 0 0 " + c.startMonth + " F2 " + c.from + " " + c.step + " F10\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto waits = r.keyWaits();
    ASSERT_EQ(waits.size(), 2u);
    const e2e::Screen& line = *waits[1];
    int noCentral = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const auto& v = rows[i];
      std::string expected = printed(" %8.2f", std::stod(v.at("longitude")));
      if (v.at("central_line").empty()) {
        ++noCentral;
        expected += "  =========  No Central Calculation Availabel   =========";
      } else {
        auto limit = [&](const char* column) {
          return v.at(column).empty() ? 100.0 : std::stod(v.at(column));
        };
        expected += printed("  %6.2f  %6.2f  %6.2f", limit("north_limit"), std::stod(v.at("central_line")),
                            limit("south_limit"));
        for (const char* column : {"ut_hours", "lmt_hours"}) {
          double h = 0, m = 0, s = 0;
          hoursToHMS(std::stod(v.at(column)), h, m, s);
          expected += printed("  %2.0f:%2.0f", h, m);
        }
        double h = 0, m = 0, s = 0;
        hoursToHMS(std::stod(v.at("duration_s")) / 3600.0, h, m, s);
        if (s >= 59.95) {
          m += 1;
          s = 0;
        }
        expected += printed("  %2.0f:%4.1f", m, s);
        expected += printed("  %6.1f  %5.1f", std::stod(v.at("width_km")), std::stod(v.at("sun_altitude")));
      }
      EXPECT_EQ(line.console[9 + i], expected) << line.all();
    }
    if (c.step == "20") {
      EXPECT_GT(noCentral, 0);
    }
  }
}

}  // namespace
}  // namespace saku::batch_test
