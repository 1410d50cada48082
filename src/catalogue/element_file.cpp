#include "catalogue/element_file.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <type_traits>

#include "catalogue/decimal_text.h"
#include "common/data_files.h"

namespace saku {

const ElementFileSpan kElementFiles[kElementFileCount] = {
    {"ecbc28.PRN", -3001, -2800, -2799}, {"ecbc26.PRN", -2800, -2600, -2599},
    {"ecbc24.PRN", -2600, -2400, -2399}, {"ecbc22.PRN", -2400, -2200, -2199},
    {"ecbc20.PRN", -2200, -2000, -1999}, {"ecbc18.PRN", -2000, -1800, -1799},
    {"ecbc16.PRN", -1800, -1600, -1599}, {"ecbc14.PRN", -1600, -1400, -1399},
    {"ecbc12.PRN", -1400, -1200, -1199}, {"ecbc10.PRN", -1200, -1000, -999},
    {"ecbc08.PRN", -1000, -800, -799},   {"ecbc06.PRN", -800, -600, -599},
    {"ecbc04.PRN", -600, -400, -399},    {"ecbc02.PRN", -400, -200, -199},
    {"ecbc00.PRN", -200, 0, 1},          {"ecad02.PRN", 0, 200, 201},
    {"ecad04.PRN", 200, 400, 401},       {"ecad06.PRN", 400, 600, 601},
    {"ecad08.PRN", 600, 800, 801},       {"ecad10.PRN", 800, 1000, 1001},
    {"ecad12.PRN", 1000, 1200, 1201},    {"ecad14.PRN", 1200, 1400, 1401},
    {"ecad16.PRN", 1400, 1600, 1601},    {"ecad18.PRN", 1600, 1800, 1801},
    {"ecad20.PRN", 1800, 1950, 1951},    {"ecad22.PRN", 1950, 2200, 2201},
    {"ecad24.PRN", 2200, 2400, 2401},    {"ecad26.PRN", 2400, 2600, 2601},
    {"ecad28.PRN", 2600, 2800, 2801},    {"ecad30.PRN", 2800, 3000, 3001},
    {"ecad32.PRN", 3000, 3200, 3201},    {"ecad34.PRN", 3200, 3400, 3401},
    {"ecad36.PRN", 3400, 3600, 3601},    {"ecad38.PRN", 3600, 3800, 3801},
    {"ecad40.PRN", 3800, 4000, 4001},
};

int elementFileIndex(double startYear) {
  for (int i = 0; i < kElementFileCount; ++i)
    if (kElementFiles[i].lower < startYear && startYear <= kElementFiles[i].upper) return i;
  return -1;
}

std::string elementFilePath(const ElementReader& reader, int fileIndex) {
  const std::string name = kElementFiles[fileIndex].name;
  if (reader.directory.empty()) return name;
  if (reader.directory.back() == '/') return reader.directory + name;
  return reader.directory + "/" + name;
}

namespace {

// Bound of the ten identity fields of an entry: far beyond any real value (Julian Days of the
// catalogue are below 3.2 million), and small enough that year * 100 + month stays a 32-bit
// integer.
constexpr double kLargestIdentityValue = 1.0e7;

// ' ', '\t', '\n', '\v', '\f', '\r'. Never true of the NUL that ends a std::string's text,
// so that the loops below need no test of the end besides it.
constexpr uint64_t kSpaces = (1ull << ' ') | (1ull << '\t') | (1ull << '\n') | (1ull << '\v') |
                             (1ull << '\f') | (1ull << '\r');
bool isSpace(char c) {
  const unsigned u = static_cast<unsigned char>(c);
  return u <= ' ' && ((kSpaces >> u) & 1) != 0;
}

// The digit c stands for, or a number above 9 when c is no digit.
unsigned digitOf(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0'; }

// Eight digits from q on, when the eight characters there are all digits (q + 8 <= end), as
// the whole number they write; else false. The same as eight steps of digits * 10 + digit.
[[gnu::always_inline]] inline bool eightDigits(const char* q, const char* end, uint64_t& value) {
#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
  (void)q, (void)end, (void)value;
  return false;  // the byte arithmetic below reads the first character as the lowest byte
#else
  if (end - q < 8) return false;
  uint64_t chunk;
  std::memcpy(&chunk, q, 8);
  // Less '0', a digit's byte is 0-9 and a byte below '0' has its high bit set; plus 0x46, a
  // byte above '9' (up to 0xB9) has it, and one above that has it less '0'. No high bit in
  // either is eight digits (nothing is carried or borrowed into the bytes before the first
  // that is no digit).
  const uint64_t less = chunk - 0x3030303030303030ull;
  if (((chunk + 0x4646464646464646ull) | less) & 0x8080808080808080ull) return false;
  chunk = less * 10 + (less >> 8);  // in bytes 0, 2, 4, 6: the pairs (first in the lowest)
  // Pairs 0 and 2 times 100 and 1 (to bits 0-31), times 10^6 and 10^4 (to bits 32-63), and
  // pairs 1 and 3 likewise: bits 32-63 of the sum are the eight digits.
  value = ((chunk & 0x000000FF000000FFull) * (100 + (1000000ull << 32)) +
           ((chunk >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32))) >>
          32;
  return true;
#endif
}

// 10^k, and -10^k for a number with a minus sign: x / -10^k is -(x / 10^k), rounded alike.
constexpr double kPowersOfTen[2][20] = {
    {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
     1e16, 1e17, 1e18, 1e19},
    {-1e0, -1e1, -1e2, -1e3, -1e4, -1e5, -1e6, -1e7, -1e8, -1e9, -1e10, -1e11, -1e12, -1e13,
     -1e14, -1e15, -1e16, -1e17, -1e18, -1e19}};

// The common case of the files, a plain decimal such as 2460409.26284 or -0.000015161 with at
// most 19 digits, read without the general converter: the digits as a whole number of at
// most 2^53 divided by a power of ten of at most 10^19 are both exact doubles, so the one
// division rounds exactly as the correctly rounded conversion does.
// Given:    q    the number's first character (its sign, if any), inside a text that ends
//                with a NUL at `end` (a std::string's), which is neither a digit nor '.',
//                'e' or 'E', so that no step below needs a test of the end besides it
// Returned: the end of the number, its value in `value`; null (value unchanged) for anything
//           else (an exponent, more digits, no digit, a second sign), which the general
//           reader is to read.
// Notes:    a NUL inside the text ends the number as the end of the text does. The files'
//           fractions have up to nine digits: eight are taken at once, the rest one by one.
[[gnu::always_inline]] inline const char* quickNumber(const char* q, const char* end,
                                                      double& value) {
  const bool negative = *q == '-';
  if (negative || *q == '+') ++q;
  uint64_t digits = digitOf(*q), eight = 0;
  std::ptrdiff_t count = 1, fraction = 0;
  bool point = true;
  if (digits <= 9 && q[1] == '.') {
    q += 2;  // one digit and the point, as most numbers of the files start
  } else {
    const char* const start = q;
    digits = 0;
    for (unsigned d; (d = digitOf(*q)) <= 9; ++q) digits = digits * 10 + d;
    count = q - start;
    point = *q == '.';
    q += point;
  }
  if (point) {
    const char* const first = q;
    if (eightDigits(q, end, eight)) {
      digits = digits * 100000000 + eight;
      q += 8;
    }
    for (unsigned d; (d = digitOf(*q)) <= 9; ++q) digits = digits * 10 + d;
    fraction = q - first;
    count += fraction;
  }
  // 1 to 19 digits (past 19 the sum may have wrapped around; it is not used then; up to 15
  // it stays below 2^53), no exponent.
  if (static_cast<std::size_t>(count - 1) > 14 &&
      (count == 0 || count > 19 || digits > (uint64_t{1} << 53)))
    return nullptr;
  if ((*q | 0x20) == 'e') return nullptr;
  value = static_cast<double>(static_cast<int64_t>(digits)) / kPowersOfTen[negative][fraction];
  return q;
}

// One number as the library's "%lf" converts it, from pos on (after the white space before
// it): an optional sign and a decimal (or inf/nan) number. Returns false when none can be
// converted (pos unchanged), else advances pos past it.
bool generalNumber(const std::string& text, std::size_t& pos, double& value) {
  const std::size_t n = text.size();
  if (pos >= n) return false;
  std::size_t p = pos;
  bool negative = false;
  if (text[p] == '+' || text[p] == '-') {
    negative = text[p] == '-';
    ++p;
    // from_chars takes no sign of its own; a second sign is no number.
    if (p < n && (text[p] == '+' || text[p] == '-')) return false;
  }
  double v = 0;
  const auto res = decimalFromChars(text.data() + p, text.data() + n, v);
  if (res.ec == std::errc::invalid_argument) return false;
  if (res.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: scanf gives +-HUGE_VAL or 0; so do we.
    std::string tmp(text.data() + p, res.ptr);
    v = std::strtod(tmp.c_str(), nullptr);
  }
  value = negative ? -v : v;
  pos = static_cast<std::size_t>(res.ptr - text.data());
  return true;
}

}  // namespace

// Wide enough for any eclipse of the catalogue's seven millennia (and a century either side)
// and any maker's choice of t0; the catalogue's own values keep well inside each geometric
// span. The terms of higher order are bounded so that within a day of t0 (where the
// searches of the screens may start: PLACE starts its maximum at t = t0 hours) they stay
// corrections, and the shadow keeps moving east.
constexpr ElementFieldRange kElementFieldRanges[31] = {
    {"year", -3100, 4100},  // the catalogue's span, a century either side
    {"month", 1, 12.999999},
    {"day", 1, 31.999999},
    {"type", 0, 6.999999},  // the integer part is the code, 0-6
    {"magnitude", 0, 2},
    {"spare1", -kLargestIdentityValue, kLargestIdentityValue},  // unused by the program
    {"julianDay", 500000, 3300000},  // about -3340 to 4320
    {"spare2", -kLargestIdentityValue, kLargestIdentityValue},  // unused by the program
    {"saros", -1000, 1000},
    {"t0", 0, 24},  // an hour of the eclipse's date
    {"x0", -3, 3},
    {"x1", 0.3, 0.8},  // the Moon overtakes the Sun eastward, 0.44-0.59 Earth radii an hour
    {"x2", -0.0002, 0.0002},
    {"x3", -0.00002, 0.00002},
    {"y0", -3, 3},
    {"y1", -0.5, 0.5},
    {"y2", -0.001, 0.001},
    {"y3", -0.00002, 0.00002},
    {"d0", -26, 26},  // the Sun's declination within the obliquity, 22.0-24.5 degrees
    {"d1", -0.05, 0.05},
    {"d2", -0.0001, 0.0001},
    {"mu0", 0, 360},  // an hour angle, as the files give it
    {"mu1", 14.5, 15.5},  // the Earth's turn, 15.004 degrees an hour
    {"l1_0", 0.4, 0.7},   // the penumbra, 0.53-0.58 Earth radii
    {"l1_1", -0.001, 0.001},
    {"l1_2", -0.0001, 0.0001},
    {"l2_0", -0.1, 0.1},  // the umbra, -0.017-0.030 Earth radii
    {"l2_1", -0.001, 0.001},
    {"l2_2", -0.0001, 0.0001},
    {"tanF1", 0.004, 0.006},  // the cones' half-angles, 0.0046-0.0048
    {"tanF2", 0.004, 0.006},
};

namespace {

// The values an entry may hold without a closer look: each field's range, the identity
// fields' (1-10) also within kLargestIdentityValue. A value inside is finite, passes the
// identity bound and lies in its range; a value outside fails one of them.
struct SoundBounds {
  double low[31];
  double high[31];
};
constexpr SoundBounds soundBounds() {
  SoundBounds b{};
  for (int i = 0; i < 31; ++i) {
    b.low[i] = kElementFieldRanges[i].low;
    b.high[i] = kElementFieldRanges[i].high;
    if (i < 10 && b.low[i] < -kLargestIdentityValue) b.low[i] = -kLargestIdentityValue;
    if (i < 10 && b.high[i] > kLargestIdentityValue) b.high[i] = kLargestIdentityValue;
  }
  return b;
}
constexpr SoundBounds kSoundBounds = soundBounds();

// The 31 numbers of an entry from offset, into v; with kStarts, where each starts (white
// space skipped) into starts. Returns 1 with `end` after the last and `sound` true when every
// value lies within kSoundBounds; else -1 or 0 as parseEclipse says, and `failedAt` where the
// number that could not be read was looked for.
template <bool kStarts>
int readNumbers(const std::string& text, std::size_t offset, double (&v)[31],
                std::size_t* starts, std::size_t& end, std::size_t& failedAt, bool& sound) {
  const char* const base = text.c_str();
  const char* const last = base + text.size();
  const char* q = base + offset;
  bool inside = true;
  for (int i = 0; i < 31; ++i) {
    const char* const before = q;
    if (q[0] == ' ' && static_cast<unsigned char>(q[1]) > ' ')
      ++q;  // one blank, as the files mostly have
    else
      while (isSpace(*q)) ++q;  // stops at the NUL that ends the text
    if constexpr (kStarts) starts[i] = static_cast<std::size_t>(q - base);
    if (const char* next = quickNumber(q, last, v[i])) {
      q = next;
    } else {
      std::size_t pos = static_cast<std::size_t>(q - base);
      if (!generalNumber(text, pos, v[i])) {
        if (i == 0 && pos >= text.size()) return 0;
        // A text that ends inside the entry is at fault where its last number ends.
        failedAt = pos >= text.size() ? static_cast<std::size_t>(before - base) : pos;
        return -1;
      }
      q = base + pos;
    }
    inside &= (v[i] >= kSoundBounds.low[i]) & (v[i] <= kSoundBounds.high[i]);
  }
  sound = inside;
  end = static_cast<std::size_t>(q - base);
  return 1;
}

// The numbers of one entry: 31 numbers from offset into v. Returns 1 with `end` after the
// last and `outOfRange` the first field outside its range (kElementFieldRanges; `failedAt`
// then where it starts), or -1. On failure, -1 or 0 as parseEclipse says and `failedAt` where
// the number that could not be read was looked for, or where the value no eclipse has starts.
int parseNumbers(const std::string& text, std::size_t offset, double (&v)[31], std::size_t& end,
                 std::size_t& failedAt, int& outOfRange) {
  outOfRange = -1;
  bool sound = true;
  const int r = readNumbers<false>(text, offset, v, nullptr, end, failedAt, sound);
  if (r != 1 || sound) return r;
  // A value to look at closer: the same numbers again, with where each starts.
  std::size_t starts[31];
  readNumbers<true>(text, offset, v, starts, end, failedAt, sound);
  // Numbers that no eclipse has: an infinite or undefined value ("inf", "nan", "1e999"), or
  // an identity field (date, type, Julian Day, Saros, t0) too large to be truncated to an
  // integer. Such an entry is damaged like one that is not a number at all.
  for (int i = 0; i < 31; ++i)
    if (!std::isfinite(v[i]) || (i < 10 && std::fabs(v[i]) > kLargestIdentityValue)) {
      failedAt = starts[i];
      return -1;
    }
  for (int i = 0; i < 31; ++i)
    if (!(v[i] >= kElementFieldRanges[i].low && v[i] <= kElementFieldRanges[i].high)) {
      outOfRange = i;
      failedAt = starts[i];
      break;
    }
  return 1;
}

// Where each of the 31 fields lies in the record, in file order.
#define SAKU_FIELD(member) offsetof(EclipseRecord, member)
#define SAKU_TERM(member, i) (offsetof(EclipseRecord, member) + (i) * sizeof(double))
constexpr std::size_t kFieldOffsets[31] = {
    SAKU_FIELD(year),  SAKU_FIELD(month),     SAKU_FIELD(day),     SAKU_FIELD(type),
    SAKU_FIELD(magnitude), SAKU_FIELD(spare1), SAKU_FIELD(julianDay), SAKU_FIELD(spare2),
    SAKU_FIELD(saros), SAKU_FIELD(t0),
    SAKU_TERM(x, 0),   SAKU_TERM(x, 1),  SAKU_TERM(x, 2),  SAKU_TERM(x, 3),
    SAKU_TERM(y, 0),   SAKU_TERM(y, 1),  SAKU_TERM(y, 2),  SAKU_TERM(y, 3),
    SAKU_TERM(d, 0),   SAKU_TERM(d, 1),  SAKU_TERM(d, 2),
    SAKU_TERM(mu, 0),  SAKU_TERM(mu, 1),
    SAKU_TERM(l1, 0),  SAKU_TERM(l1, 1), SAKU_TERM(l1, 2),
    SAKU_TERM(l2, 0),  SAKU_TERM(l2, 1), SAKU_TERM(l2, 2),
    SAKU_FIELD(tanF1), SAKU_FIELD(tanF2)};
#undef SAKU_FIELD
#undef SAKU_TERM

double* recordField(EclipseRecord& record, int index) {
  return reinterpret_cast<double*>(reinterpret_cast<char*>(&record) + kFieldOffsets[index]);
}

// The 31 fields lead the record one after the other, in file order: an entry's values go
// into it in one copy.
constexpr bool fieldsLeadInFileOrder() {
  for (std::size_t i = 0; i < 31; ++i)
    if (kFieldOffsets[i] != i * sizeof(double)) return false;
  return true;
}
static_assert(fieldsLeadInFileOrder() && std::is_trivially_copyable_v<EclipseRecord>,
              "the entry's values are copied into the record at once");

void setFields(EclipseRecord& record, const double (&v)[31]) {
  std::memcpy(static_cast<void*>(&record), v, sizeof v);  // deltaT, after them, stays
}

// The line (from 1) on which position pos of the text stands; LF, CR LF and a CR alone each
// end a line.
long lineAt(const std::string& text, std::size_t pos) {
  long line = 1;
  for (std::size_t i = 0; i < pos && i < text.size(); ++i)
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
      ++line;
  return line;
}

std::string shortestText(double value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", value);
  return buf;
}

}  // namespace

double elementField(const EclipseRecord& record, int index) {
  return *recordField(const_cast<EclipseRecord&>(record), index);
}

int elementFieldOutOfRange(const EclipseRecord& record) {
  for (int i = 0; i < 31; ++i) {
    const double v = elementField(record, i);
    if (!(v >= kElementFieldRanges[i].low && v <= kElementFieldRanges[i].high)) return i;
  }
  return -1;
}

int parseEclipse(const std::string& text, std::size_t& offset, EclipseRecord& record) {
  double v[31];
  std::size_t end = offset, failedAt = offset;
  int outOfRange = -1;
  const int r = parseNumbers(text, offset, v, end, failedAt, outOfRange);
  if (r != 1) return r;
  setFields(record, v);
  offset = end;
  return 1;
}

int16_t readNextEclipse(ElementReader& reader, EclipseRecord& record) {
  if (reader.fileIndex < 0) return -1;
  if (const PreparedElementFile* file = reader.prepared;
      file != nullptr && static_cast<std::size_t>(reader.eclipsesRead) < file->records.size()) {
    const double deltaT = record.deltaT;  // not part of the entry
    record = file->records[static_cast<std::size_t>(reader.eclipsesRead)];
    record.deltaT = deltaT;
    ++reader.eclipsesRead;
    return 1;
  }
  double v[31];
  std::size_t end = reader.offset, failedAt = reader.offset;
  int bad = -1;
  int r = parseNumbers(reader.text, reader.offset, v, end, failedAt, bad);
  if (r == 1 && bad < 0) {
    setFields(record, v);  // deltaT, not part of the entry, stays
    reader.offset = end;
    ++reader.eclipsesRead;
    return 1;
  }
  std::string fault = "cannot be read";
  if (r == 1) {
    const ElementFieldRange& range = kElementFieldRanges[bad];
    fault = "holds " + std::string(range.name) + " = " + shortestText(v[bad]) +
            ", which no eclipse has (" + shortestText(range.low) + " to " +
            shortestText(range.high) + ")";
    r = -1;
  }
  if (r < 0 && reader.damage.empty()) {
    // Count the eclipses read so far so the message can point at the entry.
    const int entry = reader.eclipsesRead + 1;
    const std::string where = "entry " + std::to_string(entry) + " (line " +
                              std::to_string(lineAt(reader.text, failedAt)) + ") " + fault +
                              "; the file is taken as ending before it";
    reader.damage = std::string(kElementFiles[reader.fileIndex].name) +
                    ": damaged element file, " + where;
    if (reader.reportDamageOnStandardError) std::fprintf(stderr, "saku: %s\n", reader.damage.c_str());
    reader.damageNotice = std::string(kElementFiles[reader.fileIndex].name) + " damaged at entry " +
                          std::to_string(entry) + ": read as ended";
    if (reader.damageReport.empty())
      reader.damageReport =
          elementFilePath(reader, reader.fileIndex) + ": damaged element file, " + where;
  }
  return -1;
}

void closeElementFile(ElementReader& reader) {
  reader.fileIndex = -1;
  reader.text.clear();  // its buffer is kept for the next file
  reader.prepared = nullptr;
  reader.offset = 0;
  reader.eclipsesRead = 0;
  reader.startReached = false;
  reader.damage.clear();
}

namespace {

// Reads the whole file of the table at index into the reader's text (its buffer reused), a
// DOS end-of-file mark and what follows it left out. False when it cannot be opened (named on
// standard error when `report`).
bool loadFileText(ElementReader& reader, int index, bool report) {
  const std::string path = elementFilePath(reader, index);
  bringInDataFile(reader.source, path);
  // By the C library's stream, not an ifstream: no locale and no buffer of its own to make.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                             &std::fclose);
  if (file == nullptr) {
    // The console message names no file ("EC****.prn"); standard error says which one.
    if (report) std::fprintf(stderr, "saku: %s: element file missing or unreadable\n", path.c_str());
    return false;
  }
  // The whole file at once, straight into the reader's text; a file whose size cannot be told
  // (a pipe) a block at a time.
  long size = -1;
  if (std::fseek(file.get(), 0, SEEK_END) == 0) size = std::ftell(file.get());
  std::fseek(file.get(), 0, SEEK_SET);
  if (size > 0) {
    reader.text.resize(static_cast<std::size_t>(size));
    reader.text.resize(std::fread(reader.text.data(), 1, reader.text.size(), file.get()));
  } else {
    reader.text.clear();
    char block[16384];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, file.get())) > 0;)
      reader.text.append(block, n);
  }
  // A DOS text file may end with Ctrl-Z; what follows it is not part of the file.
  const std::size_t eof = reader.text.find('\x1a');
  if (eof != std::string::npos) reader.text.resize(eof);
  return true;
}

