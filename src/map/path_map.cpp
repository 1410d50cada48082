#include "map/path_map.h"

namespace saku {

void showPathMap(PathMapContext& ctx, int16_t exportRun) {
  (void)ctx;
  (void)exportRun;
}

}  // namespace saku
