// The eclipses of the catalogue bundled in data/, for tests that take one by its month.
#pragma once

#include <string>

#include "catalogue/element_file.h"

namespace saku {

// The first eclipse of the bundled catalogue in that month (astronomical year); false where
// there is none, or no catalogue in data/.
inline bool firstBundledEclipse(int year, int month, EclipseRecord& record) {
  ElementReader reader;
  reader.directory = std::string(SAKU_SOURCE_DIR) + "/data";
  const bool found = findFirstEclipse(reader, record, year, month) == 1;
  closeElementFile(reader);
  return found;
}

}  // namespace saku
