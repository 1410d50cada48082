#include "catalogue/delta_t_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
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

// A row in the form the catalogue builder writes at p (the start of a line): two numbers
// that plainDecimalFromChars reads, one blank between them, and the line end. True with the
// numbers and `next` the start of the following line; false for any other line (nothing
// set), which the reading by lines then looks at.
[[gnu::always_inline]] inline bool quickRow(const char* p, const char* end, double& year,
                                            double& seconds, const char*& next) {
  const char* q = plainDecimalFromChars(p, end, year);
  if (q == nullptr || *q != ' ') return false;
  q = plainDecimalFromChars(q + 1, end, seconds);
  if (q == nullptr) return false;
  if (*q == '\n') {
    next = q + 1;
  } else if (*q == '\r') {
    next = q + 1 + (q[1] == '\n');  // q[1] is at most the NUL after the text
  } else {
    return false;
  }
  return true;
}

// What a line read by readLine holds.
enum class Line { kRow, kNothing, kNotTwoNumbers, kMoreNumbers };

// The line at p read number by number, for any line quickRow does not take (out of the loop,
// which then keeps its registers for the usual rows). Returns what it holds, with a row's
// numbers; `next` is the start of the following line and `ended` whether the line stands
// before a line end.
[[gnu::noinline]] Line readLine(const char* p, const char* end, double& year, double& seconds,
                                const char*& next, bool& ended) {
  std::string_view rest(p, static_cast<std::size_t>(end - p));
  const std::string_view line = takeTextLine(rest);
  next = rest.empty() ? end : rest.data();
  ended = line.data() + line.size() != end;
  const char* q = line.data();
  const char* const lineEnd = q + line.size();
  while (q < lineEnd && (*q == ' ' || *q == '\t')) ++q;
  if (q == lineEnd || *q == '#') return Line::kNothing;
  if (!takeNumber(q, lineEnd, year) || !takeNumber(q, lineEnd, seconds))
    return Line::kNotTwoNumbers;
  while (q < lineEnd && (*q == ' ' || *q == '\t')) ++q;
  return q == lineEnd ? Line::kRow : Line::kMoreNumbers;
}

// False, the table emptied and "NAME damaged at line N: WHAT" the message.
[[gnu::noinline]] bool failAtLine(DeltaTTable& table, std::string& message,
                                  const std::string& name, long lineNumber, const char* what) {
  return fail(table, message,
              name + " damaged at line " + std::to_string(lineNumber) + ": " + what);
}

// The rows from p on as long as quickRow takes them and they hold what a table may (a year
// after the one before, a Delta T within its bounds), into years and seconds from index rows
// on while there is room (below `room`). Returns where it stopped: the start of the first line
// it did not take, which the reading by lines then looks at; rows and lineNumber count on
// (lineNumber: the number of the last line taken).
[[gnu::noinline]] const char* quickRows(const char* p, const char* end, double* years,
                                        double* seconds, std::size_t& rows, std::size_t room,
                                        long& lineNumber) {
  std::size_t n = rows;
  double previous = n > 0 ? years[n - 1] : -std::numeric_limits<double>::infinity();
  while (n < room) {
    double year, deltaT;
    const char* next;
    if (!quickRow(p, end, year, deltaT, next) || !(year > previous) ||
        !(deltaT >= kLeastTableDeltaT && deltaT <= kGreatestTableDeltaT))
      break;
    years[n] = year;
    seconds[n] = deltaT;
    ++n;
    previous = year;
    p = next;
  }
  lineNumber += static_cast<long>(n - rows);
  rows = n;
  return p;
}

