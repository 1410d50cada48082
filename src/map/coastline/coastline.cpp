#include "map/coastline/coastline.h"

namespace saku {
namespace {

constexpr int kAllPolylines = -1;
constexpr int kModeRestart = 0;
constexpr int kModeNext = 1;
constexpr int kModeReset = 2;

// One double of polyline `index`: the cursor moves on, or back to the start after 999.0 so
// the next read begins the polyline again.
double readOne(CoastlineReader& reader, const CoastlineSet& set, int index) {
  std::int16_t& cursor = reader.cursor[index];
  const double v = set.polyline[index][cursor];
  if (v == kCoastlinePolylineEnd)
    cursor = 0;
  else
    ++cursor;
  return v;
}

}  // namespace

double coastlineRead(CoastlineReader& reader, const CoastlineSet& set, int index, int mode) {
  if (index < kAllPolylines || index >= kCoastlinePolylines) return kCoastlineBadIndex;
  if (mode != kModeRestart && mode != kModeNext && mode != kModeReset) return kCoastlineBadMode;

  if (index == kAllPolylines) {
    if (mode == kModeRestart) return kCoastlineBadIndex;
    if (mode == kModeReset) {
      for (std::int16_t& c : reader.cursor) c = 0;
      reader.current = 0;
      return kCoastlineResetDone;
    }
    for (;;) {
      const double v = readOne(reader, set, reader.current);
      if (v != kCoastlinePolylineEnd) return v;
      if (++reader.current == kCoastlinePolylines) {
        reader.current = 0;
        return kCoastlineWrapped;
      }
    }
  }

  if (mode == kModeReset) {
    reader.cursor[index] = 0;
    return kCoastlineResetDone;
  }
  if (mode == kModeRestart) reader.cursor[index] = 0;
  return readOne(reader, set, index);
}

CoastlineReader& coastlineReader() {
  static CoastlineReader reader;
  return reader;
}

double coastlineRead(int index, int mode) {
  return coastlineRead(coastlineReader(), kCoastlineSet, index, mode);
}

std::span<const double> coastlinePolyline(const CoastlineSet& set, int index) {
  if (index < 0 || index >= kCoastlinePolylines) return {};
  return {set.polyline[index], static_cast<std::size_t>(set.length[index])};
}

}  // namespace saku
