#include "central/central_report.h"

namespace saku {

void writeCentralTable(CentralTableContext& ctx, double deltaT) {
  (void)ctx;
  (void)deltaT;
}

}  // namespace saku
