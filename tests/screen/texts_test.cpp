// The table of language-dependent texts: every English text fits the cells of its Japanese
// one, speaks only ASCII and the degree sign, and takes the same printf conversions.
#include "screen/texts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "screen/glyphs.h"
#include "screen/screen_layer.h"
#include "text/sjis.h"
#include "../support/fake_platform.h"

namespace saku {
namespace {

TextId key(int i) { return static_cast<TextId>(i); }

// The printf conversions of a format, each as written ("%7.2f"); "%%" is not one.
std::vector<std::string> conversions(const std::string& format) {
  std::vector<std::string> found;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    std::size_t j = i + 1;
    while (j < format.size() && std::string("-+ #0123456789.*hlLqjzt").find(format[j]) !=
                                    std::string::npos)
      ++j;
    if (j < format.size() && format[j] != '%') found.push_back(format.substr(i, j - i + 1));
    i = j;
  }
  return found;
}

// The cells of each line of a text (split at its line ends).
std::vector<int> lineCells(const std::string& text) {
  std::vector<int> cells;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    cells.push_back(textCells(text.substr(start, end == std::string::npos ? end : end - start)));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return cells;
}

// The blank cells before the first character that is not a blank (line ends skipped);
// an ideographic space is two.
int leadingBlankCells(const std::string& text) {
  int cells = 0;
  for (const SjisChar& c : splitSjis(text)) {
    if (c.ch == U'\n') continue;
    if (c.ch != U' ' && c.ch != U'\u3000') break;
    cells += c.cells;
  }
  return cells;
}

TEST(Texts, EnglishIsAsciiAndTheDegreeSign) {
  for (int i = 0; i < kTextCount; ++i) {
    for (const SjisChar& c : splitSjis(text(key(i), kLanguageEnglish)))
      EXPECT_TRUE(c.ch < 0x80 || c.ch == U'°') << "text " << i << " has U+" << std::hex
                                               << static_cast<unsigned>(c.ch);
  }
}

// Both fonts draw every character of the English texts: the graphics text (8x8) and the
// console (8x16) for ASCII, the 16x16 set for the degree sign; none is the replacement box,
// and only the blank is blank.
TEST(Texts, BothFontsDrawEveryCharacterOfTheEnglishTexts) {
  auto blank = [](const uint8_t* g, int size) {
    for (int b = 0; b < size; ++b)
      if (g[b] != 0) return false;
    return true;
  };
  std::string all;
  for (int i = 0; i < kTextCount; ++i) all += text(key(i), kLanguageEnglish);
  for (const SjisChar& c : splitSjis(all)) {
    if (c.ch == U'\n') continue;
    SCOPED_TRACE(static_cast<unsigned>(c.ch));
    ASSERT_NE(c.code, 0);
    if (c.cells == 1) {
      const uint8_t* small = glyphs::glyph8x8(static_cast<uint8_t>(c.code));
      const uint8_t* console = glyphs::glyph8x16(static_cast<uint8_t>(c.code));
      ASSERT_NE(small, nullptr);
      ASSERT_NE(console, nullptr);
      EXPECT_NE(std::memcmp(small, glyphs::replacement8x8(), 8), 0);
      EXPECT_NE(std::memcmp(console, glyphs::replacement8x16(), 16), 0);
      EXPECT_EQ(blank(small, 8), c.ch == U' ');
      EXPECT_EQ(blank(console, 16), c.ch == U' ');
    } else {
      EXPECT_EQ(c.ch, U'°');
      const uint8_t* wide = glyphs::glyph16x16(c.code);
      ASSERT_NE(wide, nullptr);
      EXPECT_NE(std::memcmp(wide, glyphs::replacement16x16(), 32), 0);
      EXPECT_FALSE(blank(wide, 32));
    }
  }
}

TEST(Texts, EveryJapaneseTextHasAnEnglishOneOfItsOwn) {
  for (int i = 0; i < kTextCount; ++i) {
    const std::string ja = text(key(i), kLanguageJapanese), en = text(key(i), kLanguageEnglish);
    bool japanese = false;
    for (const SjisChar& c : splitSjis(ja)) japanese = japanese || c.ch >= 0x80;
    EXPECT_TRUE(japanese) << "text " << i << " reads the same in both languages: " << ja;
    EXPECT_NE(ja, en) << i;
  }
}

// Line by line no English text takes more cells than the Japanese one, so nothing it shares
// a row with is overwritten and no console line wraps; the line ends stand where they stood.
// A prompt keeps its exact width, so the answer is typed in the same column.
TEST(Texts, EnglishFitsTheCellsOfTheJapanese) {
  for (int i = 0; i < kTextCount; ++i) {
    const std::string ja = text(key(i), kLanguageJapanese), en = text(key(i), kLanguageEnglish);
    const std::vector<int> jaLines = lineCells(ja), enLines = lineCells(en);
    ASSERT_EQ(enLines.size(), jaLines.size()) << "line ends of text " << i << ": " << en;
    for (std::size_t l = 0; l < jaLines.size(); ++l)
      EXPECT_LE(enLines[l], jaLines[l]) << "text " << i << " line " << l << ": " << en;
    if (ja.size() >= 2 && ja.compare(ja.size() - 2, 2, ": ") == 0) {
      EXPECT_EQ(textCells(en), textCells(ja)) << "prompt " << i << ": " << en;
      EXPECT_EQ(en.substr(en.size() - 2), ": ") << "prompt " << i;
    }
    // Leading blanks place a text: the English one starts no further right.
    EXPECT_LE(leadingBlankCells(en), leadingBlankCells(ja)) << i;
  }
}

TEST(Texts, FormatsTakeTheSameConversionsInBothLanguages) {
  int formats = 0;
  for (int i = 0; i < kTextCount; ++i) {
    const auto ja = conversions(text(key(i), kLanguageJapanese));
    EXPECT_EQ(conversions(text(key(i), kLanguageEnglish)), ja) << "text " << i;
    formats += ja.empty() ? 0 : 1;
  }
  EXPECT_EQ(formats, 6);  // site list (2), PLACE location (2), panel place, map readout
  EXPECT_EQ(conversions(" Location : %s Lon: %7.2f%% %-3d"),
            (std::vector<std::string>{"%s", "%7.2f", "%-3d"}));
}

TEST(Texts, TheScreenSpeaksJapaneseUntilToldOtherwise) {
  FakePlatform platform;
  ScreenLayer screen(platform);
  EXPECT_EQ(screen.language(), kLanguageJapanese);
  EXPECT_STREQ(screen.text(TextId::kSarosNotFound), "このサロスは４００年の間にありませんでした。");
  screen.setLanguage(kLanguageEnglish);
  EXPECT_STREQ(screen.text(TextId::kSarosNotFound), "No eclipse of this Saros within 400 years.");
  // A code that is no language reads as Japanese.
  EXPECT_STREQ(text(TextId::kSarosNotFound, static_cast<Language>(7)),
               text(TextId::kSarosNotFound, kLanguageJapanese));
}

TEST(Texts, LanguageWords) {
  struct Case { const char* word; bool ok; Language result; };
  const Case cases[] = {
      {"ja", true, kLanguageJapanese}, {"en", true, kLanguageEnglish},
      {"EN", false, kLanguageEnglish}, {"english", false, kLanguageEnglish},
      {"", false, kLanguageEnglish},   {"e", false, kLanguageEnglish},
      {"ja ", false, kLanguageEnglish},
  };
  for (const Case& c : cases) {
    Language l = kLanguageEnglish;
    EXPECT_EQ(parseLanguage(c.word, l), c.ok) << c.word;
    EXPECT_EQ(l, c.result) << c.word;
  }
  Language l = kLanguageEnglish;
  EXPECT_TRUE(parseLanguage("ja", l));
  EXPECT_FALSE(parseLanguage("fr", l));
  EXPECT_EQ(l, kLanguageJapanese);  // a refused word leaves the language as it was
}

}  // namespace
}  // namespace saku
