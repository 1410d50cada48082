// What the sweeps over the whole catalogue share: its eclipses in order, and how they are
// named in the sweeps' reports.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "catalogue/eclipse_record.h"
#include "catalogue/element_file.h"

namespace saku {

inline std::string sweepDataDirectory() { return std::string(SAKU_SOURCE_DIR) + "/data"; }

// Every eclipse of the catalogue's element files, from -3000 to 4000, in order.
inline std::vector<EclipseRecord> catalogueEclipses() {
  std::vector<EclipseRecord> all;
  ElementReader reader;
  reader.directory = sweepDataDirectory();
  EclipseRecord r;
  if (findFirstEclipse(reader, r, -3000, 1) != 1) return all;
  while (true) {
    all.push_back(r);
    if (readNextEclipse(reader, r) != 1) {
      const double next = r.year + 1;
      if (next > 4000 || findFirstEclipse(reader, r, next, 1) != 1) break;
      if (!reader.startReached) break;
    }
  }
  closeElementFile(reader);
  return all;
}

// Whether the eclipse is total, annular or hybrid.
inline bool isCentralEclipse(const EclipseRecord& e) {
  const int code = static_cast<int>(e.type);
  return code == kTypeCentralTotal || code == kTypeCentralAnnular || code == kTypeAnnularTotal;
}

// The record's date as the reports name it: YYYYY-MM-DD (astronomical year, five digits).
inline std::string dateOf(const EclipseRecord& r) {
  char text[32];
  std::snprintf(text, sizeof text, "%05d-%02d-%02d", static_cast<int>(r.year),
                static_cast<int>(r.month), static_cast<int>(r.day));
  return text;
}

}  // namespace saku
