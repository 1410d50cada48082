// The file table and the fixed text layout of the element files.
// Part of the catalogue builder (AGPL-3.0-or-later, see README.md).
#include "element_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace saku::builder {
namespace {

std::vector<ElementFileSpan> makeSpans() {
  std::vector<ElementFileSpan> spans;
  char name[16];
  for (int n = 28; n >= 0; n -= 2) {
    std::snprintf(name, sizeof name, "ecbc%02d.PRN", n);
    spans.push_back({name, n == 28 ? -3000 : -(n + 2) * 100 + 1, -n * 100});
  }
  for (int n = 2; n <= 40; n += 2) {
    std::snprintf(name, sizeof name, "ecad%02d.PRN", n);
    spans.push_back({name, (n - 2) * 100 + 1, n * 100});
  }
  // The two files around the present are split at 1950, not at a century.
  for (ElementFileSpan& s : spans) {
    if (s.name == "ecad20.PRN") s.lastYear = 1950;
    if (s.name == "ecad22.PRN") s.firstYear = 1951;
  }
  return spans;
}

// Fixed decimals; a value that rounds to zero is written without a minus sign so that the
// text does not depend on the sign of a vanishing coefficient.
void appendNumber(std::string* line, double value, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  const char* text = buf;
  if (buf[0] == '-') {
    bool allZero = true;
    for (const char* p = buf + 1; *p; ++p) {
      if (*p != '0' && *p != '.') allZero = false;
    }
    if (allZero) ++text;
  }
  if (!line->empty()) line->push_back(' ');
  line->append(text);
}

}  // namespace

const std::vector<ElementFileSpan>& elementFileSpans() {
  static const std::vector<ElementFileSpan> spans = makeSpans();
  return spans;
}

const ElementFileSpan* spanForYear(int year) {
  for (const ElementFileSpan& s : elementFileSpans()) {
    if (year >= s.firstYear && year <= s.lastYear) return &s;
  }
  return nullptr;
}

const ElementFileSpan* spanByName(std::string_view name) {
  for (const ElementFileSpan& s : elementFileSpans()) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

std::string formatEclipse(const EclipseRecord& r) {
  // Decimals: enough that rounding adds less than 1e-7 Earth radii (well under a metre) to any
  // polynomial over t0 +- 3 h; the readers convert with %lf.
  std::string g1, g2, g3;
  appendNumber(&g1, r.year, 0);
  appendNumber(&g1, r.month, 0);
  appendNumber(&g1, r.day, 0);
  appendNumber(&g1, r.type, 0);
  appendNumber(&g1, r.magnitude, 5);
  appendNumber(&g1, r.spare1, 5);
  appendNumber(&g1, r.julianDay, 6);
  appendNumber(&g1, r.spare2, 0);
  appendNumber(&g1, r.saros, 0);
  appendNumber(&g1, r.t0, 1);
  for (double v : r.x) appendNumber(&g2, v, 9);
  for (double v : r.y) appendNumber(&g2, v, 9);
  for (double v : r.d) appendNumber(&g2, v, 8);
  for (double v : r.mu) appendNumber(&g3, v, 8);
  for (double v : r.l1) appendNumber(&g3, v, 9);
  for (double v : r.l2) appendNumber(&g3, v, 9);
  appendNumber(&g3, r.tanF1, 9);
  appendNumber(&g3, r.tanF2, 9);
  return g1 + "\r\n" + g2 + "\r\n" + g3 + "\r\n";
}

bool readElementFile(const std::string& path, std::vector<EclipseRecord>* records,
                     std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot open " + path;
    return false;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  std::vector<double> numbers;
  const char* p = text.c_str();
  for (;;) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    if (*p == '\0') break;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(p, &end);
    if (end == p || errno != 0) {
      *error = path + ": not a number at byte " + std::to_string(p - text.c_str());
      return false;
    }
    numbers.push_back(v);
    p = end;
  }
  if (numbers.size() % 31 != 0) {
    *error = path + ": ends inside an eclipse (" + std::to_string(numbers.size()) + " numbers)";
    return false;
  }
  records->clear();
  for (size_t i = 0; i < numbers.size(); i += 31) {
    const double* n = &numbers[i];
    EclipseRecord r;
    double* fields[] = {&r.year, &r.month, &r.day, &r.type, &r.magnitude, &r.spare1,
                        &r.julianDay, &r.spare2, &r.saros, &r.t0};
    for (int k = 0; k < 10; ++k) *fields[k] = n[k];
    for (int k = 0; k < 4; ++k) r.x[k] = n[10 + k];
    for (int k = 0; k < 4; ++k) r.y[k] = n[14 + k];
    for (int k = 0; k < 3; ++k) r.d[k] = n[18 + k];
    for (int k = 0; k < 2; ++k) r.mu[k] = n[21 + k];
    for (int k = 0; k < 3; ++k) r.l1[k] = n[23 + k];
    for (int k = 0; k < 3; ++k) r.l2[k] = n[26 + k];
    r.tanF1 = n[29];
    r.tanF2 = n[30];
    records->push_back(r);
  }
  return true;
}

}  // namespace saku::builder