bool takenAsStart(const EclipseRecord& r, double startYear, double startMonth) {
  const int ys = static_cast<int>(startYear);
  const int ms = static_cast<int>(startMonth);
  const double f = startMonth - ms;
  const int yr = static_cast<int>(r.year);
  const int mr = static_cast<int>(r.month);
  if (yr == ys && mr == ms && f < 0.05) return true;
  if (yr == ys && mr == ms && f > 0.05 && r.day > 15.0) return true;
  if (yr == ys && mr > ms) return true;
  return yr > ys;
}

}  // namespace

int16_t findFirstEclipse(ElementReader& reader, EclipseRecord& record, double startYear,
                         double startMonth) {
  closeElementFile(reader);
  const int index = elementFileIndex(startYear);
  if (index < 0) return -1;
  if (reader.preparedFiles != nullptr && reader.awaitPrepared) reader.awaitPrepared(index);
  if (reader.preparedFiles != nullptr &&
      static_cast<std::size_t>(index) < reader.preparedFiles->size() &&
      (*reader.preparedFiles)[static_cast<std::size_t>(index)].ready) {
    // Read ahead: the entries are taken from the records, and a damaged entry after them is
    // met in the file's text as the file itself would give it.
    const PreparedElementFile& file = (*reader.preparedFiles)[static_cast<std::size_t>(index)];
    reader.prepared = &file;
    if (!file.endedCleanly) {
      reader.text = file.text;
      reader.offset = file.damageOffset;
    }
    reader.fileIndex = index;
    while (readNextEclipse(reader, record) == 1)
      if (takenAsStart(record, startYear, startMonth)) {
        reader.startReached = true;
        return 1;
      }
    return 1;
  }
  if (!loadFileText(reader, index, true)) return -1;
  reader.offset = 0;
  reader.fileIndex = index;
  while (readNextEclipse(reader, record) == 1)
    if (takenAsStart(record, startYear, startMonth)) {
      reader.startReached = true;
      return 1;
    }
  return 1;
}

PreparedElementFile prepareElementFile(const std::string& directory, DataFileSource* source,
                                       int fileIndex, std::string& buffer) {
  PreparedElementFile file;
  if (fileIndex < 0 || fileIndex >= kElementFileCount) return file;
  ElementReader reader;
  reader.directory = directory;
  reader.source = source;
  reader.reportDamageOnStandardError = false;
  reader.text.swap(buffer);
  const bool opened = loadFileText(reader, fileIndex, false);
  if (opened) {
    reader.fileIndex = fileIndex;
    file.records.reserve(reader.text.size() / 300);
    EclipseRecord record;
    while (readNextEclipse(reader, record) == 1) file.records.push_back(record);
    file.ready = true;
    file.endedCleanly = reader.damage.empty();
    if (!file.endedCleanly) {
      file.damageOffset = reader.offset;
      file.text = reader.text;
    }
  }
  buffer.swap(reader.text);
  return file;
}

}  // namespace saku
