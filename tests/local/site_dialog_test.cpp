// The site dialog, driven by scripted answers; the list is checked on the console as it stood
// while the dialog waited for the answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/fake_platform.h"
#include "local/site_table.h"
#include "place/site_dialog.h"
#include "screen/screen_layer.h"

namespace saku {
namespace {

CityTable tableOf(int count) {
  CityTable t;
  for (int i = 1; i <= count; ++i) {
    CityEntry e;
    e.rawName = e.name = "Site" + std::to_string(i);
    e.eastLongitude = 100 + i + 0.4;
    e.latitude = i - 10.6;
    e.fromYear = -3000;
    e.toYear = 4000;
    t.entries.push_back(e);
  }
  t.count = static_cast<int16_t>(count);
  return t;
}

struct DialogRun {
  FakePlatform platform;
  ScreenLayer screen;
  SiteSelection site;
  explicit DialogRun(std::vector<std::string> words) : platform(std::move(words)), screen(platform) {
    screen.openScreen();
  }
  void select(const CityTable& table, int16_t mode) { selectObserver(screen, table, site, mode); }
  // Console line (1-based row) while the i-th answer (from 0) was asked for.
  const std::string& line(std::size_t answer, int row) const {
    return platform.consoleAtWord().at(answer).at(static_cast<std::size_t>(row - 1));
  }
};

const char* const kPrompt = "  SELECT CITY (1-40) OR INPUT LON/LAT (99):";

TEST(SelectObserver, AnswerIsCutTowardZero) {
  const CityTable table = tableOf(5);
  struct Case {
    std::vector<std::string> words;
    int16_t city;
    int asked;
  };
  const Case cases[] = {
      {{"3.9"}, 3, 1},
      {{"-0.5", "2"}, 2, 2},     // -0.5 cuts to 0: asked again
      {{"5.99"}, 5, 1},
      {{"6", "0", "x", "1"}, 1, 4},  // beyond the count, 0, no number: asked again
      {{"-1", "1e9", "4abc"}, 4, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.front());
    DialogRun run(c.words);
    run.select(table, 1);
    const CityEntry& e = table.entries[static_cast<std::size_t>(c.city - 1)];
    EXPECT_EQ(run.site.observer.cityNumber, c.city);
    EXPECT_EQ(run.platform.wordsRead(), c.asked);
    EXPECT_DOUBLE_EQ(run.site.observer.westLongitude, -e.eastLongitude);
    EXPECT_DOUBLE_EQ(run.site.observer.latitude, e.latitude);
    double s, k;
    geocentricTerms(e.latitude, 0, s, k);
    EXPECT_DOUBLE_EQ(run.site.observer.rhoSinPhi, s);
    EXPECT_DOUBLE_EQ(run.site.observer.rhoCosPhi, k);
    EXPECT_DOUBLE_EQ(run.site.ground.westLongitude, -e.eastLongitude);
    EXPECT_DOUBLE_EQ(run.site.ground.rhoCosPhi, k);
    // Each repeat stands at the same place.
    for (int i = 0; i < c.asked; ++i) EXPECT_EQ(run.line(i, 24).rfind(kPrompt, 0), 0u) << i;
    // The text screen is cleared afterwards.
    for (const std::string& l : run.screen.consoleLines()) EXPECT_EQ(l, "");
  }
}

TEST(SelectObserver, TypedCoordinates) {
  DialogRun run({"99.5", "135", "-33.25"});
  run.select(tableOf(3), 0);
  EXPECT_EQ(run.site.observer.cityNumber, 99);
  EXPECT_DOUBLE_EQ(run.site.observer.westLongitude, -135);
  EXPECT_DOUBLE_EQ(run.site.observer.latitude, -33.25);
  double s, k;
  geocentricTerms(-33.25, 0, s, k);
  EXPECT_DOUBLE_EQ(run.site.observer.rhoSinPhi, s);
  EXPECT_DOUBLE_EQ(run.site.ground.rhoSinPhi, s);
  EXPECT_DOUBLE_EQ(run.site.ground.rhoCosPhi, k);
  EXPECT_DOUBLE_EQ(run.site.ground.latitude, -33.25);
  EXPECT_EQ(run.site.ground.height, 0);
  // The coordinate dialog: the list is gone, title at row 6, the prompts from row 10.
  EXPECT_EQ(run.line(1, 3), "");
  EXPECT_EQ(run.line(1, 6), "      局地日食計算");
  EXPECT_EQ(run.line(1, 10), "      Enter longitude (East is Plus) :");
  EXPECT_EQ(run.line(2, 11).rfind("      Enter latitude                 :", 0), 0u);
}

// Typed numbers are never refused: a longitude is taken as the same meridian within half a
// turn, a latitude beyond a pole as 0, so no report shows a longitude of 99999999999.
TEST(SelectObserver, TypedCoordinatesOutOfRange) {
  const struct {
    const char* lon;
    const char* lat;
    double west, latitude;
  } cases[] = {
      {"99999999999", "95", 81, 0},  // 99999999999 E is 81 W
      {"1e308", "-90.5", 64, 0},    // 1e308 is 296 beyond whole turns: 64 W
      {"190", "90", 170, 90},
      {"-540", "-90", 180, -90},
      {"180", "45", -180, 45},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.lon) + " / " + c.lat);
    DialogRun run({"99", c.lon, c.lat});
    run.select(tableOf(3), 0);
    EXPECT_NEAR(run.site.observer.westLongitude, c.west, 1e-6);
    EXPECT_EQ(run.site.observer.latitude, c.latitude);
    EXPECT_EQ(run.site.ground.latitude, c.latitude);
    double s, k;
    geocentricTerms(c.latitude, 0, s, k);
    EXPECT_DOUBLE_EQ(run.site.ground.rhoSinPhi, s);
  }
}

