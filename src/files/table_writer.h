// Rows of values written as an aligned table for a person, as CSV or as JSON.
#pragma once

#include <string>
#include <vector>

namespace saku {

// One value of a row. CSV and JSON carry numbers at full precision (the shortest text that
// reads back as the same double); the table shows them with a fixed number of decimals.
struct Cell {
  enum class Kind { kNull, kNumber, kInteger, kText };
  Kind kind = Kind::kNull;
  double number = 0;  // kNumber, kInteger
  int decimals = 0;   // kNumber: what the table shows
  std::string text;   // kText
  // The text in CSV and JSON, and in the table; both are made only when written.
  std::string exact() const;
  std::string shown() const;
};

// A number; not finite gives null. decimals: what the table shows.
Cell numberCell(double value, int decimals);
// A whole number (type codes, Saros numbers).
Cell integerCell(long value);
Cell textCell(const std::string& text);
// No value: empty in CSV, null in JSON, "-" in the table.
Cell nullCell();

struct Table {
  std::vector<std::string> columns;  // CSV header and JSON keys, in order
  std::vector<std::vector<Cell>> rows;
};

// format: "table", "csv" or "json".
//   table  the column names, a rule, and the rows; numbers right-aligned, texts left-aligned
//   csv    a header line and one line per row (RFC 4180 quoting), LF line ends
//   json   an array of objects, one row per line
std::string formatTable(const Table& table, const std::string& format);

// The shortest decimal text that reads back as the same double.
std::string exactNumber(double value);

// The same text made with snprintf and strtod alone, for a C++ library without to_chars for
// doubles (the web page's); exactNumber uses it there.
std::string exactNumberByPrintf(double value);

}  // namespace saku
