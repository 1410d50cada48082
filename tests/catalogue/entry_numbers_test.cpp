// The numbers of an entry read as the C library's "%lf" reads them, whatever the text: every
// value the correctly rounded double of its word, every failure at the same place. Checked
// against a plain reader written here from that rule alone (white space, one optional sign,
// the general decimal reader for the extent of the number, strtod for its value), on a table
// of awkward words, on random texts, on damaged texts cut at every byte and on the whole
// catalogue of data/.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "catalogue/decimal_text.h"
#include "catalogue/element_file.h"

namespace saku {
namespace {

bool plainSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// What reading one entry from offset must give.
struct Expected {
  int result = 0;            // as parseEclipse: 1, 0 (only white space left) or -1
  double v[31] = {};         // the values (result 1)
  std::size_t end = 0;       // where the entry ends (result 1)
  std::size_t failedAt = 0;  // where the fault lies (result -1)
  int outOfRange = -1;       // result 1: the first field outside its range, or -1
};

Expected referenceEntry(const std::string& text, std::size_t offset) {
  Expected e;
  const std::size_t n = text.size();
  std::size_t pos = offset, starts[31];
  for (int i = 0; i < 31; ++i) {
    const std::size_t before = pos;
    while (pos < n && plainSpace(text[pos])) ++pos;
    starts[i] = pos;
    auto fail = [&] {
      e.result = -1;
      // An end inside the entry is at fault where the last number ended.
      e.failedAt = pos >= n ? before : pos;
      return e;
    };
    if (pos >= n) {
      if (i == 0) return e;  // result 0
      return fail();
    }
    std::size_t p = pos;
    bool negative = false;
    if (text[p] == '+' || text[p] == '-') {
      negative = text[p] == '-';
      if (++p < n && (text[p] == '+' || text[p] == '-')) return fail();
    }
    double ignored = 0;
    const auto res = decimalFromChars(text.data() + p, text.data() + n, ignored);
    if (res.ec == std::errc::invalid_argument) return fail();
    const std::string word(text.data() + p, res.ptr);
    const double v = std::strtod(word.c_str(), nullptr);
    e.v[i] = negative ? -v : v;
    pos = static_cast<std::size_t>(res.ptr - text.data());
  }
  for (int i = 0; i < 31; ++i)
    if (!std::isfinite(e.v[i]) || (i < 10 && std::fabs(e.v[i]) > 1e7)) {
      e.result = -1;
      e.failedAt = starts[i];
      return e;
    }
  e.result = 1;
  e.end = pos;
  for (int i = 0; i < 31 && e.outOfRange < 0; ++i)
    if (!(e.v[i] >= kElementFieldRanges[i].low && e.v[i] <= kElementFieldRanges[i].high)) {
      e.outOfRange = i;
      e.failedAt = starts[i];
    }
  return e;
}

long lineOf(const std::string& text, std::size_t pos) {
  long line = 1;
  for (std::size_t i = 0; i < pos; ++i)
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
      ++line;
  return line;
}

std::string nineDigits(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string shown(const std::string& text) {
  std::string s;
  for (char c : text) {
    if (c >= 32 && c < 127) {
      s += c;
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(c));
      s += buf;
    }
  }
  return s.size() > 400 ? s.substr(0, 400) + "..." : s;
}

struct Tally {
  long entries = 0, failures = 0, outOfRange = 0, texts = 0, mismatches = 0;
  long eclipses = 0;  // entries the reader gave
};

// Reads the whole text entry by entry with parseEclipse and with a reader, and compares both
// with the reference: results, offsets, every value bit for bit, the record left alone on a
// failure, the number of eclipses read and the damage named.
void compareText(const std::string& text, Tally& tally) {
  ++tally.texts;
  const long before = tally.mismatches;
  auto mismatch = [&](const std::string& what) {
    if (++tally.mismatches <= 10) ADD_FAILURE() << what << "\n  text: \"" << shown(text) << "\"";
  };
  // parseEclipse, entry after entry.
  std::size_t offset = 0;
  int readable = 0;  // entries the reader must give
  bool readerStopped = false;
  Expected stop;
  for (int guard = 0; guard <= static_cast<int>(text.size()); ++guard) {
    const Expected e = referenceEntry(text, offset);
    EclipseRecord r;
    r.tanF2 = -7.5;  // a mark: unchanged on anything but success
    r.deltaT = 3.25;
    std::size_t at = offset;
    const int got = parseEclipse(text, at, r);
    if (got != e.result) {
      mismatch("parseEclipse gives " + std::to_string(got) + ", expected " +
               std::to_string(e.result) + " at offset " + std::to_string(offset));
      return;
    }
    if (r.deltaT != 3.25) mismatch("deltaT changed");
    if (got != 1) {
      if (at != offset) mismatch("offset moved on failure: " + std::to_string(at));
      if (r.tanF2 != -7.5) mismatch("record changed on failure");
      if (!readerStopped) stop = e;
      if (got == -1) ++tally.failures;
      break;
    }
    ++tally.entries;
    if (at != e.end)
      mismatch("entry ends at " + std::to_string(at) + ", expected " + std::to_string(e.end));
    for (int i = 0; i < 31; ++i) {
      const double v = elementField(r, i);
      if (!sameBits(v, e.v[i])) {
        char buf[120];
        std::snprintf(buf, sizeof buf, "field %d read as %.17g, expected %.17g", i, v, e.v[i]);
        mismatch(buf);
      }
    }
    if (elementFieldOutOfRange(r) != e.outOfRange)
      mismatch("out of range: " + std::to_string(elementFieldOutOfRange(r)) + ", expected " +
               std::to_string(e.outOfRange));
    if (!readerStopped) {
      if (e.outOfRange >= 0) {
        readerStopped = true;
        stop = e;
        ++tally.outOfRange;
      } else {
        ++readable;
      }
    }
    offset = at;
  }
  // The reader on the same text.
  ElementReader reader;
  reader.reportDamageOnStandardError = false;
  reader.fileIndex = elementFileIndex(2000);
  reader.text = text;
  EclipseRecord record;
  record.deltaT = 1.5;
  int read = 0;
  while (readNextEclipse(reader, record) == 1 && read <= readable) ++read;
  if (read != readable || reader.eclipsesRead != readable)
    mismatch("the reader gives " + std::to_string(read) + " eclipses, expected " +
             std::to_string(readable));
  tally.eclipses += read;
  if (record.deltaT != 1.5) mismatch("the reader changed deltaT");
  std::string damage;
  if (stop.result != 0) {
    const std::string fault =
        stop.result == -1
            ? "cannot be read"
            : "holds " + std::string(kElementFieldRanges[stop.outOfRange].name) + " = " +
                  nineDigits(stop.v[stop.outOfRange]) + ", which no eclipse has (" +
                  nineDigits(kElementFieldRanges[stop.outOfRange].low) + " to " +
                  nineDigits(kElementFieldRanges[stop.outOfRange].high) + ")";
    damage = "ecad22.PRN: damaged element file, entry " + std::to_string(readable + 1) +
             " (line " + std::to_string(lineOf(text, stop.failedAt)) + ") " + fault +
             "; the file is taken as ending before it";
  }
  if (reader.damage != damage)
    mismatch("the reader reports \"" + reader.damage + "\", expected \"" + damage + "\"");
  if (tally.mismatches > before && tally.mismatches <= 10) ADD_FAILURE() << "(the text above)";
}

struct Random {
  uint64_t state;
  uint64_t next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return state >> 17;
  }
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
};

// Words that sit on an edge of some reading: of the quick path for plain decimals (19
// digits, 2^53, 10^22, eight digits at a time, the text's end), of signs, exponents,
// infinities, hexadecimal, and bytes on either side of the digits.
const std::vector<std::string> kAwkwardWords = {
    "0", "-0", "+0", "00", "0.", ".0", ".5", "5.", ".", "-.", "+.", "-", "+", "--1", "+-1",
    "-+1", "++1", "- 1", "1e5", "1E5", "1e", "1e+", "1e-", "1.5e-3", "-2.5E+3", "1.e2", ".1e1",
    "e5", "inf", "-inf", "+inf", "INF", "infinity", "-Infinity", "infx", "nan", "-nan", "NaN",
    "nan(123)", "nan(", "1e999", "-1e999", "1e-999", "4.9e-324", "2.4e-320", "1e308",
    "1.7976931348623157e308", "0x1A", "-0x1A", "0X", "0x", "9007199254740992",
    "9007199254740993", "9007199254740994", "9007199254740992.0", "900719925474099.3",
    "90071992547409.93", "0.9007199254740993", "1234567890123456789", "12345678901234567890",
    "9999999999999999999", "0.0000000000000000000001", "0.00000000000000000000001",
    "1.0000000000000000000", "1.000000000000000000", "12345678.12345678",
    "1.23456789012345678", "0.12345678", "0.123456789", "0.1234567", "12345678", "123456789",
    "0.99999999999999999999", "2460409.26284", "-0.000052515", "15.00597014", "0.30000000000000004",
    "1..2", "1.2.3", "1-2", "1+2", "12abc", "1.5x", "1.5:", "1.5/", "1.2345678:", "1.2345678/",
    "1.23456789/9", "1.2345678\xff", "1.234\xfa" "5678", "\xff", "\xb0", "1\xb0", "12,5", "1_0",
    std::string("1.5\0" "7", 5), std::string("\0", 1), std::string("12345\0" "678", 9), "\x1a"};

// A plain decimal of the files' kind, of random length, point and sign.
std::string randomDecimal(Random& rnd) {
  const int digits = rnd.below(12) == 0 ? 1 + rnd.below(26) : 1 + rnd.below(14);
  const int point = rnd.below(digits + 2) - 1;  // -1: none
  std::string w = rnd.below(3) == 0 ? "-" : (rnd.below(40) == 0 ? "+" : "");
  for (int d = 0; d < digits; ++d) {
    if (d == point) w += '.';
    w += static_cast<char>('0' + rnd.below(10));
  }
  if (point == digits) w += '.';
  return w;
}

const char* const kSeparators[] = {" ", " ", " ", "  ", "\r\n", "\n", "\t", " \r\n", "\r",
                                   "\v", "\f", "\r\n\r\n", "   \t "};

// The words of an entry within every range, as the files write them.
const char* const kSoundWords[31] = {
    "2024", "4", "8", "2", "1.05655", "0.34309", "2460409.262835", "-249", "139", "18.0",
    "-0.318244", "0.511716", "0.0000326", "-0.0000085", "0.219764", "0.270970", "-0.0000595",
    "-0.0000047", "7.58620", "0.014844", "-0.000002", "89.591217", "15.004080", "0.535814",
    "0.0000618", "-0.0000128", "-0.010272", "0.0000615", "-0.0000127", "0.0046683",
    "0.0046450"};

// Entries of 31 words: either random plain decimals, or sound words with now and then one
// replaced by a random decimal; here and there an awkward word, a missing separator, a byte
// changed, or the text cut short.
std::string randomText(Random& rnd) {
  std::string text;
  if (rnd.below(4) == 0) text += kSeparators[rnd.below(13)];
  const bool sound = rnd.below(2) == 0;
  const int entries = 1 + rnd.below(3);
  for (int e = 0; e < entries; ++e)
    for (int i = 0; i < 31; ++i) {
      const int kind = rnd.below(600);
      if (kind == 0)
        text += kAwkwardWords[static_cast<std::size_t>(rnd.below(static_cast<int>(kAwkwardWords.size())))];
      else if (sound && kind > 20)
        text += kSoundWords[i];
      else if (i < 10 && kind < 300)
        text += std::to_string(rnd.below(4000));
      else
        text += randomDecimal(rnd);
      if (rnd.below(800) != 0) text += kSeparators[rnd.below(13)];
    }
  if (rnd.below(6) == 0 && !text.empty())
    text[static_cast<std::size_t>(rnd.below(static_cast<int>(text.size())))] =
        static_cast<char>(rnd.below(256));
  if (rnd.below(6) == 0) text.resize(static_cast<std::size_t>(rnd.below(static_cast<int>(text.size()) + 1)));
  return text;
}

// A sound entry in the files' three lines, its x1 given.
std::string soundEntry(const char* x1) {
  std::string text;
  for (int i = 0; i < 31; ++i) {
    text += i == 11 ? x1 : kSoundWords[i];
    text += i == 9 || i == 20 || i == 30 ? "\r\n" : " ";
  }
  return text;
}

TEST(EntryNumbers, AwkwardWordsReadAsTheLibraryReadsThem) {
  Tally tally;
  const std::string sound = soundEntry("0.511717");
  for (const std::string& word : kAwkwardWords)
    for (int field : {0, 6, 9, 10, 22, 30}) {
      // The word in place of one field, with the entry's own separators around it, then a
      // sound entry; and the same cut right after the word (the text's end at the word).
      std::string text;
      std::size_t p = 0;
      for (int i = 0; i < field; ++i) {
        while (!plainSpace(sound[p])) ++p;
        while (plainSpace(sound[p])) ++p;
      }
      std::size_t q = p;
      while (q < sound.size() && !plainSpace(sound[q])) ++q;
      text = sound.substr(0, p) + word + sound.substr(q) + sound;
      compareText(text, tally);
      compareText(sound.substr(0, p) + word, tally);
      compareText(sound.substr(0, p) + word + " ", tally);
    }
  std::printf("awkward words: %zu words x 6 places x 3 texts, %ld entries read, %ld failed, "
              "%ld out of range; %ld mismatches (0 allowed)\n",
              kAwkwardWords.size(), tally.entries, tally.failures, tally.outOfRange,
              tally.mismatches);
  EXPECT_GT(tally.failures, 0);
  EXPECT_GT(tally.outOfRange, 0);
  EXPECT_EQ(tally.mismatches, 0);
}

TEST(EntryNumbers, RandomTextsReadAsTheLibraryReadsThem) {
  Tally tally;
  Random rnd{20260412};
  for (int t = 0; t < 20000; ++t) compareText(randomText(rnd), tally);
  std::printf("random texts: %ld texts, %ld entries read, %ld eclipses given, %ld failed, %ld "
              "out of range; %ld mismatches (0 allowed)\n",
              tally.texts, tally.entries, tally.eclipses, tally.failures, tally.outOfRange,
              tally.mismatches);
  EXPECT_GT(tally.entries, 10000);
  EXPECT_GT(tally.failures, 3000);
  EXPECT_GT(tally.outOfRange, 3000);
  EXPECT_GT(tally.eclipses, 3000);
  EXPECT_EQ(tally.mismatches, 0);
}

// Two sound entries cut at every byte, and with every byte in turn replaced by a few others:
// each end inside an entry, each damaged number, each neighbour of the quick path's reads.
TEST(EntryNumbers, EveryCutAndEveryChangedByteReadsAsTheLibraryReadsIt) {
  Tally tally;
  const std::string text = soundEntry("0.511713") + soundEntry("0.5119");
  for (std::size_t cut = 0; cut <= text.size(); ++cut) compareText(text.substr(0, cut), tally);
  for (std::size_t at = 0; at < text.size(); ++at)
    for (char c : {'\0', ' ', 'x', 'e', '.', '-', '9', '\x1a', '\xff'}) {
      std::string changed = text;
      changed[at] = c;
      compareText(changed, tally);
    }
  std::printf("cuts and changed bytes: %ld texts, %ld failed, %ld out of range; %ld mismatches "
              "(0 allowed)\n",
              tally.texts, tally.failures, tally.outOfRange, tally.mismatches);
  EXPECT_EQ(tally.mismatches, 0);
}

TEST(EntryNumbers, TheWholeCatalogueReadsAsTheLibraryReadsIt) {
  Tally tally;
  for (int f = 0; f < kElementFileCount; ++f) {
    const std::string path = std::string(SAKU_SOURCE_DIR) + "/data/" + kElementFiles[f].name;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr) << path;
    std::string text;
    char buf[65536];
    for (std::size_t got; (got = std::fread(buf, 1, sizeof buf, file)) > 0;) text.append(buf, got);
    std::fclose(file);
    compareText(text.substr(0, text.find('\x1a')), tally);
  }
  std::printf("catalogue: %ld files, %ld entries; %ld mismatches (0 allowed)\n", tally.texts,
              tally.entries, tally.mismatches);
  EXPECT_EQ(tally.entries, 16630);
  EXPECT_EQ(tally.failures + tally.outOfRange, 0);
  EXPECT_EQ(tally.mismatches, 0);
}

}  // namespace
}  // namespace saku
