// Numbers in the catalogue's text files read alike by the C++ library's from_chars and by
// the strtod reading that stands in for it where the library has none (the web build).
#include "catalogue/decimal_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <random>
#include <vector>
#include <string>

namespace saku {
namespace {

using Reader = std::from_chars_result (*)(const char*, const char*, double&);

// Whether `read` gives for `text` what from_chars (general format) gives: the same error, the
// same end and the same bits (a NaN for a NaN).
::testing::AssertionResult readsAsFromChars(Reader read, const std::string& text) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  double want = -7, got = -7;
  const auto a = std::from_chars(first, last, want, std::chars_format::general);
  const auto b = read(first, last, got);
  const bool same = a.ec == b.ec && a.ptr == b.ptr &&
                    (std::isnan(want) ? std::isnan(got)
                                      : std::bit_cast<std::uint64_t>(want) ==
                                            std::bit_cast<std::uint64_t>(got));
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << '"' << text << "\": from_chars " << want << " to " << (a.ptr - first) << ", read "
         << got << " to " << (b.ptr - first);
}

TEST(DecimalText, StrtodReadsWhatFromCharsReads) {
  const char* const cases[] = {
      "0",       "12",      "-3",      "+4",     " 5",      "1999abc", "8.x",   ".5",
      "5.",      ".",       "1e5",     "1e",     "1e+",     "2.5E-3",  "1e999", "1e-999",
      "inf",     "INF",     "infinity", "nan",   "NaN",     "nan(12)", "0x1A",  "0X",
      "abc",     "",        "-",       "-0x1",   "--5",     "-.5",     "- 5",   "-inf",
      "3 4",     "7\t8",    "9\r\n",   "1.25e2;", "0012.50", "0.000000000000000000000000000001",
  };
  for (const char* c : cases) EXPECT_TRUE(readsAsFromChars(decimalFromCharsByStrtod, c));
}

TEST(DecimalText, ReadsTheBitsFromCharsReads) {
  std::vector<std::string> cases = {
      "0", "-0", "-0.0", "0.", "12", "-3", "+4", " 5", "1999abc", "8.x", ".5", "5.", ".",
      "1e5", "1e", "2.5E-3", "inf", "nan", "abc", "", "-", "-.5", "3 4", "0012.50",
      "9007199254740991", "9007199254740992", "9007199254740993", "900719925474099.3",
      "0.1", "0.3", "-3005.00", "75210.476", "123456789012345678901234",
      "1.00000000000000000000001", "0.0000000000000000000001", "0.00000000000000000000001",
      "4.35", "2.675", "1.1e"};
  std::mt19937_64 random(20261220);
  for (int i = 0; i < 200000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 21);
    const int point = static_cast<int>(random() % (digits + 4));  // past the end: none
    std::string text = random() % 2 ? "-" : "";
    for (int d = 0; d < digits; ++d) {
      if (d == point && d > 0) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    cases.push_back(text);
  }
  for (const std::string& text : cases) ASSERT_TRUE(readsAsFromChars(decimalFromChars, text));
}

TEST(DecimalText, TheEndOfTheRangeEndsTheNumber) {
  const std::string text = "12345";
  double a = 0, b = 0;
  const auto ra = decimalFromChars(text.data(), text.data() + 3, a);
  const auto rb = decimalFromCharsByStrtod(text.data(), text.data() + 3, b);
  EXPECT_EQ(a, 123);
  EXPECT_EQ(b, 123);
  EXPECT_EQ(ra.ptr, text.data() + 3);
  EXPECT_EQ(rb.ptr, text.data() + 3);
}

// The reading eight digits at a time, against from_chars: where it reads a number, the same
// end and the same bits; it reads exactly the forms it takes ([-]D[.F], D one to seven digits,
// D and F eight digits at most together, no exponent after them), and leaves every other
// text to decimalFromChars. The texts are in the forms of the data files' rows and near them,
// each followed by the NULs the reader may look at.
TEST(DecimalText, PlainReadingReadsTheBitsFromCharsReads) {
  std::vector<std::string> cases = {
      "0", "-0", "-0.0", "0.", "5.", ".5", "-.5", "-", "", ".", "12345678", "1234567.8",
      "123456789", "1234.5678", "1234.56789", "0.00000001", "-3005.00", "75210.476",
      "4001.00", "-3600.000", "172800", "1e5", "2.5E-3", "1.5e", "7.E3", "3x", "8.x",
      "0x1A", "inf", "nan", "+4", " 5", "\t5", "69.1\r\n", "2024.25 69.184", "00012.50",
      "99999999", "9999.9999", "-99999999", "0.1", "0.3", "2.675", "4.35"};
  std::mt19937_64 random(20261221);
  const char* const follow[] = {"", " ", "\t", "\r\n", "\n", "\r", "e5", "E-2", "#", "x", "."};
  for (int i = 0; i < 300000; ++i) {
    const int whole = static_cast<int>(random() % 11);    // 0-10 digits
    const int fraction = static_cast<int>(random() % 11);
    std::string text = random() % 3 == 0 ? "-" : "";
    for (int d = 0; d < whole; ++d) text += static_cast<char>('0' + random() % 10);
    if (random() % 4 != 0) text += '.';
    for (int d = 0; d < fraction; ++d) text += static_cast<char>('0' + random() % 10);
    text += follow[random() % (sizeof follow / sizeof *follow)];
    cases.push_back(text);
  }
  std::size_t read = 0;
  for (const std::string& text : cases) {
    const std::string padded = text + std::string(kPlainDecimalReadAhead, '\0');
    const char* first = padded.data();
    const char* last = first + text.size();
    double want = -7, got = -7;
    const auto a = std::from_chars(first, last, want, std::chars_format::general);
    const char* end = plainDecimalFromChars(first, last, got);
    // What the reader takes, counted by hand.
    std::size_t p = text.size() > 0 && text[0] == '-' ? 1 : 0;
    std::size_t digits = 0, wholeDigits = 0;
    while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p]))) ++p, ++wholeDigits;
    digits = wholeDigits;
    if (p < text.size() && text[p] == '.')
      for (++p; p < text.size() && std::isdigit(static_cast<unsigned char>(text[p]));) ++p, ++digits;
    const bool taken = wholeDigits >= 1 && wholeDigits <= 7 && digits <= 8 &&
                       !(p < text.size() && (text[p] == 'e' || text[p] == 'E'));
    ASSERT_EQ(end != nullptr, taken) << '"' << text << '"';
    if (end == nullptr) {
      EXPECT_EQ(got, -7) << '"' << text << "\": value changed though not read";
      continue;
    }
    ++read;
    ASSERT_EQ(a.ec, std::errc{}) << '"' << text << '"';
    ASSERT_EQ(end, a.ptr) << '"' << text << '"';
    ASSERT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want))
        << '"' << text << "\": from_chars " << want << ", read " << got;
  }
  std::printf("plain reading: %zu of %zu texts read, every one as from_chars reads it\n", read,
              cases.size());
}

}  // namespace
}  // namespace saku
