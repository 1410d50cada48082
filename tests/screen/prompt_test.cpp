// Typed answers as numbers: the conversion of one word, and the prompts that write in yellow,
// answer in white and read one (possibly over-long) word.
#include "screen/prompt.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "screen/headless_platform.h"
#include "screen/screen_layer.h"

namespace saku {
namespace {

TEST(WordToNumber, Table) {
  struct Case { const char* word; double value; };
  const Case cases[] = {
      {"12abc", 12},   {"abc", 0},     {"-1.5", -1.5},  {".5", 0.5},    {"-.5", -0.5},
      {"1e2", 100},    {"+", 0},       {"", 0},         {"-", 0},       {".", 0},
      {"+7", 7},       {"12.5.3", 12.5}, {"1.5e+1x", 15}, {"2024", 2024}, {"6.5", 6.5},
      {"0x10", 0},     {"inf", 0},     {"nan", 0},      {"1e999", 0},   {"e5", 0},
      {"１２", 0},      // full-width digits are no number
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(wordToNumber(c.word), c.value) << c.word;
}

TEST(WordToInteger, Table) {
  struct Case { const char* word; int value; };
  const Case cases[] = {
      {"12abc", 12},  {"abc", 0},        {"-7", -7},        {"1.9", 1},      {"+3", 3},
      {"+", 0},       {"", 0},           {"32767", 32767},  {"99999", 32767}, {"-99999", -32768},
      {"-32768", -32768}, {"0x1F", 0},   {"4", 4},
  };
  for (const Case& c : cases) EXPECT_EQ(wordToInteger(c.word), c.value) << c.word;
}

TEST(Prompt, WritesThePromptInYellowAndReadsInWhite) {
  std::istringstream in("3.25 7x");
  std::ostringstream follow, warnings;
  HeadlessPlatform platform(in, follow, warnings);
  ScreenLayer screen(platform);
  screen.openScreen();
  screen.gotoCell(15, 7);
  EXPECT_DOUBLE_EQ(readNumber(screen, "Year  : "), 3.25);
  EXPECT_EQ(screen.console().cells[6][14].ch, U'Y');
  EXPECT_EQ(screen.console().cells[6][14].attr, kTextYellow);
  EXPECT_EQ(screen.console().attr, kTextWhite);
  EXPECT_EQ(readInteger(screen, ""), 7);
}

TEST(Prompt, AnOverLongWordIsCutAt29Bytes) {
  const std::string digits = "1234567890123456789012345678901234567890";  // 40 bytes
  std::istringstream in(digits + " " + digits + " ." + std::string(28, '0') + "15");
  std::ostringstream follow, warnings;
  HeadlessPlatform platform(in, follow, warnings);
  ScreenLayer screen(platform);
  EXPECT_DOUBLE_EQ(readNumber(screen, ""), std::strtod(digits.substr(0, 29).c_str(), nullptr));
  EXPECT_EQ(readInteger(screen, ""), 32767);
  // 29 bytes keep the point and 28 zeros: the 1 and 5 are beyond the cut.
  EXPECT_DOUBLE_EQ(readNumber(screen, ""), 0.0);
}

}  // namespace
}  // namespace saku
