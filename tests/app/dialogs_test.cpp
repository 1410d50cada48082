/*
 * Feeds scripted answers to the settings dialog and the year and month dialog through a fake
 * platform, then checks the values they store and the screen they draw. The value tests hand over
 * a full set of answers and compare the filled RunSettings or RunState. The layout tests hand over
 * one answer too few, so that the dialog ends by EndOfSession at its last prompt, when the prompts
 * of that path are all on the console. The screen has to be opened before a dialog runs on it.
 */
#include "app/dialogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "screen/screen_layer.h"
#include "../support/fake_platform.h"

namespace saku {
namespace {

// The words are the answers in the order the dialog asks for them. Platform, screen and settings
// are new on each call, so one case cannot influence the next. The dialog's return value is
// dropped here; tests that need it call the dialog themselves.
RunSettings runSettings(std::vector<std::string> words) {
  FakePlatform platform(std::move(words));
  ScreenLayer screen(platform);
  screen.openScreen();
  RunSettings s;
  settingsDialog(screen, s);
  return s;
}

// Every prompt of both dialogs where it stands and what it says, up to its last blank: the
// cursor waits right behind the text for the answer.
struct Prompt {
  // Both count from 1 like the console cursor, while the cell and line arrays count from 0, hence
  // the many "- 1" below.
  int column, row;
  const char* text;
};

// A platform that notes where the console cursor stands at every word the dialog asks for.
class CursorPlatform : public FakePlatform {
 public:
  using FakePlatform::FakePlatform;
  // Keeps the screen so that readWord can look at its console, then lets the base class do its own
  // part. It has to run before the first word is read, because readWord uses the pointer
  // unchecked.
  void attach(ScreenLayer& screen) override {
    screen_ = &screen;
    FakePlatform::attach(screen);
  }
  // The position is noted before the base class serves the word, so a read that finds no answer
  // left and throws is noted too. That is why checkPrompts expects one more cursor than there are
  // answers.
  std::string readWord() override {
    cursors.push_back({screen_->console().column, screen_->console().row});
    return FakePlatform::readWord();
  }
  std::vector<std::pair<int, int>> cursors;

