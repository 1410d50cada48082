#include "batch/eclipse_dates.h"

#include <cmath>
#include <cstdio>

#include "batch/command_line.h"
#include "batch/session.h"

namespace saku::batch {
namespace {

bool julianLeap(int year) { return ((year % 4) + 4) % 4 == 0; }

// The catalogue's calendar: Julian up to 1582 October 4, Gregorian from October 15.
int daysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month != 2) return days[month - 1];
  const bool leap = year > 1582 ? (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0))
                                : julianLeap(year);
  return leap ? 29 : 28;
}

bool inCalendarGap(const CivilDate& d) {
  return d.year == 1582 && d.month == 10 && d.day > 4 && d.day < 15;
}

// Reads digits [from, to) of word as a number; false when there are none or another char.
bool digits(const std::string& word, std::size_t from, std::size_t to, int& value) {
  if (from >= to || to > word.size()) return false;
  value = 0;
  for (std::size_t i = from; i < to; ++i) {
    if (word[i] < '0' || word[i] > '9') return false;
    value = value * 10 + (word[i] - '0');
  }
  return true;
}

}  // namespace

CivilDate dateOf(const EclipseRecord& record) {
  return CivilDate{static_cast<int>(record.year), static_cast<int>(record.month),
                   static_cast<int>(record.day)};
}

std::string formatDate(const CivilDate& date) {
  char buf[32];
  if (date.day == 0)
    std::snprintf(buf, sizeof buf, "%s%04d-%02d", date.year < 0 ? "-" : "", std::abs(date.year),
                  date.month);
  else
    std::snprintf(buf, sizeof buf, "%s%04d-%02d-%02d", date.year < 0 ? "-" : "",
                  std::abs(date.year), date.month, date.day);
  return buf;
}

CivilDate shiftDays(CivilDate d, int days) {
  for (; days > 0; --days) {
    if (d.year == 1582 && d.month == 10 && d.day == 4) {
      d.day = 15;
    } else if (++d.day > daysInMonth(d.year, d.month)) {
      d.day = 1;
      if (++d.month > 12) {
        d.month = 1;
        ++d.year;
      }
    }
  }
  for (; days < 0; ++days) {
    if (d.year == 1582 && d.month == 10 && d.day == 15) {
      d.day = 4;
    } else if (--d.day < 1) {
      if (--d.month < 1) {
        d.month = 12;
        --d.year;
      }
      d.day = daysInMonth(d.year, d.month);
    }
  }
  return d;
}

std::string formatInstant(const CivilDate& date, double utHours) {
  if (!std::isfinite(utHours) || std::fabs(utHours) > 1e6) return "";
  constexpr long long kTenthsPerDay = 864000;
  const long long tenths = std::llround(utHours * 36000.0);
  long long days = tenths / kTenthsPerDay;
  long long rest = tenths % kTenthsPerDay;
  if (rest < 0) {
    rest += kTenthsPerDay;
    --days;
  }
  const CivilDate d = shiftDays(date, static_cast<int>(days));
  char buf[48];
  std::snprintf(buf, sizeof buf, "%sT%02lld:%02lld:%02lld.%lldZ", formatDate(d).c_str(),
                rest / 36000, rest / 600 % 60, rest / 10 % 60, rest % 10);
  return buf;
}

CivilDate parseDateArgument(const std::string& word) {
  const auto bad = [&](const std::string& why) {
    return badInput("\"" + word + "\" is not a DATE (" + why + ")");
  };
  const std::size_t start = !word.empty() && word[0] == '-' ? 1 : 0;
  const std::size_t dash1 = word.find('-', start);
  CivilDate d;
  int month = 0, day = 0;
  if (dash1 == std::string::npos || dash1 - start > 5 || !digits(word, start, dash1, d.year))
    throw bad("YYYY-MM-DD or YYYY-MM");
  const std::size_t dash2 = word.find('-', dash1 + 1);
  const std::size_t monthEnd = dash2 == std::string::npos ? word.size() : dash2;
  if (monthEnd - dash1 != 3 || !digits(word, dash1 + 1, monthEnd, month))
    throw bad("YYYY-MM-DD or YYYY-MM");
  if (dash2 != std::string::npos && (word.size() - dash2 != 3 || !digits(word, dash2 + 1, word.size(), day)))
    throw bad("YYYY-MM-DD or YYYY-MM");
  if (start == 1) d.year = -d.year;
  if (month < 1 || month > 12) throw bad("no month " + std::to_string(month));
  d.month = month;
  d.day = day;
  if (dash2 != std::string::npos && (day < 1 || day > daysInMonth(d.year, d.month)))
    throw bad("no day " + std::to_string(day) + " in that month");
  if (inCalendarGap(d)) throw bad("October 1582 goes from the 4th to the 15th");
  if (d.year < kFirstYear || d.year > kLastYear)
    throw bad("the catalogue spans the years " + std::to_string(kFirstYear) + " to " +
              std::to_string(kLastYear));
  return d;
}

void findEclipse(Session& session, const CivilDate& date) {
  session.settings.selectionMethod = 0;
  if (date.day == 0) {
    requireElementFiles(session, date.year, date.year);
    if (search(session, date.year, date.month, false) != SearchResult::kFound)
      throw badInput("no eclipse at or after " + formatDate(date) + " in the catalogue");
    setDeltaT(session.record);
    return;
  }
  // A year earlier there is always an eclipse before the date (but at the catalogue's start).
  const int startYear = date.year - 1 < kFirstYear ? kFirstYear : date.year - 1;
  requireElementFiles(session, startYear, date.year);
  SearchResult r = search(session, startYear, date.month, false);
  bool haveBefore = false;
  CivilDate before;
  while (r == SearchResult::kFound && dateOf(session.record) < date) {
    before = dateOf(session.record);
    haveBefore = true;
    r = search(session, 0, 0, true);
  }
  if (r == SearchResult::kFound && dateOf(session.record) == date) {
    setDeltaT(session.record);
    return;
  }
  std::string message = "no eclipse on " + formatDate(date) + ";";
  if (haveBefore) message += " the one before is " + formatDate(before);
  if (haveBefore && r == SearchResult::kFound) message += " and";
  if (r == SearchResult::kFound) message += " the one after is " + formatDate(dateOf(session.record));
  if (!haveBefore) message += " it is the first of the catalogue";
  if (r != SearchResult::kFound) message += ", the last of the catalogue";
  throw badInput(message);
}

}  // namespace saku::batch
