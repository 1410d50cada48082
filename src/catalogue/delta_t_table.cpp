#include "catalogue/delta_t_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <string_view>

#include "catalogue/decimal_text.h"
#include "common/data_files.h"
#include "common/text_lines.h"

namespace saku {
namespace {

const char* const kMagic = "# saku Delta T table";

// One number from the front of text (blanks skipped); false when there is none.
bool takeNumber(const char*& p, const char* end, double& value) {
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  const auto r = decimalFromChars(p, end, value);
  if (r.ec != std::errc{} || !std::isfinite(value)) return false;
  p = r.ptr;
  return true;
}

bool fail(DeltaTTable& table, std::string& message, const std::string& text) {
  table = DeltaTTable{};
  message = text;
  return false;
}

}  // namespace

bool parseDeltaTTable(std::istream& in, const std::string& name, DeltaTTable& table,
                      std::string& message) {
  table = DeltaTTable{};
  message.clear();
  // The whole text at once (from the stream's buffer, a block at a time), then its lines as
  // views into it.
  std::string text;
  if (std::streambuf* buffer = in.good() ? in.rdbuf() : nullptr) {
    char block[16384];
    for (std::streamsize n; (n = buffer->sgetn(block, sizeof block)) > 0;)
      text.append(block, static_cast<std::size_t>(n));
  }
  std::string_view rest = text;
  long lineNumber = 0;
  bool lastRowEnded = true;  // the last row read stood before a line end
  while (!rest.empty()) {
    const std::string_view line = takeTextLine(rest);
    const bool ended = line.data() + line.size() != text.data() + text.size();
    ++lineNumber;
    if (lineNumber == 1) {
      if (line.rfind(kMagic, 0) != 0)
        return fail(table, message, name + ": not a Delta T table (its first line must begin \"" +
                                        kMagic + "\")");
      continue;
    }
    const char* p = line.data();
    const char* end = p + line.size();
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    if (p == end || *p == '#') continue;
    double year = 0, seconds = 0;
    if (!takeNumber(p, end, year) || !takeNumber(p, end, seconds))
      return fail(table, message, name + " damaged at line " + std::to_string(lineNumber) +
                                      ": a row is a year and a Delta T in seconds");
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    if (p != end)
      return fail(table, message, name + " damaged at line " + std::to_string(lineNumber) +
                                      ": more than two numbers in a row");
    if (!table.years.empty() && !(year > table.years.back()))
      return fail(table, message, name + " damaged at line " + std::to_string(lineNumber) +
                                      ": the years must increase");
    if (!(seconds >= kLeastTableDeltaT && seconds <= kGreatestTableDeltaT))
      return fail(table, message, name + " damaged at line " + std::to_string(lineNumber) +
                                      ": a Delta T the Earth's rotation never gives (below "
                                      "-3600 or above 172800 seconds)");
    table.years.push_back(year);
    table.seconds.push_back(seconds);
    lastRowEnded = ended;
  }
  if (lineNumber == 0) return fail(table, message, name + ": empty file");
  // Rows are written whole, each with its line end: a last row without one may be cut inside
  // its number ("69.1" read as "6").
  if (!lastRowEnded)
    return fail(table, message, name + " damaged at line " + std::to_string(lineNumber) +
                                    ": its last row has no line end (the file is cut short)");
  if (table.years.size() < 2 || table.years.front() > kFirstTableYear ||
      table.years.back() < kLastTableYear)
    return fail(table, message, name + " damaged: its rows do not reach from the year " +
                                    std::to_string(static_cast<int>(kFirstTableYear)) + " to " +
                                    std::to_string(static_cast<int>(kLastTableYear)));
  return true;
}

bool readDeltaTTable(const std::string& path, DeltaTTable& table, std::string& message,
                     DataFileSource* source) {
  bringInDataFile(source, path);  // the web page fetches it now
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    table = DeltaTTable{};
    message = path + ": missing or unreadable";
    return false;
  }
  return parseDeltaTTable(in, path, table, message);
}

double tableDeltaT(const DeltaTTable& table, double yearUT, std::size_t& hint) {
  const std::vector<double>& y = table.years;
  const std::vector<double>& s = table.seconds;
  if (y.size() < 2 || std::isnan(yearUT)) return std::nan("");
  // The interval [y[i], y[i+1]] holding yearUT; the end intervals beyond the table: the hint
  // when it is that interval, else the one found.
  const std::size_t last = y.size() - 2;
  std::size_t i = hint;
  if (!(i <= last && (i == 0 || y[i] <= yearUT) && (i == last || yearUT < y[i + 1]))) {
    const auto above = std::upper_bound(y.begin() + 1, y.end() - 1, yearUT);
    i = static_cast<size_t>(above - y.begin()) - 1;
  }
  hint = i;
  // Weighted, so that a row's value comes back exactly and the result stays between the
  // two rows whatever their size.
  const double f = (yearUT - y[i]) / (y[i + 1] - y[i]);
  return s[i] * (1.0 - f) + s[i + 1] * f;
}

double tableDeltaT(const DeltaTTable& table, double yearUT) {
  std::size_t hint = table.years.size();  // none
  return tableDeltaT(table, yearUT, hint);
}

}  // namespace saku
