#include "local/local_report.h"

namespace saku {

void showLocalCircumstances(LocalReportContext& ctx, double t0, double deltaT) {
  (void)ctx;
  (void)t0;
  (void)deltaT;
}

}  // namespace saku
