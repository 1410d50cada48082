// Besselian elements of one eclipse from the reference canon (canon-elements.csv, the
// element table of the Five Millennium Canon of Solar Eclipses), mapped into an
// EclipseRecord. The table is public data; the repository keeps a copy of it in
// tests/reference/ (its source in NOTICE and tests/reference/README.md). The tests read
//   1. the table in the folder named by the environment variable SAKU_REFERENCE_DIR, when it
//      is set (another copy or release of it);
//   2. else the repository's own copy.
// A test that finds neither skips and says where it looked. Header-only.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/eclipse_record.h"

namespace saku {

struct CanonLocation {
  std::string path;     // the table found, empty when none was found
  std::string looked;   // where it was looked for and how to supply it, for a skip message
};

#ifdef SAKU_SOURCE_DIR
inline CanonLocation findCanonElements() {
  namespace fs = std::filesystem;
  const char* const kName = "canon-elements.csv";
  CanonLocation where;
  std::vector<fs::path> candidates;
  if (const char* dir = std::getenv("SAKU_REFERENCE_DIR"); dir != nullptr && *dir != '\0')
    candidates.push_back(fs::path(dir) / kName);
  else
    candidates.push_back(fs::path(SAKU_SOURCE_DIR) / "tests" / "reference" / kName);
  std::string looked;
  for (const fs::path& c : candidates) {
    std::error_code ec;
    if (fs::is_regular_file(c, ec)) {
      where.path = c.string();
      return where;
    }
    looked += (looked.empty() ? "" : ", ") + c.string();
  }
  where.looked = std::string(kName) + " not found (looked at " + looked +
                 "); set SAKU_REFERENCE_DIR to the folder that holds it, or restore the "
                 "repository's tests/reference/, to run this test";
  return where;
}

inline const CanonLocation& canonElements() {
  static const CanonLocation where = findCanonElements();
  return where;
}
#endif

// The canon's type letters to the program's codes (P* 1; T 2; A 3; H 4; T+/T- 5; A+/A- 6).
inline double canonTypeCode(const std::string& t) {
  if (t.empty()) return 0;
  const bool nonCentral = t.find('+') != std::string::npos || t.find('-') != std::string::npos;
  switch (t[0]) {
    case 'P': return 1;
    case 'T': return nonCentral ? 5 : 2;
    case 'A': return nonCentral ? 6 : 3;
    case 'H': return 4;
    default: return 0;
  }
}

// The eclipse whose element epoch is the given TD date, or nothing (no file, no such row).
inline std::optional<EclipseRecord> canonEclipse(const std::string& path, int year, int month,
                                                 int day) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::string line;
  auto chomp = [](std::string& s) {
    if (!s.empty() && s.back() == '\r') s.pop_back();
  };
  if (!std::getline(in, line)) return std::nullopt;
  chomp(line);
  std::map<std::string, std::size_t> column;
  {
    std::stringstream header(line);
    std::string name;
    for (std::size_t i = 0; std::getline(header, name, ','); ++i) column[name] = i;
  }
  while (std::getline(in, line)) {
    chomp(line);
    std::vector<std::string> f;
    std::stringstream row(line);
    std::string cell;
    while (std::getline(row, cell, ',')) f.push_back(cell);
    auto num = [&](const char* name) { return std::strtod(f.at(column.at(name)).c_str(), nullptr); };
    if (num("td_year") != year || num("td_month") != month || num("td_day") != day) continue;
    EclipseRecord r;
    r.year = year;
    r.month = month;
    r.day = day;
    r.type = canonTypeCode(f.at(column.at("nasa_type")));
    r.magnitude = num("magnitude");
    r.spare1 = num("gamma");
    r.julianDay = num("jd_td");
    r.spare2 = num("lunation");
    r.saros = num("saros");
    r.t0 = num("t0");
    for (int i = 0; i < 4; ++i) {
      r.x[i] = num(("x" + std::to_string(i)).c_str());
      r.y[i] = num(("y" + std::to_string(i)).c_str());
    }
    for (int i = 0; i < 3; ++i) {
      r.d[i] = num(("d" + std::to_string(i)).c_str());
      r.l1[i] = num(("l1" + std::to_string(i)).c_str());
      r.l2[i] = num(("l2" + std::to_string(i)).c_str());
    }
    r.mu[0] = num("mu0");
    r.mu[1] = num("mu1");
    r.tanF1 = num("tanf1");
    r.tanF2 = num("tanf2");
    return r;
  }
  return std::nullopt;
}

}  // namespace saku
