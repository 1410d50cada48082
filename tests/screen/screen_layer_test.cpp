// The screen layer: cell conversions, page and console independence, the drawing primitives,
// graphics text and its log, console cells of mixed widths, wrapping and scrolling, and the
// composed frame the presenters show.
#include "screen/screen_layer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

#include "screen/glyphs.h"
#include "screen/headless_platform.h"

namespace saku {
namespace {

class ScreenTest : public ::testing::Test {
 protected:
  std::istringstream script_;
  std::ostringstream follow_, warnings_;
  HeadlessPlatform platform_{script_, follow_, warnings_};
  ScreenLayer screen_{platform_};

  void SetUp() override { screen_.openScreen(); }

  int pixel(int page, int x, int y) const {
    return screen_.surface().pages[page].pixels[y * kScreenWidth + x];
  }
  int countColour(int page, int colour) const {
    int n = 0;
    for (uint8_t p : screen_.surface().pages[page].pixels) n += p == colour;
    return n;
  }
  std::array<uint8_t, 3> framePixel(const std::vector<uint8_t>& rgb, int x, int y) const {
    const uint8_t* p = rgb.data() + (y * kScreenWidth + x) * 3;
    return {p[0], p[1], p[2]};
  }
  static std::array<uint8_t, 3> paletteRgb(int colour) {
    return {static_cast<uint8_t>(kPalette[colour].r * 17),
            static_cast<uint8_t>(kPalette[colour].g * 17),
            static_cast<uint8_t>(kPalette[colour].b * 17)};
  }
};

TEST_F(ScreenTest, SetCursorRefusesValuesOtherThanZeroAndOne) {
  ASSERT_TRUE(screen_.console().cursorOn);
  EXPECT_EQ(screen_.setCursor(2), -1);
  EXPECT_TRUE(screen_.console().cursorOn);
  EXPECT_EQ(screen_.setCursor(0), 0);
  EXPECT_FALSE(screen_.console().cursorOn);
  EXPECT_EQ(screen_.setCursor(-1), -1);
  EXPECT_FALSE(screen_.console().cursorOn);
  EXPECT_EQ(screen_.setCursor(1), 0);
  EXPECT_TRUE(screen_.console().cursorOn);
}

TEST_F(ScreenTest, CellConversions) {
  struct Case { bool panel; int column, row, x, y; };
  const Case cases[] = {
      {false, 5, 25, 32, 382}, {false, 1, 1, 0, -8},  {false, 2, 2, 8, 8},
      {false, 71, 25, 560, 382}, {true, 2, 4, 8, 39}, {true, 1, 1, 0, -8},
      {true, 1, 2, 0, 7},       {true, 10, 25, 72, 368},
  };
  for (const Case& c : cases) {
    if (c.panel)
      screen_.moveToPanelCell(c.column, c.row);
    else
      screen_.moveToCell(c.column, c.row);
    EXPECT_EQ(screen_.currentX(), c.x) << c.panel << " " << c.column << "," << c.row;
    EXPECT_EQ(screen_.currentY(), c.y) << c.panel << " " << c.column << "," << c.row;
  }
}

TEST_F(ScreenTest, OpenScreenShowsPageZeroAndCloseScreenLeavesEverythingEmpty) {
  EXPECT_EQ(screen_.surface().activePage, 0);
  EXPECT_EQ(screen_.surface().visualPage, 0);
  for (int page = 0; page < 2; ++page) {
    screen_.setPages(page, 0);
    screen_.drawRectangle(10, 10, 100, 100, 5);
    screen_.moveToPixel(20, 20);
    screen_.outText("text");
  }
  screen_.gotoCell(10, 10);
  screen_.consoleWrite("console");
  screen_.closeScreen();
  EXPECT_FALSE(screen_.isOpen());
  EXPECT_EQ(screen_.surface().activePage, 0);
  EXPECT_EQ(screen_.surface().visualPage, 0);
  for (int page = 0; page < 2; ++page) {
    EXPECT_EQ(countColour(page, 0), kScreenWidth * kScreenHeight) << page;
    EXPECT_TRUE(screen_.surface().pages[page].texts.empty()) << page;
  }
  for (const std::string& line : screen_.consoleLines()) EXPECT_EQ(line, "");
}

TEST_F(ScreenTest, LinesIncludeBothEndsAndOnePixelPerStep) {
  screen_.drawLine(0, 0, 10, 4, 3);
  EXPECT_EQ(countColour(0, 3), 11);
  EXPECT_EQ(pixel(0, 0, 0), 3);
  EXPECT_EQ(pixel(0, 10, 4), 3);
  // The current position moves to the end of drawLine / lineTo but not of line.
  EXPECT_EQ(screen_.currentX(), 10);
  EXPECT_EQ(screen_.currentY(), 4);
  screen_.setColour(6);
  screen_.line(100, 100, 103, 110);  // steep: one pixel per row
  EXPECT_EQ(countColour(0, 6), 11);
  for (int y = 100; y <= 110; ++y) {
    int n = 0;
    for (int x = 99; x <= 104; ++x) n += pixel(0, x, y) == 6;
    EXPECT_EQ(n, 1) << y;
  }
  EXPECT_EQ(screen_.currentX(), 10);
  screen_.lineToInColour(10, 20, 7);
  EXPECT_EQ(countColour(0, 7), 17);  // (10,4) is painted over
  EXPECT_EQ(screen_.getColour(), 7);
  EXPECT_EQ(screen_.currentY(), 20);
}

TEST_F(ScreenTest, DrawingIsClippedToTheSurface) {
  screen_.drawLine(-10, -10, 5, 5, 4);
  EXPECT_EQ(countColour(0, 4), 6);  // (0,0) ... (5,5)
  screen_.plotPixel(-1, 0, 2);
  screen_.plotPixel(640, 0, 2);
  screen_.plotPixel(0, 400, 2);
  EXPECT_EQ(countColour(0, 2), 0);
  screen_.plotPixel(639, 399, 2);
  EXPECT_EQ(pixel(0, 639, 399), 2);
  EXPECT_EQ(screen_.getPixel(639, 399), 2);
  EXPECT_EQ(screen_.getPixel(700, 399), 0);
  screen_.setColour(5);
  screen_.circle(0, 0, 30);
  screen_.fillEllipse(639, 399, 50, 20);  // must not write outside the pages
  EXPECT_GT(countColour(0, 5), 0);
}

TEST_F(ScreenTest, RectangleIsAnOutline) {
  screen_.drawRectangle(31, 382, 81, 397, 2);
  EXPECT_EQ(countColour(0, 2), 2 * 51 + 2 * 14);
  EXPECT_EQ(pixel(0, 31, 382), 2);
  EXPECT_EQ(pixel(0, 81, 397), 2);
  EXPECT_EQ(pixel(0, 50, 390), 0);
}

TEST_F(ScreenTest, CircleLiesOnItsRadius) {
  for (int r : {0, 1, 3, 10, 57}) {
    screen_.clearGraphicsPage();
    screen_.setColour(9);
    screen_.circle(200, 200, r);
    int n = 0;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        if (pixel(0, x, y) == 9) {
          ++n;
          const double d = std::hypot(x - 200, y - 200);
          EXPECT_LE(std::abs(d - r), 0.75) << r << " at " << x << "," << y;
          // symmetric in both axes
          EXPECT_EQ(pixel(0, 400 - x, y), 9);
          EXPECT_EQ(pixel(0, x, 400 - y), 9);
        }
    for (auto [x, y] : {std::pair{200 + r, 200}, {200 - r, 200}, {200, 200 + r}, {200, 200 - r}})
      EXPECT_EQ(pixel(0, x, y), 9) << r;
    EXPECT_GE(n, r == 0 ? 1 : 4 * r) << r;
  }
}

TEST_F(ScreenTest, FilledEllipseSolidAndEmpty) {
  // Solid: outline in the drawing colour, inside in the fill colour, outside untouched.
  screen_.setColour(6);
  screen_.setFillStyle(FillStyle::kSolid, 6);
  screen_.fillEllipse(100, 100, 20, 10);
  EXPECT_EQ(pixel(0, 100, 100), 6);
  EXPECT_EQ(pixel(0, 120, 100), 6);
  EXPECT_EQ(pixel(0, 80, 100), 6);
  EXPECT_EQ(pixel(0, 100, 90), 6);
  EXPECT_EQ(pixel(0, 100, 110), 6);
  EXPECT_EQ(pixel(0, 121, 100), 0);
  EXPECT_EQ(pixel(0, 100, 111), 0);
  EXPECT_EQ(pixel(0, 119, 109), 0);  // corner of the bounding box is outside
  // Every row between the outline's ends is filled without holes.
  for (int y = 91; y <= 109; ++y) {
    int first = -1, last = -1;
    for (int x = 75; x <= 125; ++x)
      if (pixel(0, x, y) == 6) {
        if (first < 0) first = x;
        last = x;
      }
    for (int x = first; x <= last; ++x) EXPECT_EQ(pixel(0, x, y), 6) << x << "," << y;
    EXPECT_EQ(first + last, 200) << y;
  }
  // Empty fill: the Moon's disk covers the Sun with the background colour, outline in colour 1.
  screen_.setColour(1);
  screen_.setFillStyle(FillStyle::kEmpty, 1);
  screen_.fillEllipse(110, 100, 8, 8);
  EXPECT_EQ(pixel(0, 110, 100), 0);
  EXPECT_EQ(pixel(0, 105, 100), 0);
  EXPECT_EQ(pixel(0, 118, 100), 1);
  EXPECT_EQ(pixel(0, 102, 100), 1);
  EXPECT_EQ(pixel(0, 100, 100), 6);  // outside the disk the Sun stays
}

TEST_F(ScreenTest, GraphicsTextDrawsGlyphsAndAdvancesByCells) {
  screen_.setColour(4);
  screen_.moveToPixel(10, 20);
  screen_.outText("A日");
  EXPECT_EQ(screen_.currentX(), 10 + 8 + 16);
  EXPECT_EQ(screen_.currentY(), 20);
  const uint8_t* a = glyphs::glyph8x8('A');
  const uint8_t* ni = glyphs::glyph16x16(0x93FA);  // 日
  ASSERT_NE(a, nullptr);
  ASSERT_NE(ni, nullptr);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      if (x < 8) {
        const bool inkA = y < 8 && (a[y] & (0x80 >> x));  // 8x8: nothing below row 8
        EXPECT_EQ(pixel(0, 10 + x, 20 + y), inkA ? 4 : 0);
      }
      const bool ink = ni[2 * y + x / 8] & (0x80 >> (x % 8));
      EXPECT_EQ(pixel(0, 18 + x, 20 + y), ink ? 4 : 0);
    }
  // Transparent background: text over a coloured area keeps the area between strokes.
  screen_.setColour(15);
  screen_.setFillStyle(FillStyle::kSolid, 12);
  screen_.fillEllipse(300, 300, 40, 40);
  screen_.setColour(7);
  screen_.moveToPixel(296, 296);
  screen_.outText("-");
  EXPECT_EQ(pixel(0, 296, 296), 12);
}

TEST_F(ScreenTest, GraphicsTextIsLoggedPerPageUntilThePageIsCleared) {
  screen_.setColour(2);
  screen_.moveToPanelCell(2, 4);
  screen_.outText("     日蝕経路図");
  screen_.setColour(7);
  screen_.outTextf("%d゜", 35);
  screen_.setPages(1, 0);
  screen_.moveToPixel(5, 6);
  screen_.outText("page one");
  const auto& log0 = screen_.surface().pages[0].texts;
  ASSERT_EQ(log0.size(), 2u);
  EXPECT_EQ(log0[0].x, 8);
  EXPECT_EQ(log0[0].y, 39);
  EXPECT_EQ(log0[0].colour, 2);
  EXPECT_EQ(log0[0].text, "     日蝕経路図");
  EXPECT_EQ(log0[1].x, 8 + 8 * 15);  // continues where the title ended
  EXPECT_EQ(log0[1].text, "35゜");
  EXPECT_EQ(log0[1].colour, 7);
  ASSERT_EQ(screen_.surface().pages[1].texts.size(), 1u);
  screen_.clearGraphicsPage();  // page 1
  EXPECT_TRUE(screen_.surface().pages[1].texts.empty());
  EXPECT_EQ(screen_.surface().pages[0].texts.size(), 2u);
  screen_.clearConsole();  // the console does not touch the graphics
  EXPECT_EQ(screen_.surface().pages[0].texts.size(), 2u);
  screen_.setPages(0, 0);
  screen_.clearDevice();
  EXPECT_TRUE(screen_.surface().pages[0].texts.empty());
  EXPECT_EQ(screen_.currentX(), 0);
}

TEST_F(ScreenTest, TextCellsCountShiftJisBytes) {
  struct Case { const char* text; int cells; };
  const Case cases[] = {
      {"", 0},           {"abc", 3},      {"日蝕経路図", 10},  {"ｱｲｳ", 3},  // half-width kana
      {"35゜", 4},        {"　", 2},        {"\xff", 2},          // invalid UTF-8
      {"\xF0\x9F\x98\x80", 2},                                    // no CP932 code
      {"SAKU ＳＡＫＵ", 13}, {"\xe6\x97", 4},                      // cut character: 2 bad bytes
  };
  for (const Case& c : cases) EXPECT_EQ(textCells(c.text), c.cells) << c.text;
}

TEST_F(ScreenTest, ShortenedFromTheLeftKeepsTheLongestEndThatFits) {
  struct Case { std::string text; int cells; std::string shown; };
  const Case cases[] = {
      {"/tmp/out/central.prn", 20, "/tmp/out/central.prn"},  // fits: unchanged
      {"/tmp/out/central.prn", 19, ".../out/central.prn"},
      {"/tmp/out/central.prn", 14, "...central.prn"},
      {"x/日蝕/central.prn", 16, ".../central.prn"},  // 蝕 would take two cells, one is left
      {"x/日蝕/central.prn", 17, "...蝕/central.prn"},
      {"x/日蝕/central.prn", 18, "x/日蝕/central.prn"},
      // Stray bytes are characters of their own, two cells each, kept or cut whole.
      {"abc\xff\x80" "def", 8, "...def"},
      {"abcd\xff\x80" "def", 10, "...\xff\x80" "def"},
      {"abcdef", 3, "..."},
      {"abcdef", 1, "..."},                     // no room at all: the dots alone
  };
  for (const Case& c : cases) EXPECT_EQ(shortenedFromTheLeft(c.text, c.cells), c.shown) << c.text;

  // A path of 130,000 characters: the last 72 cells are kept behind the dots, and the cut
  // never splits a character.
  std::string longPath;
  for (int i = 0; i < 10000; ++i) longPath += "/日蝕abcdefgh";
  longPath += "/central.prn";
  const std::string shown = shortenedFromTheLeft(longPath, 75);
  EXPECT_EQ(textCells(shown), 75);
  EXPECT_EQ(shown.substr(0, 3), "...");
  EXPECT_EQ(longPath.substr(longPath.size() - (shown.size() - 3)), shown.substr(3));
  EXPECT_EQ(textTailWithin(longPath, 0), "");
  EXPECT_EQ(textTailWithin("abc", 10), "abc");
}

TEST_F(ScreenTest, ConsoleCellsOfMixedWidths) {
  screen_.gotoCell(8, 1);
  screen_.consoleWrite("日蝕 AB");
  const auto& row = screen_.console().cells[0];
  EXPECT_EQ(row[7].ch, U'日');
  EXPECT_FALSE(row[7].continuation);
  EXPECT_TRUE(row[8].continuation);
  EXPECT_EQ(row[9].ch, U'蝕');
  EXPECT_TRUE(row[10].continuation);
  EXPECT_EQ(row[12].ch, U'A');
  EXPECT_EQ(screen_.console().column, 8 + 7);
  EXPECT_EQ(screen_.consoleLines()[0], "       日蝕 AB");
  // Writing over half of a double-width character blanks its other half.
  screen_.gotoCell(9, 1);
  screen_.consoleWrite("x");
  EXPECT_EQ(screen_.consoleLines()[0], "        x蝕 AB");
  screen_.gotoCell(9, 1);
  screen_.consoleWrite("経");  // covers x and the first half of 蝕
  EXPECT_EQ(screen_.consoleLines()[0], "        経  AB");
  // A character that cannot be shown takes two cells as the replacement.
  screen_.gotoCell(1, 3);
  screen_.consoleWrite("a\xffz");
  EXPECT_EQ(screen_.consoleLines()[2], "a\xEF\xBF\xBDz");
  EXPECT_EQ(screen_.console().column, 5);
}

TEST_F(ScreenTest, ConsoleWrapsAtColumn80) {
  screen_.consoleWrite(std::string(85, 'x'));
  EXPECT_EQ(screen_.consoleLines()[0], std::string(80, 'x'));
  EXPECT_EQ(screen_.consoleLines()[1], std::string(5, 'x'));
  EXPECT_EQ(screen_.console().column, 6);
  EXPECT_EQ(screen_.console().row, 2);
  // A double-width character does not fit in column 80 and starts the next row.
  screen_.gotoCell(80, 5);
  screen_.consoleWrite("日a");
  EXPECT_EQ(screen_.consoleLines()[4], "");
  EXPECT_EQ(screen_.consoleLines()[5], "日a");
  // Exactly 80 columns then a line end: the cursor is already on the next row.
  screen_.gotoCell(1, 10);
  screen_.consoleWrite(std::string(80, 'y'));
  EXPECT_EQ(screen_.console().column, 1);
  EXPECT_EQ(screen_.console().row, 11);
  screen_.consoleWrite("\tz\rw");
  EXPECT_EQ(screen_.consoleLines()[10], "w       z");
}

TEST_F(ScreenTest, ConsoleScrollsPastRow25AndLeavesGraphicsAlone) {
  screen_.plotPixel(5, 5, 6);
  for (int i = 1; i <= 26; ++i) screen_.consolePrintf("line %d\n", i);
  const auto lines = screen_.consoleLines();
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[0], "line 3");
  EXPECT_EQ(lines[23], "line 26");
  EXPECT_EQ(lines[24], "");
  EXPECT_EQ(screen_.console().row, 25);
  EXPECT_EQ(screen_.console().column, 1);
  EXPECT_EQ(screen_.console().scrolls, 2u);
  EXPECT_EQ(pixel(0, 5, 5), 6);
  // Filling the last cell of the console moves the cursor on, which scrolls as well.
  screen_.gotoCell(80, 25);
  screen_.consoleWrite("z");
  EXPECT_EQ(screen_.consoleLines()[23], std::string(79, ' ') + "z");
  EXPECT_EQ(screen_.console().scrolls, 3u);
}

