#include "eclipse_path/feature_text.h"

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "catalogue/calendar.h"

namespace saku {

namespace {

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The two digits of 0 <= v < 100 at p; returns the end.
char* putPair(char* p, unsigned v) {
  std::memcpy(p, kPairs + 2 * v, 2);
  return p + 2;
}

// The decimal digits of v >= 0, at least `width` of them (1-19; zeros in front), at p;
// returns the end. Written from the last digit back, two at a time from a table of the
// hundred pairs.
char* putDigits(char* p, long long v, int width) {
  static constexpr unsigned long long kPowers[] = {
      1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL, 10000000ULL,
      100000000ULL, 1000000000ULL, 10000000000ULL, 100000000000ULL, 1000000000000ULL,
      10000000000000ULL, 100000000000000ULL, 1000000000000000ULL, 10000000000000000ULL,
      100000000000000000ULL, 1000000000000000000ULL, 10000000000000000000ULL};
  unsigned long long u = static_cast<unsigned long long>(v);
  // The digits: the width, and one more for every power of ten that u reaches beyond it.
  int n = width;
  while (n < 20 && u >= kPowers[n]) ++n;
  char* q = p + n;
  while (u >= 100) {
    const unsigned r = static_cast<unsigned>(u % 100);
    u /= 100;
    q -= 2;
    putPair(q, r);
  }
  if (u >= 10) {
    q -= 2;
    putPair(q, static_cast<unsigned>(u));
  } else {
    *--q = static_cast<char>('0' + u);
  }
  while (q > p) *--q = '0';
  return p + n;
}

// The whole number v >= 0 at p; returns the end. The few digits of degrees, seconds and
// kilometres the short way.
char* putWhole(char* p, unsigned long long v) {
  if (v < 10) {
    *p = static_cast<char>('0' + v);
    return p + 1;
  }
  if (v < 100) return putPair(p, static_cast<unsigned>(v));
  if (v < 1000) {
    *p = static_cast<char>('0' + v / 100);
    return putPair(p + 1, static_cast<unsigned>(v % 100));
  }
  return putDigits(p, static_cast<long long>(v), 1);
}

// The kWidth last decimal digits of v >= 0 (zeros in front), at p; returns the end.
template <int kWidth>
char* putLastDigits(char* p, unsigned v) {
  if constexpr (kWidth >= 2) {
    putLastDigits<kWidth - 2>(p, v / 100);
    putPair(p + kWidth - 2, v % 100);
  } else if constexpr (kWidth == 1) {
    *p = static_cast<char>('0' + v % 10);
  }
  return p + kWidth;
}

// n, the whole number nearest hi = a * scale (a >= 0) where hi lies exactly half way between
// two (f = hi - n is +-0.5), moved to the one nearest the exact product: hi + lo is the product
// exactly (lo the rounding error of hi, from a fused multiply-add).
[[gnu::noinline]] double wholeAtAHalf(double a, double scale, double hi, double n, double f) {
  const double lo = std::fma(a, scale, -hi);
  if (lo != 0.0 && (lo > 0.0) == (f > 0.0)) n += 2.0 * f;
  return n;
}

// v with kDecimals (0-8) decimals at p, as printf's %.*f writes it, where the quick way can:
// |v| * 10^kDecimals below 10^15. Returns the end (at most 18 characters), else nullptr (v
// larger, or not a number) with nothing written.
template <int kDecimals>
char* putFixed(char* p, double v) {
  // The exact value of |v| * 10^decimals rounded to a whole number, to even where it lies
  // half way, as printf rounds: the rounded product hi's fraction (exact below 2^52) decides,
  // and the product's rounding error where hi is half way (wholeAtAHalf).
  static constexpr double kScale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
  static constexpr unsigned kUnit[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000,
                                       100000000};
  constexpr double scale = kScale[kDecimals];
  constexpr unsigned long long unit = kUnit[kDecimals];
  const double a = std::fabs(v);
  if (!(a < 1e15 / scale)) return nullptr;
  double n = 0;
  if (a * scale >= 0.25) {  // else it rounds to zero, and the rounding error might underflow
    const double hi = a * scale;
    // hi rounded to a whole number, to even at a half (nearbyint, in the default rounding):
    // from 2^52 on a double holds whole numbers only.
    constexpr double kWholeOnly = 4503599627370496.0;
    n = (hi + kWholeOnly) - kWholeOnly;
    const double f = hi - n;
    if (std::fabs(f) == 0.5) n = wholeAtAHalf(a, scale, hi, n, f);
  }
  const auto whole = static_cast<unsigned long long>(static_cast<long long>(n));
  if (std::signbit(v)) *p++ = '-';
  p = putWhole(p, whole / unit);
  if constexpr (kDecimals > 0) {
    *p++ = '.';
    p = putLastDigits<kDecimals>(p, static_cast<unsigned>(whole % unit));
  }
  return p;
}

// putFixed<decimals>, for 0-8 decimals; nullptr for more.
char* putFixed(char* p, double v, int decimals) {
  switch (decimals) {
    case 0: return putFixed<0>(p, v);
    case 1: return putFixed<1>(p, v);
    case 2: return putFixed<2>(p, v);
    case 3: return putFixed<3>(p, v);
    case 4: return putFixed<4>(p, v);
    case 5: return putFixed<5>(p, v);
    case 6: return putFixed<6>(p, v);
    case 7: return putFixed<7>(p, v);
    case 8: return putFixed<8>(p, v);
    default: return nullptr;
  }
}

}  // namespace

char* putIsoInstant(char* p, double jdUt, IsoDateMemo& memo) {
  // Beyond 2^52 a Julian Day has no halves, and the day no tenths of a second.
  if (!(std::fabs(jdUt) < 4503599627370496.0)) return p;
  // Tenths of a second from the midnight (UT) that begins the day.
  const double midnight = std::floor(jdUt - 0.5) + 0.5;
  // Rounded half away from zero (llround) the quick way: x >= 0, and from a half up (below
  // 2^52) x + 0.5 is exact or rounds to a neighbour on the same side of every whole number.
  const double x = (jdUt - midnight) * 864000.0;
  long long tenths = x < 0.5 ? 0 : static_cast<long long>(x + 0.5);
  double day = midnight;
  if (tenths >= 864000) {
    tenths -= 864000;
    day += 1.0;
  }
  if (day != memo.midnight) {
    const CalendarDate d = gregorianCalendarFromJd(day + 0.25);
    char* q = memo.text;
    if (d.year >= 0 && d.year <= 9999) {
      q = putDigits(q, d.year, 4);
    } else {
      *q++ = d.year < 0 ? '-' : '+';
      q = putDigits(q, std::llabs(static_cast<long long>(d.year)), 6);
    }
    *q++ = '-';
    q = putDigits(q, d.month, 2);
    *q++ = '-';
    q = putDigits(q, d.day, 2);
    memo.midnight = day;
    memo.length = static_cast<int>(q - memo.text);
  }
  std::memcpy(p, memo.text, sizeof memo.text);  // the whole buffer: a fixed copy is quicker
  p += memo.length;
  const unsigned inDay = static_cast<unsigned>(tenths);  // 0 <= tenths < 864000
  *p++ = 'T';
  p = putPair(p, inDay / 36000);
  *p++ = ':';
  p = putPair(p, inDay / 600 % 60);
  *p++ = ':';
  p = putPair(p, inDay / 10 % 60);
  *p++ = '.';
  *p++ = static_cast<char>('0' + inDay % 10);
  *p++ = 'Z';
  return p;
}

std::string isoInstant(double jdUt) {
  char text[kIsoInstantChars];
  IsoDateMemo memo;
  return std::string(text, static_cast<std::size_t>(putIsoInstant(text, jdUt, memo) - text));
}

std::string xsdDateTime(const std::string& iso) {
  if (iso.size() < 7 || (iso[0] != '-' && iso[0] != '+')) return iso;
  std::string digits = iso.substr(1, 6);
  while (digits.size() > 4 && digits[0] == '0') digits.erase(0, 1);
  return (iso[0] == '-' ? "-" : "") + digits + iso.substr(7);
}

void appendf(std::string& out, const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n > 0) out.append(buffer, static_cast<std::size_t>(n) < sizeof buffer ? n : sizeof buffer - 1);
}

