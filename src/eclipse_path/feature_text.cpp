#include "eclipse_path/feature_text.h"

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdio>

namespace saku {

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
