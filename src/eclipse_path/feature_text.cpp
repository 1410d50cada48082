#include "eclipse_path/feature_text.h"

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "catalogue/calendar.h"

namespace saku {

namespace {

// The decimal digits of v >= 0, at least `width` of them (zeros in front), at p; returns the
// end. Written from the last digit back, two at a time from a table of the hundred pairs.
char* putDigits(char* p, long long v, int width) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  unsigned long long u = static_cast<unsigned long long>(v);
  int n = 1;
  for (unsigned long long rest = u / 10; rest > 0; rest /= 10) ++n;
  if (n < width) n = width;
  char* q = p + n;
  while (u >= 100) {
    const unsigned r = static_cast<unsigned>(u % 100);
    u /= 100;
    *--q = kPairs[2 * r + 1];
    *--q = kPairs[2 * r];
  }
  if (u >= 10) {
    *--q = kPairs[2 * u + 1];
    *--q = kPairs[2 * u];
  } else {
    *--q = static_cast<char>('0' + u);
  }
  while (q > p) *--q = '0';
  return p + n;
}

}  // namespace

std::string isoInstant(double jdUt) {
  if (!std::isfinite(jdUt)) return "";
  // Tenths of a second from the midnight (UT) that begins the day.
  const double midnight = std::floor(jdUt - 0.5) + 0.5;
  long long tenths = std::llround((jdUt - midnight) * 864000.0);
  double day = midnight;
  if (tenths >= 864000) {
    tenths -= 864000;
    day += 1.0;
  }
  const CalendarDate d = gregorianCalendarFromJd(day + 0.25);
  char text[64];
  char* p = text;
  if (d.year >= 0 && d.year <= 9999) {
    p = putDigits(p, d.year, 4);
  } else {
    *p++ = d.year < 0 ? '-' : '+';
    p = putDigits(p, std::llabs(static_cast<long long>(d.year)), 6);
  }
  *p++ = '-';
  p = putDigits(p, d.month, 2);
  *p++ = '-';
  p = putDigits(p, d.day, 2);
  *p++ = 'T';
  p = putDigits(p, tenths / 36000, 2);
  *p++ = ':';
  p = putDigits(p, tenths / 600 % 60, 2);
  *p++ = ':';
  p = putDigits(p, tenths / 10 % 60, 2);
  *p++ = '.';
  p = putDigits(p, tenths % 10, 1);
  *p++ = 'Z';
  return std::string(text, p);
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
  // The exact value of v * 10^decimals rounded to a whole number, to even where it lies half
  // way, as printf rounds: the product is hi + lo exactly (lo the rounding error of hi, from a
  // fused multiply-add), and hi's fraction (exact below 2^52) decides with lo's sign at a half.
  static constexpr double kScale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
  static constexpr long long kWhole[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000,
                                         100000000};
  if (decimals >= 0 && decimals <= 8 && std::fabs(v) < 1e15 / kScale[decimals]) {
    const double scale = kScale[decimals];
    double n = 0;
    if (std::fabs(v) * scale >= 0.25) {  // else it rounds to zero, and lo might underflow
      const double hi = v * scale;
      const double lo = std::fma(v, scale, -hi);
      n = std::nearbyint(hi);
      const double f = hi - n;
      if (f == 0.5 || f == -0.5) {
        if (lo != 0.0) n = (lo > 0.0) == (f > 0.0) ? n + 2.0 * f : n;
      }
    }
    const long long whole = static_cast<long long>(std::fabs(n));
    char buffer[40];
    char* p = buffer;
    if (std::signbit(v)) *p++ = '-';
    p = putDigits(p, whole / kWhole[decimals], 1);
    if (decimals > 0) {
      *p++ = '.';
      p = putDigits(p, whole % kWhole[decimals], decimals);
    }
    out.append(buffer, p);
    return;
  }
#if defined(__cpp_lib_to_chars)
  // The same digits as printf's %.*f: both round the exact value of v correctly (to even
  // where it lies half way).
  char buffer[32];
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

}  // namespace saku
