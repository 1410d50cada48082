// Besselian elements of one eclipse from the reference canon (shared/reference/
// canon-elements.csv, present on the developers' machines only), mapped into an EclipseRecord.
// Tests that use it skip when the file is absent. Header-only.
#pragma once

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/eclipse_record.h"

namespace saku {

#ifdef SAKU_SOURCE_DIR
inline const char* kCanonElementsPath = SAKU_SOURCE_DIR "/../shared/reference/canon-elements.csv";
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