std::string escapeXml(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

void appendEscapedJson(std::string& out, const std::string& s) {
  std::size_t plain = 0;
  while (plain < s.size() && s[plain] != '"' && s[plain] != '\\' &&
         static_cast<unsigned char>(s[plain]) >= 0x20)
    ++plain;
  out.append(s, 0, plain);
  for (std::size_t i = plain; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      appendf(out, "\\u%04x", c);
    } else {
      out += c;
    }
  }
}

std::string escapeJson(const std::string& s) {
  std::string out;
  appendEscapedJson(out, s);
  return out;
}

void appendFixed(std::string& out, double v, int decimals) {
  char buffer[32];
  if (char* end = putFixed(buffer, v, decimals)) {
    out.append(buffer, static_cast<std::size_t>(end - buffer));
    return;
  }
#if defined(__cpp_lib_to_chars)
  // The same digits as printf's %.*f: both round the exact value of v correctly (to even
  // where it lies half way).
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
  if (r.ec == std::errc()) {
    out.append(buffer, r.ptr);
    return;
  }
#endif
  // A C++ library without to_chars for doubles (the web build's), or a number too long for
  // the buffer: printf itself, however long.
  const int n = std::snprintf(nullptr, 0, "%.*f", decimals, v);
  if (n <= 0) return;
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(n) + 1);
  std::snprintf(&out[at], static_cast<std::size_t>(n) + 1, "%.*f", decimals, v);
  out.resize(at + static_cast<std::size_t>(n));
}

