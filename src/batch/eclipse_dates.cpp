#include "batch/eclipse_dates.h"

#include <cmath>
#include <cstdio>

#include "batch/command_line.h"
#include "batch/session.h"
#include "catalogue/calendar.h"

namespace saku::batch {
namespace {

// The day count of the catalogue's calendar (Julian before 1582 October 15): the Julian Day
// at noon of the date.
double noonOf(const CivilDate& d) { return jdFromCalendar(d.year, d.month, d.day + 0.5); }

CivilDate dateAtNoon(double jd) {
  const CalendarDate c = calendarFromJd(jd);
  return CivilDate{c.year, c.month, c.day};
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

std::string formatDate(const CivilDate& date) {
  // Four digits of the year at least, a sign before a negative one; two of month and day.
  std::string text = date.year < 0 ? "-" : "";
  const std::string year = std::to_string(std::abs(date.year));
  if (year.size() < 4) text.append(4 - year.size(), '0');
  text += year;
  auto two = [&](int v) {
    text += '-';
    text += static_cast<char>('0' + v / 10 % 10);
    text += static_cast<char>('0' + v % 10);
  };
  two(date.month);
  if (date.day != 0) two(date.day);
  return text;
}

CivilDate shiftDays(CivilDate d, int days) { return dateAtNoon(noonOf(d) + days); }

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
  std::string text = formatDate(d) + "T00:00:00.0Z";
  char* p = text.data() + text.size() - 11;  // the hours
  auto two = [&](long long v) {
    p[0] = static_cast<char>('0' + v / 10);
    p[1] = static_cast<char>('0' + v % 10);
    p += 3;
  };
  two(rest / 36000);
  two(rest / 600 % 60);
  two(rest / 10 % 60);
  p[-1] = '.';
  p[0] = static_cast<char>('0' + rest % 10);
  return text;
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
  if (d.year < kFirstYear || d.year > kLastYear)
    throw bad("the catalogue spans the years " + std::to_string(kFirstYear) + " to " +
              std::to_string(kLastYear));
  // A day that the calendar does not have (the 31st of a short month, February 29 of a common
  // year, October 5-14 of 1582) comes back from the day count as another date.
  if (dash2 != std::string::npos && (day < 1 || shiftDays(d, 0) != d))
    throw bad("there is no such day in the calendar");
  return d;
}

void findEclipse(Session& session, const CivilDate& date) {
  session.settings.selectionMethod = 0;
  if (date.day == 0) {
    requireElementFiles(session, date.year, date.year);
    if (search(session, date.year, date.month, false) != SearchResult::kFound)
      throw badInput("no eclipse at or after " + formatDate(date) + " in the catalogue");
    setDeltaT(session);
    return;
  }
  // A year earlier there is always an eclipse before the date (but at the catalogue's start).
  const int startYear = date.year - 1 < kFirstYear ? kFirstYear : date.year - 1;
  requireElementFiles(session, startYear, date.year);
  SearchResult r = search(session, startYear, date.month, false);
  bool haveBefore = false;
  CivilDate before;
  // The eclipse's DATE is its UT date under the session's Delta T.
  auto day = [&] {
    setDeltaT(session);
    return eclipseDay(session.work.record);
  };
  CivilDate found;
  while (r == SearchResult::kFound && (found = day()) < date) {
    before = found;
    haveBefore = true;
    r = search(session, 0, 0, true);
  }
  if (r == SearchResult::kFound && found == date) return;
  const bool haveAfter = r == SearchResult::kFound;
  std::string message = "no eclipse on " + formatDate(date);
  if (haveBefore && haveAfter)
    message += "; the one before is " + formatDate(before) + " and the one after is " +
               formatDate(found);
  else if (haveBefore)
    message += "; the one before is " + formatDate(before) + ", the last of the catalogue";
  else if (haveAfter)
    message += "; the one after is " + formatDate(found) + ", the first of the catalogue";
  else
    message += " in the catalogue";
  throw badInput(message);
}

}  // namespace saku::batch
