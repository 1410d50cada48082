#include "catalogue/eclipse_delta_t.h"

#include <cmath>
#include <memory>

#include "catalogue/calendar.h"
#include "catalogue/delta_t.h"
#include "catalogue/delta_t_table.h"

namespace saku {

const char* const kDeltaTTableName = "deltat.tab";

namespace {

std::string tablePath(const RunSettings& settings) {
  const std::string& dir = settings.dataDirectory;
  if (dir.empty()) return kDeltaTTableName;
  return dir + (dir.back() == '/' ? "" : "/") + kDeltaTTableName;
}

double yearOfJulianDay(double jd) { return 2000.0 + (jd - 2451545.0) / 365.25; }

double classicDeltaT(const EclipseRecord& record) {
  return deltaTSeconds((record.julianDay - 2451545.0) / 36525.0);
}

}  // namespace

bool prepareDeltaT(RunSettings& settings, std::string& message) {
  message.clear();
  if (settings.deltaTModel != DeltaTModel::kModern) return true;
  if (settings.modernDeltaT != nullptr && settings.modernDeltaT->error.empty()) return true;
  auto modern = std::make_shared<ModernDeltaT>();
  if (!readDeltaTTable(tablePath(settings), modern->table, message, settings.dataFiles))
    modern->error = message;
  settings.modernDeltaT = std::move(modern);
  return message.empty();
}

double eclipseDeltaT(const EclipseRecord& record, const RunSettings& settings) {
  if (settings.deltaTModel != DeltaTModel::kModern) return classicDeltaT(record);
  const ModernDeltaT* modern = settings.modernDeltaT.get();
  if (modern == nullptr)
    throw DeltaTTableError(tablePath(settings) + ": not read (prepareDeltaT was not called)");
  if (!modern->error.empty()) throw DeltaTTableError(modern->error);
  const DeltaTTable* table = &modern->table;
  // The table is in UT: start at the TD instant and move back by Delta T twice (the second
  // step changes Delta T by well under a millisecond).
  const double yearTD = yearOfJulianDay(record.julianDay);
  std::size_t interval = table->years.size();  // the steps back stay in it, nearly always
  double seconds = tableDeltaT(*table, yearTD, interval);
  for (int step = 0; step < 2; ++step)
    seconds = tableDeltaT(*table, yearTD - seconds / (86400.0 * 365.25), interval);
  return seconds;
}

EclipseDate eclipseDateUT(const EclipseRecord& record) {
  const EclipseDate fileDate{record.year, record.month, record.day};
  const double jd = record.julianDay;
  const double days = std::floor(jd - record.deltaT / 86400.0 + 0.5) -
                      std::floor(jd - classicDeltaT(record) / 86400.0 + 0.5);
  // A damaged record (a date or a Delta T far outside any calendar) keeps its date.
  auto sane = [](double v) { return std::isfinite(v) && std::fabs(v) < 1e6; };
  if (!sane(days) || days == 0.0 || !sane(record.year) || !sane(record.month) ||
      !sane(record.day))
    return fileDate;
  const double noon = jdFromCalendar(static_cast<int>(record.year), static_cast<int>(record.month),
                                     static_cast<int>(record.day) + 0.5);
  const CalendarDate moved = calendarFromJd(noon + days);
  return EclipseDate{static_cast<double>(moved.year), static_cast<double>(moved.month),
                     static_cast<double>(moved.day)};
}

double utHoursAtT0(const EclipseRecord& record) {
  const double fromT0 = record.t0 - record.deltaT / 3600.0;
  // t0 is an hour of the day only, the whole hour of dynamical time nearest greatest eclipse;
  // the Julian Day of greatest eclipse tells which day that hour falls on from the shown
  // date's midnight.
  const EclipseDate date = eclipseDateUT(record);
  if (!std::isfinite(date.year) || std::fabs(date.year) >= 1e6) return fromT0;
  const double midnight = jdFromCalendar(static_cast<int>(date.year), static_cast<int>(date.month),
                                         static_cast<int>(date.day));
  const double greatestFromMidnight = (record.julianDay - record.deltaT / 86400.0 - midnight) * 24.0;
  const double days = std::round((greatestFromMidnight - fromT0) / 24.0);
  return std::isfinite(days) ? fromT0 + 24.0 * days : fromT0;
}

}  // namespace saku