TEST_F(ScreenTest, ClearingConsoleAndGraphicsAreIndependent) {
  screen_.plotPixel(5, 5, 6);
  screen_.consoleWrite("hello");
  screen_.clearConsole();
  EXPECT_EQ(pixel(0, 5, 5), 6);
  EXPECT_EQ(screen_.consoleLines()[0], "");
  EXPECT_EQ(screen_.console().column, 1);
  screen_.consoleWrite("again");
  screen_.clearGraphicsPage();
  EXPECT_EQ(pixel(0, 5, 5), 0);
  EXPECT_EQ(screen_.consoleLines()[0], "again");
}

TEST_F(ScreenTest, GotoCellOutsideTheConsoleIsIgnored) {
  screen_.gotoCell(30, 3);
  for (auto [c, r] : {std::pair{0, 1}, {81, 1}, {1, 0}, {1, 26}}) {
    screen_.gotoCell(c, r);
    EXPECT_EQ(screen_.console().column, 30);
    EXPECT_EQ(screen_.console().row, 3);
  }
  screen_.gotoCell(80, 25);
  EXPECT_EQ(screen_.console().column, 80);
}

TEST(Palette, IntensitiesOfTheSixteenColours) {
  const int expected[16][3] = {{0, 0, 0},  {0, 0, 15}, {15, 0, 0}, {15, 0, 15},  {0, 15, 0},  {0, 15, 15},
                               {15, 15, 0}, {15, 15, 15}, {8, 8, 8}, {0, 0, 8},   {8, 0, 0},   {8, 0, 8},
                               {0, 8, 0},  {0, 8, 8},  {8, 8, 0},  {12, 12, 12}};
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(kPalette[i].r, expected[i][0]) << i;
    EXPECT_EQ(kPalette[i].g, expected[i][1]) << i;
    EXPECT_EQ(kPalette[i].b, expected[i][2]) << i;
  }
}