TEST(SelectObserver, SkippedEntriesAreNotedInYellowBelowTheList) {
  CityTable table = tableOf(3);
  table.skippedLines = {4, 9};
  DialogRun run({"1"});
  run.select(table, 0);
  EXPECT_EQ(run.line(0, 23),
            "  location.jpn lines 4, 9: longitude or latitude out of range, skipped");
  EXPECT_EQ(run.line(0, 24), kPrompt);
  DialogRun clean({"1"});
  clean.select(tableOf(3), 0);
  EXPECT_EQ(clean.line(0, 23), "");
}

TEST(SelectObserver, EmptyTableAcceptsOnly99) {
  CityTable empty;
  DialogRun run({"1", "0", "99", "-7.5", "51.5"});
  run.select(empty, 1);
  EXPECT_EQ(run.platform.wordsRead(), 5);
  EXPECT_EQ(run.site.observer.cityNumber, 99);
  EXPECT_DOUBLE_EQ(run.site.observer.westLongitude, 7.5);
  EXPECT_EQ(run.line(0, 1), "　観測地設定");
  EXPECT_EQ(run.line(0, 3), "");
  EXPECT_EQ(run.line(3, 6), "      観測地設定");
}

TEST(SelectObserver, TwentySitesStandInOneColumn) {
  DialogRun run({"20"});
  run.select(tableOf(20), 0);
  EXPECT_EQ(run.line(0, 1), "　局地日食計算");
  EXPECT_EQ(run.line(0, 2), "");
  EXPECT_EQ(run.line(0, 3), "   1: Site1  101゜/ -10゜");
  EXPECT_EQ(run.line(0, 22), "  20: Site20  120゜/   9゜");
  EXPECT_EQ(run.line(0, 23), "");
  for (int row = 3; row <= 22; ++row) EXPECT_LE(run.line(0, row).size(), 28u) << row;
  EXPECT_EQ(run.line(0, 24), kPrompt);
  EXPECT_EQ(run.site.observer.cityNumber, 20);
}

TEST(SelectObserver, SecondColumnFromSite21) {
  for (int count : {21, 40}) {
    SCOPED_TRACE(count);
    DialogRun run({std::to_string(count)});
    run.select(tableOf(count), 1);
    // "   1: Site1  101゜/ -10゜" is 25 cells but 27 bytes (each ゜ is two cells, three
    // bytes), so the second column, at cell 42, starts at byte 41 + 2 of the line.
    const std::string& row3 = run.line(0, 3);
    ASSERT_GE(row3.size(), 43u);
    EXPECT_EQ(row3.substr(0, 27), "   1: Site1  101゜/ -10゜");
    EXPECT_EQ(row3.substr(27, 43 - 27), std::string(43 - 27, ' '));
    EXPECT_EQ(row3.substr(43), "21: Site21  121゜/  10゜");
    if (count == 40) {
      EXPECT_EQ(run.line(0, 22).substr(43), "40: Site40  140゜/  29゜");
    } else {
      EXPECT_EQ(run.line(0, 4), "   2: Site2  102゜/  -9゜");  // nothing beside site 2
    }
    EXPECT_EQ(run.line(0, 23), "");
    EXPECT_EQ(run.line(0, 24), kPrompt);
    EXPECT_EQ(run.site.observer.cityNumber, count);
    EXPECT_DOUBLE_EQ(run.site.observer.westLongitude, -(100 + count + 0.4));
  }
}

}  // namespace
}  // namespace saku
