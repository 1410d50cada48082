// The compiled glyph tables: the characters the program shows, the layout of the bytes, the
// codes that have no glyph, and the whole double-byte range checked against the C library's
// CP932 converter (an independent decoder from the one the generator used).
#include "screen/glyphs.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace saku::glyphs {
namespace {

bool blank(const uint8_t* g, int size) {
  return std::all_of(g, g + size, [](uint8_t b) { return b == 0; });
}

bool same(const uint8_t* a, const uint8_t* b, int size) { return std::memcmp(a, b, size) == 0; }

// Pixel (x, y) of a 16x16 glyph: two bytes per row, bit 7 of the first is the leftmost pixel.
bool ink16(const uint8_t* g, int x, int y) { return g[2 * y + x / 8] & (0x80 >> (x % 8)); }
bool ink8(const uint8_t* g, int x, int y) { return g[y] & (0x80 >> x); }

// Converts with glibc's iconv; empty when the input is rejected.
std::string convert(const char* to, const char* from, const std::string& in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == (iconv_t)-1) return "?";
  std::string out(16, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  if (r == (size_t)-1 || srcLeft != 0) return "";
  out.resize(out.size() - dstLeft);
  return out;
}

std::string sjisBytes(uint16_t code) {
  return std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

struct Shown {
  uint16_t code;
  const char* utf8;
};

// Every double-byte character of the program's own texts: titles, menus, messages, the report
// labels and the degree signs of the coordinate formats.
const Shown kShown[] = {
    {0x814B, "゜"}, {0x818B, "°"}, {0x8149, "！"}, {0x8272, "Ｓ"}, {0x8260, "Ａ"},
    {0x826A, "Ｋ"}, {0x8274, "Ｕ"}, {0x93FA, "日"}, {0x9049, "蝕"}, {0x8C6F, "経"}, {0x9848, "路"},
    {0x8376, "プ"}, {0x838D, "ロ"}, {0x834F, "グ"}, {0x8389, "ラ"}, {0x8380, "ム"}, {0x8BC7, "局"},
    {0x926E, "地"}, {0x9048, "食"}, {0x8C76, "計"}, {0x8E5A, "算"}, {0x8ACF, "観"}, {0x91AA, "測"},
    {0x90DD, "設"}, {0x92E8, "定"}, {0x8A46, "皆"}, {0x8AF9, "既"}, {0x91D1, "帯"}, {0x93C1, "特"},
    {0x9373, "都"}, {0x8E73, "市"}, {0x8378, "ベ"}, {0x8362, "ッ"}, {0x835A, "セ"}, {0x838B, "ル"},
    {0x9776, "要"}, {0x9166, "素"}, {0x8374, "フ"}, {0x8340, "ァ"}, {0x8343, "イ"}, {0x82AA, "が"},
    {0x82A0, "あ"}, {0x82E8, "り"}, {0x82DC, "ま"}, {0x82B9, "せ"}, {0x82F1, "ん"}, {0x8FEE, "情"},
    {0x95F1, "報"}, {0x82B1, "こ"}, {0x82CC, "の"}, {0x8354, "サ"}, {0x8358, "ス"}, {0x82CD, "は"},
    {0x8253, "４"}, {0x824F, "０"}, {0x944E, "年"}, {0x8AD4, "間"}, {0x82C9, "に"}, {0x82C5, "で"},
    {0x82B5, "し"}, {0x82BD, "た"}, {0x8142, "。"}, {0x8CA9, "見"}, {0x82E7, "ら"}, {0x82EA, "れ"},
    {0x8BE0, "金"}, {0x8AC2, "環"}, {0x8145, "・"}, {0x9286, "中"}, {0x899B, "央"}, {0x90FC, "線"},
    {0x96B3, "無"}, {0x82A2, "い"}, {0x9594, "部"}, {0x95AA, "分"}, {0x88C8, "以"}, {0x8A4F, "外"},
    {0x94D4, "番"}, {0x8D86, "号"}, {0x835E, "タ"}, {0x907D, "図"},
};

TEST(Glyphs, CharactersTheProgramShowsHaveRealGlyphs) {
  std::set<std::vector<uint8_t>> distinct;
  for (const Shown& s : kShown) {
    SCOPED_TRACE(s.utf8);
    // The table itself must be right, or the check below proves nothing.
    ASSERT_EQ(convert("CP932", "UTF-8", s.utf8), sjisBytes(s.code));
    const uint8_t* g = glyph16x16(s.code);
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(blank(g, 32));
    EXPECT_FALSE(same(g, replacement16x16(), 32));
    distinct.insert(std::vector<uint8_t>(g, g + 32));
  }
  // No two of these characters look alike, so a lookup that lands on a wrong entry shows up.
  EXPECT_EQ(distinct.size(), std::size(kShown));
}

TEST(Glyphs, IdeographicSpaceIsBlankButValid) {
  const uint8_t* g = glyph16x16(0x8140);
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(blank(g, 32));
}

TEST(Glyphs, AsciiSpaceIsBlankAndLettersDiffer) {
  ASSERT_NE(glyph8x8(' '), nullptr);
  ASSERT_NE(glyph8x16(' '), nullptr);
  EXPECT_TRUE(blank(glyph8x8(' '), 8));
  EXPECT_TRUE(blank(glyph8x16(' '), 16));
  for (auto [glyph, size] : {std::pair{&glyph8x8, 8}, std::pair{&glyph8x16, 16}}) {
    const uint8_t* a = glyph('A');
    const uint8_t* b = glyph('B');
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(blank(a, size));
    EXPECT_FALSE(same(a, b, size));
  }
}

// Every printable single byte must be told apart from every other, in both sizes: the half-width
// katakana of the 8x8 set are reduced from 16 rows to 8, and a careless reduction merges
// look-alikes such as ｼ/ﾂ or ｿ/ﾝ.
TEST(Glyphs, SingleByteGlyphsExistAndAreAllDifferent) {
  for (auto [glyph, size] : {std::pair{&glyph8x8, 8}, std::pair{&glyph8x16, 16}}) {
    std::set<std::vector<uint8_t>> seen;
    int count = 0;
    for (int c = 0x21; c <= 0xDF; ++c) {
      if (c >= 0x7F && c <= 0xA0) continue;
      SCOPED_TRACE(c);
      const uint8_t* g = glyph(static_cast<uint8_t>(c));
      ASSERT_NE(g, nullptr);
      EXPECT_FALSE(blank(g, size));
      EXPECT_FALSE(same(g, size == 8 ? replacement8x8() : replacement8x16(), size));
      seen.insert(std::vector<uint8_t>(g, g + size));
      ++count;
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(count)) << "size " << size;
  }
}

TEST(Glyphs, CodesWithoutAGlyphGiveNull) {
  for (int c : {0x00, 0x0A, 0x1F, 0x7F, 0x80, 0x81, 0x9F, 0xA0, 0xE0, 0xFC, 0xFD, 0xFF}) {
    SCOPED_TRACE(c);
    EXPECT_EQ(glyph8x8(static_cast<uint8_t>(c)), nullptr);
    EXPECT_EQ(glyph8x16(static_cast<uint8_t>(c)), nullptr);
  }
  for (uint16_t c : {0x85A0,    // unassigned row 0x85
                     0xEFFC,    // after the NEC-selected IBM extensions
                     0xF040,    // user-defined area
                     0xF9FC,
                     0x813F,    // trail below 0x40
                     0x817F,    // trail 0x7F is never a trail byte
                     0x81FD,    // trail above 0xFC
                     0xEAA5,    // just after the last JIS X 0208 kanji
                     0xFC4C,    // just after the last IBM extension
                     0x4141, 0xA0A1, 0xFD40, 0x0000, 0xFFFF}) {
    SCOPED_TRACE(c);
    EXPECT_EQ(glyph16x16(c), nullptr);
  }
}

// First and last codes of the lead-byte ranges: a slip in the slot arithmetic shows up here.
TEST(Glyphs, EdgesOfTheDoubleByteRanges) {
  const Shown edges[] = {
      {0x8141, "、"}, {0x889F, "亜"}, {0x9FFC, "滌"}, {0xE040, "漾"}, {0xEAA4, "熙"},
      {0x8740, "①"}, {0xED40, "纊"}, {0xFA40, "ⅰ"}, {0xFC4B, "黑"}, {0x81FC, "◯"},
      {0x8180, "÷"},
  };
  for (const Shown& e : edges) {
    SCOPED_TRACE(e.utf8);
    ASSERT_EQ(convert("UTF-8", "CP932", sjisBytes(e.code)), e.utf8);
    const uint8_t* g = glyph16x16(e.code);
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(blank(g, 32));
  }
  // CP932 holds some characters twice (NEC and IBM rows); both codes draw the same.
  ASSERT_NE(glyph16x16(0xEEEF), nullptr);
  EXPECT_TRUE(same(glyph16x16(0xFA40), glyph16x16(0xEEEF), 32));
  EXPECT_TRUE(same(glyph16x16(0x8790), glyph16x16(0x81E0), 32));  // ≒
}

// Ink centre of a glyph, in pixels from the top left.
template <typename Ink>
std::pair<double, double> centre(Ink ink, int w, int h) {
  double sx = 0, sy = 0;
  int n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (ink(x, y)) sx += x, sy += y, ++n;
  return {sx / n, sy / n};
}

// The byte layout: top row first, bit 7 leftmost, the left byte of a 16-wide row first. These
// characters have their ink off centre, so a flip of either axis or swapped bytes moves it.
TEST(Glyphs, BytesRunTopRowFirstAndLeftPixelFirst) {
  auto centre16 = [](uint16_t code) {
    const uint8_t* g = glyph16x16(code);
    EXPECT_NE(g, nullptr) << std::hex << code;
    if (g == nullptr) return std::pair{7.5, 7.5};
    return centre([&](int x, int y) { return ink16(g, x, y); }, 16, 16);
  };
  auto [lx, ly] = centre16(0x826B);  // Ｌ
  EXPECT_LT(lx, 7.0);
  EXPECT_GT(ly, 8.0);
  EXPECT_GT(centre16(0x8269).first, 8.0);   // Ｊ
  EXPECT_LT(centre16(0x8175).second, 7.0);  // 「
  EXPECT_GT(centre16(0x8176).second, 8.0);  // 」

  for (uint8_t code : {uint8_t{0xA2}, uint8_t{'L'}}) {  // ｢ and L: ink low on the left
    const uint8_t* g = glyph8x8(code);
    ASSERT_NE(g, nullptr);
    auto [x, y] = centre([&](int x, int y) { return ink8(g, x, y); }, 8, 8);
    if (code == 0xA2) {
      EXPECT_LT(x, 3.5);
      EXPECT_LT(y, 3.5);
    } else {
      EXPECT_LT(x, 3.5);
      EXPECT_GT(y, 3.0);
    }
  }
}

// The generator decoded with Python's cp932 codec; here glibc's CP932 decoder must agree on which
// codes are characters, over the whole lead-by-trail square.
TEST(Glyphs, EveryCp932DoubleByteCodeHasAGlyph) {
  int characters = 0;
  std::vector<uint16_t> missing, extra;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead >= 0xA0 && lead <= 0xDF) continue;
    if (lead >= 0xF0 && lead <= 0xF9) continue;  // user-defined area: no glyphs by design
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      const uint16_t code = static_cast<uint16_t>(lead << 8 | trail);
      const bool isChar = !convert("UTF-8", "CP932", sjisBytes(code)).empty();
      const bool hasGlyph = glyph16x16(code) != nullptr;
      characters += isChar;
      if (isChar && !hasGlyph) missing.push_back(code);
      if (!isChar && hasGlyph) extra.push_back(code);
    }
  }
  EXPECT_TRUE(missing.empty()) << missing.size() << " codes without a glyph, first "
                               << std::hex << (missing.empty() ? 0 : missing[0]);
  EXPECT_TRUE(extra.empty()) << extra.size() << " glyphs for non-characters, first " << std::hex
                             << (extra.empty() ? 0 : extra[0]);
  // JIS X 0208 alone has 6879 characters.
  EXPECT_GT(characters, 6879);
}