TEST_F(ScreenTest, FrameShowsTheVisualPageInPaletteColours) {
  for (int c = 0; c < 16; ++c) screen_.plotPixel(c * 10, 100, c);
  screen_.setPages(1, 0);
  screen_.plotPixel(0, 200, 7);  // page 1 is not shown
  std::vector<uint8_t> rgb;
  screen_.composeFrame(rgb);
  ASSERT_EQ(rgb.size(), static_cast<std::size_t>(kScreenWidth * kScreenHeight * 3));
  for (int c = 0; c < 16; ++c) EXPECT_EQ(framePixel(rgb, c * 10, 100), paletteRgb(c)) << c;
  EXPECT_EQ(paletteRgb(15), (std::array<uint8_t, 3>{204, 204, 204}));
  EXPECT_EQ(paletteRgb(8), (std::array<uint8_t, 3>{136, 136, 136}));
  EXPECT_EQ(framePixel(rgb, 0, 200), paletteRgb(0));
  screen_.setPages(1, 1);
  screen_.composeFrame(rgb);
  EXPECT_EQ(framePixel(rgb, 0, 200), paletteRgb(7));
}

TEST_F(ScreenTest, FrameDrawsTheConsoleOverTheGraphics) {
  screen_.setCursor(0);
  screen_.setFillStyle(FillStyle::kSolid, 1);
  screen_.setColour(1);
  screen_.fillEllipse(20, 24, 30, 30);  // blue under cell (3, 2)
  screen_.gotoCell(3, 2);
  screen_.setTextColour(kTextYellow);
  screen_.consoleWrite("A");
  std::vector<uint8_t> rgb;
  screen_.composeFrame(rgb);
  const uint8_t* a = glyphs::glyph8x16('A');
  ASSERT_NE(a, nullptr);
  int ink = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool on = a[y] & (0x80 >> x);
      ink += on;
      EXPECT_EQ(framePixel(rgb, 16 + x, 16 + y), paletteRgb(on ? 6 : 1)) << x << "," << y;
    }
  EXPECT_GT(ink, 10);
}

