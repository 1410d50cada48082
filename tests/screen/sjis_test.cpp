// UTF-8 <-> Shift-JIS: the codes the screen draws by, the replacement of what cannot be
// shown, and the reading of Shift-JIS site names.
#include "text/sjis.h"

#include <gtest/gtest.h>

#include "screen/screen_layer.h"

namespace saku {
namespace {

TEST(Sjis, CodesOfSingleAndDoubleByteCharacters) {
  struct Case { const char* utf8; uint16_t code; int cells; };
  const Case cases[] = {
      {"A", 0x41, 1},     {"\\", 0x5C, 1},    {"ｱ", 0xB1, 1},     {"ﾟ", 0xDF, 1},
      {"日", 0x93FA, 2},  {"゜", 0x814B, 2},  {"　", 0x8140, 2},  {"Ｓ", 0x8272, 2},
      {"①", 0x8740, 2},  // NEC special character of CP932
  };
  for (const Case& c : cases) {
    const auto chars = splitSjis(c.utf8);
    ASSERT_EQ(chars.size(), 1u) << c.utf8;
    EXPECT_EQ(chars[0].code, c.code) << c.utf8;
    EXPECT_EQ(chars[0].cells, c.cells) << c.utf8;
  }
}

TEST(Sjis, WhatCannotBeShownBecomesOneReplacementPerCharacterOrBadByte) {
  struct Case { const char* utf8; std::size_t count; };
  const Case cases[] = {
      {"\xF0\x9F\x98\x80", 1},  // emoji: valid UTF-8, no CP932 code
      {"\xff", 1},
      {"\xC0\xAF", 2},          // overlong '/'
      {"\xED\xA0\x80", 3},      // a surrogate
      {"\xE6\x97", 2},          // cut off
      {"\xEF\xBF\xBD", 1},      // U+FFFD itself
  };
  for (const Case& c : cases) {
    const auto chars = splitSjis(c.utf8);
    ASSERT_EQ(chars.size(), c.count) << c.utf8;
    for (const SjisChar& ch : chars) {
      EXPECT_EQ(ch.ch, kReplacementChar);
      EXPECT_EQ(ch.code, 0);
      EXPECT_EQ(ch.cells, 2);
    }
  }
  const auto mixed = splitSjis("a\xffz");
  ASSERT_EQ(mixed.size(), 3u);
  EXPECT_EQ(mixed[0].ch, U'a');
  EXPECT_EQ(mixed[2].ch, U'z');
}

TEST(Sjis, RoundTripOfSiteNames) {
  for (const char* name : {"東京", "京都（平安京）", "ﾄｳｷｮｳ", "Greenwich", "札幌 Sapporo"}) {
    const std::string sjis = utf8ToSjis(name);
    EXPECT_EQ(sjisToUtf8(sjis), name);
    EXPECT_EQ(static_cast<int>(sjis.size()), textCells(name)) << name;
  }
  EXPECT_EQ(utf8ToSjis("東京"), "\x93\x8C\x8B\x9E");
  EXPECT_EQ(utf8ToSjis("a\xF0\x9F\x98\x80"), "a\x81\x48");  // keeps its two cells
}

TEST(Sjis, InvalidShiftJisReadsAsReplacementCharacters) {
  const std::string r = "\xEF\xBF\xBD";
  EXPECT_EQ(sjisToUtf8("\x93"), r);                 // lead byte at the end
  EXPECT_EQ(sjisToUtf8("\x93 a"), r + " a");        // lead byte without its trail byte
  EXPECT_EQ(sjisToUtf8("\x80" "a"), r + "a");       // byte that is no character
  EXPECT_EQ(sjisToUtf8("\xFD\xFE\xFF"), r + r + r);
  EXPECT_EQ(sjisToUtf8("\xF0\x40"), "\xEE\x80\x80");  // user-defined area: private use
  EXPECT_EQ(sjisToUtf8("\x85\x40" "x"), r + "x");  // well-formed pair, unassigned
}

TEST(Sjis, PrefixNeverSplitsACharacter) {
  struct Case { std::string text; std::size_t max, length; };
  const Case cases[] = {
      {"abc", 29, 3},
      {std::string(40, '1'), 29, 29},
      {"a" + std::string("あいうえおかきくけこ"), 29, 28},  // 1 + 9 x 3; the 10th is cut
      {"あいうえおかきくけこ", 29, 27},
      {"aa\xF0\x9F\x98\x80", 4, 2},
      {std::string(40, '\x80'), 29, 29},  // no characters at all: cut where it is
  };
  for (const Case& c : cases) EXPECT_EQ(utf8PrefixLength(c.text, c.max), c.length) << c.text;
}

}  // namespace
}  // namespace saku
