#include "app/dialogs.h"

#include <gtest/gtest.h>

#include <cmath>

#include "screen/screen_layer.h"
#include "../support/fake_platform.h"

namespace saku {
namespace {

RunSettings runSettings(std::vector<std::string> words) {
  FakePlatform platform(std::move(words));
  ScreenLayer screen(platform);
  screen.openScreen();
  RunSettings s;
  settingsDialog(screen, s);
  return s;
}

TEST(SettingsDialog, OutOfRangeAnswersTakeTheirDefaults) {
  struct Case {
    std::vector<std::string> words;
    int16_t displayType;
    double stepMinutes;
    int16_t region;
    int16_t method;
    double filter;
  } cases[] = {
      {{"7", "2", "0", "0"}, 0, 2, 0, 0, 0},
      {{"4", "0", "9", "5"}, 4, 1, 0, 0, 0},
      {{"abc", "-3", "2", "-1"}, 0, 1, 2, 0, 0},
      {{"1", "0.5", "1", "1", "0.7"}, 1, 0.5, 1, 1, 0.7},
      {{"0", "1", "0", "1", "8"}, 0, 1, 0, 1, 1},
      {{"0", "1", "0", "1", "7.5"}, 0, 1, 0, 1, 7.5},
      {{"0", "1", "0", "2", "1.5"}, 0, 1, 0, 2, 0},
      {{"0", "1", "0", "2", "1.2"}, 0, 1, 0, 2, 1.2},
      {{"0", "1", "0", "3", "225"}, 0, 1, 0, 3, 0},
      {{"0", "1", "0", "3", "139"}, 0, 1, 0, 3, 139},
      {{"12abc", "1", "0", "0"}, 0, 1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const RunSettings s = runSettings(c.words);
    EXPECT_EQ(s.displayType, c.displayType) << c.words[0];
    EXPECT_DOUBLE_EQ(s.stepHours, c.stepMinutes / 60.0) << c.words[1];
    EXPECT_EQ(s.mapRegion, c.region);
    EXPECT_EQ(s.selectionMethod, c.method);
    EXPECT_DOUBLE_EQ(s.filterValue, c.filter) << c.words.back();
  }
}

TEST(SettingsDialog, CustomViewCentreAndMagnification) {
  struct Case {
    const char* lon;
    const char* lat;
    double wantLon, wantLat;
  } cases[] = {{"200", "10", -160, 10}, {"540", "95", 180, 0}, {"-200", "-90", 160, -90},
               {"180", "90.5", 180, 0}};
  for (const auto& c : cases) {
    const RunSettings s = runSettings({"0", "1", "3", c.lon, c.lat, "1.5", "0"});
    EXPECT_EQ(s.mapRegion, 3);
    EXPECT_DOUBLE_EQ(s.viewLongitude, c.wantLon) << c.lon;
    EXPECT_DOUBLE_EQ(s.viewLatitude, c.wantLat) << c.lat;
    EXPECT_DOUBLE_EQ(s.mapScale, 1.5 * 513);
  }
}

TEST(SettingsDialog, PromptsStandWhereTheyBelong) {
  FakePlatform platform({"0", "1", "0", "1", "2"});
  ScreenLayer screen(platform);
  screen.openScreen();
  RunSettings s;
  EXPECT_FALSE(settingsDialog(screen, s));
  const auto& at = platform.consoleAtWord();
  ASSERT_GE(at.size(), 5u);
  // The title in yellow at (8, 1), the display type prompt at (9, 5).
  EXPECT_EQ(at[0][0], std::string(7, ' ') + kTitleLine);
  EXPECT_EQ(at[0][4], "        Display Type ( Color = 0/ B/W = 1)           :");
  EXPECT_EQ(screen.console().cells[0][7].attr, kTextYellow);
  EXPECT_EQ(screen.console().cells[4][8].attr, kTextWhite);
  EXPECT_NE(at[4][22].find("( 部分日蝕以外          = 7  )  :"), std::string::npos);
}

TEST(SettingsDialog, MagnitudeMethodAsksForTheObserver) {
  FakePlatform platform({"0", "1", "0", "2", "0.5"});
  ScreenLayer screen(platform);
  screen.openScreen();
  RunSettings s;
  EXPECT_TRUE(settingsDialog(screen, s));
  EXPECT_DOUBLE_EQ(s.filterValue, 0.5);
}

TEST(YearMonthDialog, Limits) {
  struct Case {
    const char* year;
    const char* month;
    double wantYear, wantMonth;
  } cases[] = {{"-3001", "0.5", 1, 0.5},  {"-3000", "12.5", -3000, 12.5},
               {"4000", "13", 4000, 1},   {"4000.5", "0.4", 1, 1},
               {"abc", "x", 0, 1},        {"2024", "6.5", 2024, 6.5}};
  for (const auto& c : cases) {
    FakePlatform platform({c.year, c.month});
    ScreenLayer screen(platform);
    screen.openScreen();
    RunState run;
    yearMonthDialog(screen, run);
    EXPECT_DOUBLE_EQ(run.searchYear, c.wantYear) << c.year;
    EXPECT_DOUBLE_EQ(run.searchMonth, c.wantMonth) << c.month;
  }
}

}  // namespace
}  // namespace saku