void appendDegrees(std::string& out, double v) { appendFixed(out, v, 6); }

std::vector<std::string> featureTexts(std::size_t count,
                                      const std::function<void(std::size_t i, std::string& out)>& write,
                                      PathWorkers* workers,
                                      const std::vector<std::size_t>& weights) {
  std::vector<std::string> texts(count);
  if (workers == nullptr || workers->size() < 2) {
    for (std::size_t i = 0; i < count; ++i) write(i, texts[i]);
    return texts;
  }
  std::vector<std::size_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = i;
  if (weights.size() == count)
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return weights[a] > weights[b]; });
  std::vector<WorkerTask> tasks;
  tasks.reserve(count);
  for (const std::size_t i : order)
    tasks.push_back(WorkerTask{[&write, &texts, i](std::size_t) { write(i, texts[i]); }, {}});
  workers->run(tasks);
  return texts;
}

std::string joinedTexts(const std::vector<std::string>& pieces) {
  std::size_t size = 0;
  for (const std::string& p : pieces) size += p.size();
  std::string out;
  out.reserve(size);
  for (const std::string& p : pieces) out += p;
  return out;
}

std::size_t vertexCount(const PathFeature& f) {
  std::size_t n = 0;
  for (const FeatureRing& r : f.parts) n += r.size();
  return n;
}

void appendPosition(std::string& out, const FeatureVertex& v, char separator) {
  appendDegrees(out, v.longitude);
  out += separator;
  appendDegrees(out, v.latitude);
}

namespace {

// The C string s (at most 8 characters) at p; returns the end.
char* putShort(char* p, const char* s) {
  for (const char* end = s + 8; s < end && *s != '\0'; ++s) *p++ = *s;
  return p;
}

}  // namespace

void appendPosition(TextTail& tail, const FeatureVertex& v, char separator, const char* before,
                    const char* after) {
  char* const start = tail.room();
  char* p = putShort(start, before);
  char* const numbers = p;
  p = putFixed<6>(p, v.longitude);
  if (p != nullptr) {
    *p++ = separator;
    p = putFixed<6>(p, v.latitude);
  }
  if (p == nullptr) {  // a coordinate too large or not a number: the long way
    tail.done(numbers);
    std::string& out = tail.flush();
    appendPosition(out, v, separator);
    out += after;
    return;
  }
  tail.done(putShort(p, after));
}

void appendFixed(TextTail& tail, const char* before, double v, int decimals) {
  char* const start = tail.room();
  char* const number = putShort(start, before);
  if (char* end = putFixed(number, v, decimals)) {
    tail.done(end);
    return;
  }
  tail.done(number);
  appendFixed(tail.flush(), v, decimals);
}

}  // namespace saku
