// The time of day by the real clock, for the presenters that run in real time: seconds
// since the local midnight before the clock was made. It goes on counting past the next
// midnight, so that a pause started before it still ends.
#pragma once

#include <ctime>

namespace saku {

class DayClock {
 public:
  DayClock() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    local.tm_hour = local.tm_min = local.tm_sec = 0;
    local.tm_isdst = -1;
    startOfDay_ = static_cast<long>(std::mktime(&local));
  }
  long seconds() const { return static_cast<long>(std::time(nullptr)) - startOfDay_; }

 private:
  long startOfDay_ = 0;  // time_t of the local midnight before the clock was made
};

}  // namespace saku