// The table from text [data, data + size), which is followed by kPlainDecimalReadAhead NULs at
// least.
bool parseTableText(const char* data, std::size_t size, const std::string& name,
                    DeltaTTable& table, std::string& message) {
  table.years.clear();  // their room, if any, is kept
  table.seconds.clear();
  message.clear();
  const char* p = data;
  const char* const end = data + size;
  if (p == end) return fail(table, message, name + ": empty file");
  {
    std::string_view rest(p, size);
    if (takeTextLine(rest).rfind(kMagic, 0) != 0)
      return fail(table, message, name + ": not a Delta T table (its first line must begin \"" +
                                      kMagic + "\")");
    p = rest.empty() ? end : rest.data();
  }
  // The rows straight into the table's arrays, which are cut to the rows at the end. Rows are
  // some 17 characters long: room for all at once, as a rule.
  std::size_t rows = 0, room = size / 16 + 2;
  table.years.resize(room);
  table.seconds.resize(room);
  long lineNumber = 1;
  bool lastRowEnded = true;  // the last row read stood before a line end
  while (p < end) {
    const std::size_t before = rows;
    p = quickRows(p, end, table.years.data(), table.seconds.data(), rows, room, lineNumber);
    if (rows > before) lastRowEnded = true;
    if (p >= end) break;
    // A line of any other kind (or a row for which there is no room yet), read number by
    // number.
    ++lineNumber;
    double year, deltaT;
    bool ended;
    const char* next;
    switch (readLine(p, end, year, deltaT, next, ended)) {
      case Line::kRow:
        break;
      case Line::kNothing:
        p = next;
        continue;
      case Line::kNotTwoNumbers:
        return failAtLine(table, message, name, lineNumber,
                          "a row is a year and a Delta T in seconds");
      case Line::kMoreNumbers:
        return failAtLine(table, message, name, lineNumber, "more than two numbers in a row");
    }
    if (rows > 0 && !(year > table.years[rows - 1]))
      return failAtLine(table, message, name, lineNumber, "the years must increase");
    if (!(deltaT >= kLeastTableDeltaT && deltaT <= kGreatestTableDeltaT))
      return failAtLine(table, message, name, lineNumber,
                        "a Delta T the Earth's rotation never gives (below -3600 or above "
                        "172800 seconds)");
    if (rows == room) {
      room *= 2;
      table.years.resize(room);
      table.seconds.resize(room);
    }
    table.years[rows] = year;
    table.seconds[rows] = deltaT;
    ++rows;
    lastRowEnded = ended;
    p = next;
  }
  table.years.resize(rows);
  table.seconds.resize(rows);
  // Rows are written whole, each with its line end: a last row without one may be cut inside
  // its number ("69.1" read as "6").
  if (!lastRowEnded)
    return failAtLine(table, message, name, lineNumber,
                      "its last row has no line end (the file is cut short)");
  if (table.years.size() < 2 || table.years.front() > kFirstTableYear ||
      table.years.back() < kLastTableYear)
    return fail(table, message, name + " damaged: its rows do not reach from the year " +
                                    std::to_string(static_cast<int>(kFirstTableYear)) + " to " +
                                    std::to_string(static_cast<int>(kLastTableYear)));
  return true;
}

}  // namespace

bool parseDeltaTTable(std::istream& in, const std::string& name, DeltaTTable& table,
                      std::string& message) {
  // The whole text at once (from the stream's buffer, a block at a time), NULs after it.
  std::string text;
  if (std::streambuf* buffer = in.good() ? in.rdbuf() : nullptr) {
    char block[16384];
    for (std::streamsize n; (n = buffer->sgetn(block, sizeof block)) > 0;)
      text.append(block, static_cast<std::size_t>(n));
  }
  const std::size_t size = text.size();
  text.append(kPlainDecimalReadAhead, '\0');
  return parseTableText(text.data(), size, name, table, message);
}

bool readDeltaTTable(const std::string& path, DeltaTTable& table, std::string& message,
                     DataFileSource* source) {
  bringInDataFile(source, path);  // the web page fetches it now
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> opened(std::fopen(path.c_str(), "rb"),
                                                               &std::fclose);
  std::FILE* const file = opened.get();
  if (file == nullptr) {
    table = DeltaTTable{};
    message = path + ": missing or unreadable";
    return false;
  }
  // The whole file into one buffer of its size (and the NULs after it), read straight into
  // it; a file whose size cannot be told (a pipe) or that grows is read on in blocks. A read
  // error ends the text where it stands.
  // (A folder's "size" may be anything: sizes past any table's are not believed.)
  constexpr long kLargestSizeHint = 64L << 20;
  long sizeHint = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) sizeHint = std::ftell(file);
  if (std::fseek(file, 0, SEEK_SET) != 0 || sizeHint > kLargestSizeHint) sizeHint = -1;
  // Not a std::string: its resize would write every byte before the read does.
  std::size_t size = 0;
  std::size_t room = sizeHint > 0 ? static_cast<std::size_t>(sizeHint) + 1 : 16384;
  // The table's room before the text's: the text, made last, is given back at the heap's top
  // when it has been read, so that what is made next (an element file's text) reuses its
  // pages rather than new ones.
  table.years.clear();
  table.seconds.clear();
  table.years.reserve(room / 16 + 2);
  table.seconds.reserve(room / 16 + 2);
  std::unique_ptr<char[]> text(new char[room + kPlainDecimalReadAhead]);
  for (;;) {
    const std::size_t got = std::fread(text.get() + size, 1, room, file);
    size += got;
    if (got < room) break;
    // Full: room for as much again.
    std::unique_ptr<char[]> larger(new char[2 * size + kPlainDecimalReadAhead]);
    std::memcpy(larger.get(), text.get(), size);
    text = std::move(larger);
    room = size;
  }
  std::memset(text.get() + size, 0, kPlainDecimalReadAhead);
  return parseTableText(text.get(), size, path, table, message);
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
