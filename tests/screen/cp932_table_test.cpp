// The compiled CP932 tables (for a C library without a CP932 converter) convert every code
// and every character exactly as this machine's iconv does, in both directions.
#include "text/cp932_table.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "text/sjis.h"

namespace saku {
namespace {

// iconv of one input; "" when it fails.
std::string iconvOf(iconv_t cd, const std::string& in) {
  // Returns the converter to its initial state, so that an earlier input that failed cannot affect
  // this one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char buffer[32];
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  char* dst = buffer;
  std::size_t dstLeft = sizeof buffer;
  // Input left over counts as a failure too, so a result always stands for the whole input.
  if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1) || srcLeft)
    return "";
  // A call without input writes out anything the converter still holds back.
  if (iconv(cd, nullptr, nullptr, &dst, &dstLeft) == static_cast<std::size_t>(-1)) return "";
  return std::string(buffer, dst - buffer);
}

// Both descriptors start at iconv_open's failure value, so TearDown closes just those that were
// opened, also when SetUp skips the test.
class Cp932Table : public ::testing::Test {
 protected:
  void SetUp() override {
    decoder_ = iconv_open("UTF-8", "CP932");
    encoder_ = iconv_open("CP932", "UTF-8");
    if (decoder_ == reinterpret_cast<iconv_t>(-1) || encoder_ == reinterpret_cast<iconv_t>(-1))
      GTEST_SKIP() << "this C library has no CP932 converter to compare with";
  }
  void TearDown() override {
    if (decoder_ != reinterpret_cast<iconv_t>(-1)) iconv_close(decoder_);
    if (encoder_ != reinterpret_cast<iconv_t>(-1)) iconv_close(encoder_);
  }
  iconv_t decoder_ = reinterpret_cast<iconv_t>(-1);
  iconv_t encoder_ = reinterpret_cast<iconv_t>(-1);
};

TEST_F(Cp932Table, EveryCodeDecodesAsIconvDoes) {
  int mismatches = 0, decoded = 0;
  for (uint32_t code = 0x80; code <= 0xFFFF; ++code) {
    std::string bytes;
    if (code < 0x100) {
      bytes = std::string(1, static_cast<char>(code));
    } else {
      if ((code & 0xFF) < 0x40) continue;  // no trail byte of Shift-JIS
      // Lead byte first: 0x82A0 becomes 82 A0. A pair such as 0x4142 is two characters to iconv,
      // "AB", and the table must then give none.
      bytes = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    }
    const std::string want = iconvOf(decoder_, bytes);
    std::string got;
    // A zero from decode means no character and leaves got empty, which matches a failed iconv.
    if (const char32_t ch = cp932::decode(static_cast<uint16_t>(code))) appendUtf8(got, ch);
    // The table keeps the codes of exactly one character.
    int chars = 0;
    // Counts the bytes that are not UTF-8 continuation bytes: E3 81 82 is one character.
    for (char c : want) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    const std::string wantOne = chars == 1 ? want : "";
    if (!got.empty()) ++decoded;
    if (got != wantOne && ++mismatches <= 5) ADD_FAILURE() << std::hex << "code 0x" << code;
  }
  EXPECT_EQ(mismatches, 0);
  // Guards against a comparison that passes because both sides are empty.
  EXPECT_GT(decoded, 9000);
}

TEST_F(Cp932Table, EveryCharacterEncodesAsIconvDoes) {
  int mismatches = 0, encoded = 0;
  for (char32_t ch = 0x80; ch <= 0xFFFF; ++ch) {
    // Surrogates are not characters and have no valid UTF-8 form.
    if (ch >= 0xD800 && ch <= 0xDFFF) continue;
    std::string utf8;
    appendUtf8(utf8, ch);
    const std::string sjis = iconvOf(encoder_, utf8);
    // Stays 0 when iconv fails, the value encode gives for a character without a code.
    uint16_t want = 0;
    // Without the unsigned cast, a byte such as 0xB1 could be sign-extended to 0xFFB1.
    if (sjis.size() == 1) want = static_cast<unsigned char>(sjis[0]);
    if (sjis.size() == 2)
      want = static_cast<uint16_t>(static_cast<unsigned char>(sjis[0]) << 8 |
                                   static_cast<unsigned char>(sjis[1]));
    const uint16_t got = cp932::encode(ch);
    if (got) ++encoded;
    if (got != want && ++mismatches <= 5) ADD_FAILURE() << std::hex << "U+" << uint32_t(ch);
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(encoded, 9000);
  // The first character past the loop's range, which no longer fits in 16 bits: it must not wrap
  // round to another character's code.
  EXPECT_EQ(cp932::encode(0x10000), 0);
}

}  // namespace
}  // namespace saku