TEST_F(ScreenTest, FrameColoursOfTheTextAttributes) {
  screen_.setCursor(0);
  struct Case { int attr, colour; };
  const Case cases[] = {{0xE0, 7}, {0xC0, 6}, {0xA0, 5}, {0x80, 4},
                        {0x60, 3}, {0x40, 2}, {0x20, 1}};
  const uint8_t* g = glyphs::glyph8x16('#');
  ASSERT_NE(g, nullptr);
  int gx = -1, gy = -1;  // first ink pixel of the glyph
  for (int y = 0; y < 16 && gx < 0; ++y)
    for (int x = 0; x < 8; ++x)
      if (g[y] & (0x80 >> x)) {
        gx = x, gy = y;
        break;
      }
  ASSERT_GE(gx, 0);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    screen_.gotoCell(1, static_cast<int>(i) + 1);
    screen_.setTextColour(cases[i].attr);
    screen_.consoleWrite("#");
  }
  std::vector<uint8_t> rgb;
  screen_.composeFrame(rgb);
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(framePixel(rgb, gx, static_cast<int>(i) * 16 + gy), paletteRgb(cases[i].colour))
        << std::hex << cases[i].attr;
}

TEST_F(ScreenTest, FrameShowsADoubleWidthCharacterAcrossTwoCellsAndTheCursor) {
  screen_.gotoCell(79, 24);
  screen_.consoleWrite("日");
  screen_.gotoCell(4, 3);
  std::vector<uint8_t> rgb;
  screen_.composeFrame(rgb);
  const uint8_t* ni = glyphs::glyph16x16(0x93FA);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool on = ni[2 * y + x / 8] & (0x80 >> (x % 8));
      EXPECT_EQ(framePixel(rgb, 624 + x, 368 + y), paletteRgb(on ? 7 : 0));
    }
  // Underline cursor: the two bottom pixel rows of its cell, in the text colour.
  for (int x = 24; x < 32; ++x) {
    EXPECT_EQ(framePixel(rgb, x, 46), paletteRgb(7));
    EXPECT_EQ(framePixel(rgb, x, 47), paletteRgb(7));
    EXPECT_EQ(framePixel(rgb, x, 45), paletteRgb(0));
  }
  screen_.setCursor(0);
  screen_.composeFrame(rgb);
  EXPECT_EQ(framePixel(rgb, 24, 47), paletteRgb(0));
}