// Box-drawing characters are 8 pixels wide in Unifont; in a 16-wide cell their lines must still
// reach both edges so that a row of them joins up.
TEST(Glyphs, BoxDrawingLinesReachTheCellEdges) {
  for (uint16_t code : {0x849F, 0x84AA, 0x84A9, 0x815C}) {  // ─ ━ ┼ ―
    SCOPED_TRACE(code);
    const uint8_t* g = glyph16x16(code);
    ASSERT_NE(g, nullptr);
    bool joined = false;
    for (int y = 0; y < 16; ++y) joined |= ink16(g, 0, y) && ink16(g, 15, y);
    EXPECT_TRUE(joined);
  }
}

TEST(Glyphs, ReplacementGlyphsAreVisible) {
  EXPECT_FALSE(blank(replacement8x8(), 8));
  EXPECT_FALSE(blank(replacement8x16(), 16));
  EXPECT_FALSE(blank(replacement16x16(), 32));
}

// The replacement glyphs are closed boxes whose frame sits on their second and last-but-one
// rows; a glyph table whose entries are not all of one size shifts every glyph after the
// short one by rows, and this is where it shows.
TEST(Glyphs, ReplacementBoxesAreWholeAndTheFollowingGlyphsInPlace) {
  const uint8_t* r = replacement16x16();
  EXPECT_EQ(r[0] | r[1], 0);
  EXPECT_EQ(r[2], 0x3F);
  EXPECT_EQ(r[3], 0xFC);
  EXPECT_EQ(r[28], 0x3F);
  EXPECT_EQ(r[29], 0xFC);
  EXPECT_EQ(r[30] | r[31], 0);
  for (int row = 2; row <= 13; ++row) {
    EXPECT_EQ(r[2 * row], 0x20) << row;
    EXPECT_EQ(r[2 * row + 1], 0x04) << row;
  }
  // The degree sign follows its number at the top of the cell: its ring starts on row 0
  // and nothing of the next glyph (the prime) shows on its last row.
  const uint8_t* degree = glyph16x16(0x818B);
  ASSERT_NE(degree, nullptr);
  EXPECT_NE(degree[0], 0);
  EXPECT_EQ(degree[30] | degree[31], 0);
}

}  // namespace
}  // namespace saku::glyphs