 private:
  // Not owned; null until attach.
  ScreenLayer* screen_ = nullptr;
};

// The console line that the prompts of one row make, blanks between them, trailing blanks cut.
std::string lineOf(const std::vector<Prompt>& prompts, int row) {
  // The prompts of a row must be listed from left to right, or the blank count below would go
  // negative. For row 10: "Lon: " at column 9 gets 8 blanks before it and ends at cell 13, so
  // "Lat: " at column 25 gets 24 - 13 = 11 blanks.
  std::string line;
  int cells = 0;
  for (const Prompt& p : prompts) {
    if (p.row != row) continue;
    line += std::string(p.column - 1 - cells, ' ');
    line += p.text;
    // Measured in console cells and not in bytes, as the byte length of the Japanese texts need
    // not match their width on the screen.
    cells = p.column - 1 + textCells(p.text);
  }
  // If nothing but blanks is there, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
  // whole line is erased.
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

// Runs a dialog on the answers; `waits` are the prompts each answer is typed at, in order.
// Checks the cursor behind each one and, at the last wait, every prompt's line.
template <typename Dialog>
void checkPrompts(std::vector<std::string> answers, const std::vector<Prompt>& all,
                  const std::vector<Prompt>& waits, Dialog dialog) {
  CursorPlatform platform(std::move(answers));
  ScreenLayer screen(platform);
  screen.openScreen();
  EXPECT_THROW(dialog(screen), EndOfSession);  // one answer too few: stops at the last wait
  // Fatal on a mismatch, because the loop indexes both lists with the same counter.
  ASSERT_EQ(platform.cursors.size(), waits.size());
  for (std::size_t i = 0; i < waits.size(); ++i) {
    // The cursor stands in the cell after the prompt's last blank: "Lon: " at column 9 is 5 cells
    // wide, so the answer is typed at column 14.
    EXPECT_EQ(platform.cursors[i].first, waits[i].column + textCells(waits[i].text))
        << waits[i].text;
    EXPECT_EQ(platform.cursors[i].second, waits[i].row) << waits[i].text;
  }
  // The snapshot of the last wait. Its lines have their trailing blanks cut, as lineOf cuts them.
  const auto& lines = platform.consoleAtWord().back();
  for (const Prompt& p : all) EXPECT_EQ(lines[p.row - 1], lineOf(all, p.row)) << p.text;
  // The title in yellow, the prompts in white.
  EXPECT_EQ(screen.console().cells[0][7 + 5].attr, kTextYellow);
  // Row 1 is the title, checked above. A text that starts with a blank has no visible character in
  // its first cell, so its colour is not looked at.
  for (const Prompt& p : all) {
    if (p.row > 1 && p.text[0] != ' ') {
      EXPECT_EQ(screen.console().cells[p.row - 1][p.column - 1].attr, kTextWhite) << p.text;
    }
  }
}

// Starts with five blanks of its own: drawn from column 8, its first visible character is in cell
// 7 + 5 of the row.
const char* const kTitle = "     日蝕経路プログラム　ＳＡＫＵ 　Ver.2.32  1996.04.08";
// The blank after the colon belongs to the prompt: the cursor check counts it, although the
// compared console lines lose it.
const char* const kTypePrompt = "Display Type ( Color = 0/ B/W = 1)           : ";
const char* const kStepPrompt = "Display Step ( Minutes)                      : ";
const char* const kMapPrompt = "Display Map  ( Earth = 0/ ASIA =1/ EUROPE=2 ): ";
const char* const kLonPrompt = "Lon: ";
const char* const kLatPrompt = "Lat: ";
const char* const kMagPrompt = "Mag: ";
const char* const kMagnPrompt = "観測地での食分　　　　　　　　　　　         : ";
const char* const kSarosPrompt = "Saros number                                 : ";
const char* const kYearPrompt = "Year  : ";
const char* const kMonthPrompt = "Month : ";
// One question spread over four rows; the answer is typed behind the last of them.
const char* const kMethodLines[4] = {
    "日蝕選択方法 ( 全ての日蝕   = 0 )   ",
    "             ( 日蝕タイプ   = 1 )   ",
    "             ( 観測地食分   = 2 ) ",
    "             ( サロス番号   = 3 )            : "};
const char* const kTypeLines[7] = {
    "日蝕タイプ　 ( 部分日蝕              = 1  ) ",
    "             ( 皆既日蝕              = 2  ) ",
    "             ( 金環日蝕              = 3  ) ",
    "             ( 金環・皆既日蝕        = 4  ) ",
    "             ( 中央線の無い皆既日蝕  = 5  ) ",
    "             ( 中央線の無い金環日蝕  = 6  ) ",
    "             ( 部分日蝕以外          = 7  )  : "};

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
    // The prompt asks for minutes and the setting holds hours, so an answer of 2 is stored as 2 /
    // 60.
    EXPECT_DOUBLE_EQ(s.stepHours, c.stepMinutes / 60.0) << c.words[1];
    EXPECT_EQ(s.mapRegion, c.region);
    EXPECT_EQ(s.selectionMethod, c.method);
    EXPECT_DOUBLE_EQ(s.filterValue, c.filter) << c.words.back();
  }
}

// Longitudes are brought within half a turn: 200 - 360 = -160, and 99999999999 leaves 279 after
// whole turns, which becomes -81. At the half turn itself the sign of the answer stays, so 540
// gives 180 and -900 gives -180. A latitude beyond 90 either way is not clipped but replaced by 0.
TEST(SettingsDialog, CustomViewCentreAndMagnification) {
  struct Case {
    const char* lon;
    const char* lat;
    double wantLon, wantLat;
  } cases[] = {{"200", "10", -160, 10}, {"540", "95", 180, 0}, {"-200", "-90", 160, -90},
               {"180", "90.5", 180, 0},
               // More than one turn away: still the same meridian within half a turn.
               {"99999999999", "0", -81, 0}, {"-900", "1", -180, 1}, {"1e308", "2", -64, 2}};
  for (const auto& c : cases) {
    // Map answer 3 opens the three extra questions for longitude, latitude and magnification,
    // which come before the selection method.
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
  // Selection by type gives false; the test below gets true for selection by magnitude.
  EXPECT_FALSE(settingsDialog(screen, s));
  const auto& at = platform.consoleAtWord();
  ASSERT_GE(at.size(), 5u);
  // The title in yellow at (8, 1), the display type prompt at (9, 5).
  EXPECT_EQ(at[0][0], std::string(7, ' ') + "     日蝕経路プログラム　ＳＡＫＵ 　Ver.2.32  1996.04.08");
  EXPECT_EQ(at[0][4], "        Display Type ( Color = 0/ B/W = 1)           :");
  EXPECT_EQ(screen.console().cells[0][7].attr, kTextYellow);
  EXPECT_EQ(screen.console().cells[4][8].attr, kTextWhite);
  // Line index 22 is row 23, the last of the seven type lines that start at row 17, seen at the
  // fifth wait.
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

// Years from -3000 to 4000 are kept and others become 1; "abc" counts as 0, which is within the
// range. Months from 0.5 to 12.5 are kept and others become 1, "x" included.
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

TEST(SettingsDialog, EveryPromptByteForByteInItsPlace) {
  const Prompt title{8, 1, kTitle}, type{9, 5, kTypePrompt}, step{9, 7, kStepPrompt},
      map{9, 9, kMapPrompt}, lon{9, 10, kLonPrompt}, lat{25, 10, kLatPrompt},
      mag{40, 10, kMagPrompt}, magnitude{9, 17, kMagnPrompt}, saros{9, 17, kSarosPrompt};
  std::vector<Prompt> head = {title, type, step, map};
  for (int i = 0; i < 4; ++i) head.push_back({9, 12 + i, kMethodLines[i]});
  // The last method line, at row 15, where the answer is awaited.
  const Prompt method = head.back();

  // A custom view and the selection by type: every prompt the dialog has but two.
  std::vector<Prompt> all = head;
  // Added from left to right, as lineOf needs for prompts that share a row.
  all.insert(all.end(), {lon, lat, mag});
  for (int i = 0; i < 7; ++i) all.push_back({9, 17 + i, kTypeLines[i]});
  checkPrompts({"0", "1", "3", "200", "10", "1.5", "1"}, all,
               {type, step, map, lon, lat, mag, method, all.back()},
               [](ScreenLayer& s) { RunSettings r; settingsDialog(s, r); });

  // The magnitude and Saros prompts stand on row 17, where the type list starts, so each choice
  // needs a run of its own.
  all = head;
  all.push_back(magnitude);
  checkPrompts({"0", "1", "0", "2"}, all, {type, step, map, method, magnitude},
               [](ScreenLayer& s) { RunSettings r; settingsDialog(s, r); });

  all = head;
  all.push_back(saros);
  checkPrompts({"0", "1", "0", "3"}, all, {type, step, map, method, saros},
               [](ScreenLayer& s) { RunSettings r; settingsDialog(s, r); });
}

TEST(YearMonthDialog, PromptsByteForByteInTheirPlace) {
  const Prompt title{8, 1, kTitle}, year{15, 7, kYearPrompt}, month{15, 9, kMonthPrompt};
  checkPrompts({"2024"}, {title, year, month}, {year, month},
               [](ScreenLayer& s) { RunState r; yearMonthDialog(s, r); });
}

}  // namespace
}  // namespace saku
