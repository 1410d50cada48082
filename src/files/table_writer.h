// Rows of values written as an aligned table for a person, as CSV or as JSON.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace saku {

// One value of a row. CSV and JSON carry numbers at full precision (the shortest text that
// reads back as the same double); the table shows them with a fixed number of decimals.
struct Cell {
  enum class Kind { kNull, kNumber, kInteger, kText, kBoolean };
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
// true or false (unquoted in JSON).
Cell booleanCell(bool value);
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

// The pieces of the CSV and JSON texts, for writers that stream their rows: one CSV line
// (with its LF) of column names or of cells, a JSON string (quoted and escaped), and one row
// as a JSON object.
std::string csvLine(const std::vector<std::string>& columns);
std::string csvLine(const std::vector<Cell>& row);
std::string jsonString(const std::string& text);
std::string jsonObject(const std::vector<std::string>& columns, const std::vector<Cell>& row);

// Rows written into the text of one format as they are made, so that the rows of one table
// can be made apart (on several threads, in any order) and joined in the order chosen:
// formatTable is appendRow for every row and joinRows for all of them.
struct RowTexts {
  explicit RowTexts(std::string format) : format(std::move(format)) {}
  std::string format;  // "table", "csv" or "json"
  // csv: each row's line; json: each row's object; table: each cell's shown text, one after
  // another.
  std::string text;
  struct Piece {
    std::size_t end;   // where its text ends in `text`
    uint32_t columns;  // table: the columns it takes on a terminal
    bool isText;       // table: a text cell (its column is then left-aligned)
  };
  std::vector<Piece> pieces;    // table: one a cell; csv and json: one a row
  std::size_t rowCount() const;
  std::size_t columnCount = 0;  // cells in a row
};

// Appends one row (a cell for each of `columns`) to the texts.
void appendRow(RowTexts& texts, const std::vector<std::string>& columns, const std::vector<Cell>& row);

// One row of a RowTexts.
struct RowPick {
  const RowTexts* texts;
  std::size_t row;
};

// The whole text of the format, as formatTable gives it, of the rows picked (all of one
// format and of the columns given), in the order given.
std::string joinRows(const std::vector<std::string>& columns, const std::string& format,
                     const std::vector<RowPick>& rows);

// The shortest decimal text that reads back as the same double.
std::string exactNumber(double value);

// The same text made with snprintf and strtod alone, for a C++ library without to_chars for
// doubles (the web page's); exactNumber uses it there.
std::string exactNumberByPrintf(double value);

}  // namespace saku
