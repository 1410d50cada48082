#include "eclipse_path/feature_text.h"

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "catalogue/calendar.h"

namespace saku {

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
  if (d.year >= 0 && d.year <= 9999)
    std::snprintf(text, sizeof text, "%04d", d.year);
  else
    std::snprintf(text, sizeof text, "%c%06d", d.year < 0 ? '-' : '+', std::abs(d.year));
  std::string out = text;
  std::snprintf(text, sizeof text, "-%02d-%02dT%02lld:%02lld:%02lld.%lldZ", d.month, d.day,
                tenths / 36000, tenths / 600 % 60, tenths / 10 % 60, tenths % 10);
  return out + text;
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

std::string escapeJson(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      appendf(out, "\\u%04x", c);
    } else {
      out += c;
    }
  }
  return out;
}

void appendDegrees(std::string& out, double v) {
  char buffer[32];
#if defined(__cpp_lib_to_chars)
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 6);
  out.append(buffer, r.ptr);
#else
  // A C++ library without to_chars for doubles (the web build's): printf itself.
  out.append(buffer, std::min<std::size_t>(std::snprintf(buffer, sizeof buffer, "%.6f", v),
                                           sizeof buffer - 1));
#endif
}

void appendPosition(std::string& out, const FeatureVertex& v, char separator) {
  appendDegrees(out, v.longitude);
  out += separator;
  appendDegrees(out, v.latitude);
}

}  // namespace saku
