#include "screen/time_format.h"

#include <cmath>

namespace saku {
namespace {

// One wrap each way and no more: the callers never pass times more than a day out, and a
// value two days out shows as hour 24 rather than being silently folded.
double wrapHour(double h) {
  if (h > 23.9) h -= 24.0;
  if (h < 0.0) h += 24.0;
  return h;
}

}  // namespace

void hoursToHMS(double x, double& h, double& m, double& s) {
  h = std::floor(x);
  const double minutes = (x - h) * 60.0;
  m = std::floor(minutes);
  s = (minutes - m) * 60.0;
  h = wrapHour(h);
}

void hoursToHM(double x, double& h, double& m) {
  h = std::floor(x);
  m = (x - h) * 60.0;
  h = wrapHour(h);
}

void degreesToDM(double x, double& d, double& m) {
  const double a = std::fabs(x);
  d = std::floor(a);
  m = (a - d) * 60.0;
  if (x < 0.0) {
    d = -d;
    m = -m;
  }
}

}  // namespace saku