TEST_F(ScreenTest, TextColourReplacesOnlyTheColourBits) {
  screen_.setTextColour(kTextCyan | 0x05);
  EXPECT_EQ(screen_.console().attr, kTextCyan);
  screen_.consoleWrite("c");
  EXPECT_EQ(screen_.console().cells[0][0].attr, kTextCyan);
}

TEST_F(ScreenTest, BlankCellsForLineEditing) {
  screen_.consoleWrite("ab日cd");
  screen_.blankCells(4, 1, 1);  // the second half of 日: the whole character goes
  EXPECT_EQ(screen_.consoleLines()[0], "ab  cd");
  EXPECT_EQ(screen_.console().column, 7);
  screen_.blankCells(79, 1, 10);  // past the edge: no harm
}

// A presenter that shows the frame at a poll when the screen's revision has moved on since
// the frame it showed last, as the window does when its present interval has run out then.
class PresentsWhenTheRevisionMoves : public Platform {
 public:
  void attach(ScreenLayer& screen) override { screen_ = &screen; }
  HeldKeys pollKeys(PollKind) override {
    if (screen_->revision() != shownRevision_) {
      shownRevision_ = screen_->revision();
      screen_->composeFrame(shown);
    }
    return {};
  }
  void flushKeyboard() override {}
  std::string readWord() override { throw EndOfSession(); }
  long timeOfDaySeconds() override { return 0; }

