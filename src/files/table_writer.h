// Rows of values written as an aligned table for a person, as CSV or as JSON: the output of
// the batch subcommands. The cells carry no units of their own; the column names say them.
// Nothing here fails: a format other than "csv" or "json" is the aligned table.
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
  // Returned:  exact()  the text in CSV and JSON: a number as exactNumber gives it, an
  //                     integer in decimal, "true"/"false", the text itself, "" for null;
  //            shown()  the text in the table: a number with `decimals` fixed decimals (never
  //                     "-0.00"), "-" for null, else as exact().
  // Notes:     both are made only when written.
  std::string exact() const;
  std::string shown() const;
};

// Given:     value  in the unit of its column; decimals  what the table shows (0 or more).
// Returned:  a number cell; a value that is not finite gives a null cell (JSON has no NaN).
Cell numberCell(double value, int decimals);
// A whole number (type codes, Saros numbers).
Cell integerCell(long value);
// A text, UTF-8: quoted in JSON (", \ and control characters escaped), quoted in CSV only
// where it holds a comma, a quote or a line end; left-aligned in the table.
Cell textCell(const std::string& text);
// true or false (unquoted in JSON).
Cell booleanCell(bool value);
// No value: empty in CSV, null in JSON, "-" in the table.
Cell nullCell();

struct Table {
  std::vector<std::string> columns;  // CSV header and JSON keys, in order
  std::vector<std::vector<Cell>> rows;
};

// Given:     table   columns, and rows of exactly one cell per column;
//            format  "table", "csv" or "json" (any other word: "table").
// Returned:  the whole text, LF line ends:
//   table  the column names, a rule of dashes, and the rows; two blanks between columns, no
//          blank at the end of a line; a column is as wide as its widest text in console
//          cells (double-byte characters take two); numbers right-aligned, a column with
//          any text cell left-aligned
//   csv    a header line and one line per row (RFC 4180 quoting); the names are written as
//          they are
//   json   an array of objects, one row per line ("[]" and a line end for no rows)
std::string formatTable(const Table& table, const std::string& format);

// The pieces of the CSV and JSON texts, for writers that stream their rows: one CSV line
// (with its LF) of column names or of cells, a JSON string (quoted and escaped), and one row
// as a JSON object.
// jsonObject takes the pairs of column and cell while both last.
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

// Given:     texts    the texts of one format so far;
//            columns  the table's columns; row  one cell for each of them (no fewer).
// Returned:  texts with the row appended, columnCount set to the columns' number.
// Notes:     texts of different RowTexts may be made on different threads at once; the
//            table format measures non-ASCII text through splitSjis (text/sjis.h), whose
//            remembered conversions are not shared safely between threads.
void appendRow(RowTexts& texts, const std::vector<std::string>& columns, const std::vector<Cell>& row);

// One row of a RowTexts.
struct RowPick {
  const RowTexts* texts;
  std::size_t row;
};

// Given:     columns  the table's columns; format  the format of every RowTexts picked;
//            rows     the rows to write, each a RowTexts and a row index below its rowCount(),
//                     in the order wanted (the RowTexts stay alive and unchanged meanwhile).
// Returned:  the whole text of the format, as formatTable gives it for those rows.
std::string joinRows(const std::vector<std::string>& columns, const std::string& format,
                     const std::vector<RowPick>& rows);

// Given:     value  a finite double.
// Returned:  the shortest decimal text that reads back as the same double: plain decimals
//            where that takes at most 24 characters, else the exponent form ("1e+30"); never
//            "-0".
std::string exactNumber(double value);

// The same text made with snprintf and strtod alone, for a C++ library without to_chars for
// doubles (the web page's); exactNumber uses it there.
std::string exactNumberByPrintf(double value);

}  // namespace saku