  std::vector<uint8_t> shown;  // the frame shown last

 private:
  ScreenLayer* screen_ = nullptr;
  uint64_t shownRevision_ = ~uint64_t{0};
};

// Every operation that alters the composed frame moves the screen's revision on, so that what
// the presenter shows at its next poll is the frame as it stands: a window that presented at
// one change and saw no other would show a stale frame at the next wait. The prompt ends as
// the settings dialog leaves it before a typed answer: the cursor's colour is the text colour
// set last.
TEST(ScreenPresenter, EveryChangeOfTheFrameMovesTheRevisionThePresenterSees) {
  PresentsWhenTheRevisionMoves platform;
  ScreenLayer screen(platform);
  struct Step {
    const char* what;
    std::function<void()> run;
  };
  const Step steps[] = {
      {"openScreen", [&] { screen.openScreen(); }},
      {"consoleWrite", [&] { screen.consoleWrite("Display Type : "); }},
      {"setTextColour yellow", [&] { screen.setTextColour(kTextYellow); }},
      {"empty prompt", [&] { screen.consoleWrite(""); }},
      {"setTextColour white", [&] { screen.setTextColour(kTextWhite); }},
      {"setTextColour cyan", [&] { screen.setTextColour(kTextCyan); }},
      {"gotoCell", [&] { screen.gotoCell(56, 7); }},
      {"setCursor 0", [&] { screen.setCursor(0); }},
      {"setTextColour yellow, cursor off", [&] { screen.setTextColour(kTextYellow); }},
      {"setCursor 1", [&] { screen.setCursor(1); }},
      {"blankCells", [&] { screen.blankCells(1, 1, 4); }},
      {"putPixel", [&] { screen.putPixel(10, 10, 12); }},
      {"line", [&] { screen.setColour(3), screen.line(0, 0, 639, 399); }},
      {"lineTo", [&] { screen.lineTo(100, 0); }},
      {"rectangle", [&] { screen.rectangle(5, 5, 50, 50); }},
      {"circle", [&] { screen.circle(300, 200, 40); }},
      {"fillEllipse",
       [&] {
         screen.setFillStyle(FillStyle::kSolid, 9);
         screen.fillEllipse(200, 100, 30, 20);
       }},
      {"outText", [&] { screen.moveTo(8, 300), screen.outText("AB"); }},
      {"drawLine on page 1", [&] { screen.setPages(1, 0), screen.drawLine(0, 5, 600, 5, 14); }},
      {"show page 1", [&] { screen.setPages(1, 1); }},
      {"clearDevice", [&] { screen.clearDevice(); }},
      {"clearConsole", [&] { screen.clearConsole(); }},
      {"closeScreen", [&] { screen.closeScreen(); }},
  };
  std::vector<uint8_t> now;
  for (const Step& step : steps) {
    step.run();
    screen.pollKeys(PollKind::kStopTest);
    screen.composeFrame(now);
    EXPECT_TRUE(platform.shown == now) << "the presenter kept a stale frame after " << step.what;
  }
}

}  // namespace
}  // namespace saku
