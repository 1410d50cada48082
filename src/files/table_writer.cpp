/*
 * Makes the text of cells and lays rows out as CSV, JSON or an aligned table, in two stages.
 * appendRow writes a row into the text of a RowTexts and notes where its pieces end; joinRows then
 * copies the picked pieces in the order asked and adds header, brackets or padding. Column widths
 * and alignment depend on all picked rows, so the table format settles them only in joinRows, from
 * the measurements appendRow stored. formatTable runs both stages over one RowTexts, while csvLine
 * and jsonObject write a single row without one.
 */
#include "files/table_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "text/text_cells.h"

namespace saku {
namespace {

// A field with a special character is wrapped in quotes and its own quotes are doubled: a,"b
// becomes "a,""b".
std::string csvField(const Cell& c) {
  if (c.kind == Cell::Kind::kNull) return "";
  const std::string s = c.exact();
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char ch : s) q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
  return q + "\"";
}

std::string quotedJson(const std::string& s) {
  std::string q = "\"";
  for (unsigned char ch : s) {
    if (ch == '"' || ch == '\\') {
      q += '\\';
      q += static_cast<char>(ch);
    } else if (ch < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", ch);
      q += buf;
    } else {
      q += static_cast<char>(ch);
    }
  }
  return q + "\"";
}

// Counts on numberCell having turned NaN and infinities into null cells: exact() would write them
// as bare words, which JSON does not allow.
std::string jsonValue(const Cell& c) {
  switch (c.kind) {
    case Cell::Kind::kNull: return "null";
    case Cell::Kind::kNumber:
    case Cell::Kind::kInteger:
    case Cell::Kind::kBoolean: return c.exact();
    default: return quotedJson(c.text);
  }
}

// The columns a text takes on a terminal: one per ASCII character, two per double-byte one.
std::size_t columnsOf(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return static_cast<std::size_t>(textCells(s));
  return s.size();
}


}  // namespace

std::string exactNumber(double value) {
#if !defined(__cpp_lib_to_chars)
  return exactNumberByPrintf(value);
#else
  if (value == 0) value = 0;  // never "-0"
  // Plain decimals where they stay short, the exponent form for the very large or small.
  char buf[400];
  // 400 bytes hold any double in plain decimals: at most 309 digits before the point, or some 325
  // characters for the smallest fractions.
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  // 1e-22 takes exactly 24 characters and stays plain; 1e-23 would take 25 and goes on to the
  // exponent form.
  if (r.ec == std::errc() && r.ptr - buf <= 24) return std::string(buf, r.ptr);
  r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
#endif
}

std::string exactNumberByPrintf(double value) {
  if (value == 0) return "0";
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // The fewest significant digits that read back as the value (printf rounds correctly, so
  // the closest text of that length is the one that does).
  char buf[64];
  int digits = 1;
  // 17 significant digits identify any double, so the last count needs no test. 0.1 already reads
  // back at one digit, as 1e-01.
  for (; digits < 17; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, value);
    if (std::strtod(buf, nullptr) == value) break;
  }
  // Written again because a loop that ran out at 17 leaves the 16-digit text in the buffer.
  std::snprintf(buf, sizeof buf, "%.*e", digits - 1, value);
  // The text is split into sign, digits and exponent: 1234.5 arrives as 1.2345e+03 and gives the
  // digits 12345, exponent 3 and n = 5.
  const std::string text = buf;
  const bool negative = text[0] == '-';
  const std::size_t ePos = text.find('e');
  std::string mantissa;
  for (std::size_t i = negative ? 1 : 0; i < ePos; ++i)
    if (text[i] != '.') mantissa += text[i];
  while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
  const int exponent = std::atoi(text.c_str() + ePos + 1);
  const int n = static_cast<int>(mantissa.size());
  const std::string sign = negative ? "-" : "";

  // Plain decimals: the digits with the point moved by the exponent, zeros filled in.
  std::string fixed;
  // exponent + 1 digits stand before the point. For 12345 with exponent 3 that is 1234, and the
  // rest follows as .5; when no digits are left over, the value is whole.
  if (exponent >= 0) {
    fixed = mantissa.substr(0, std::min(n, exponent + 1));
    if (n <= exponent + 1) {
      // A whole number: its exact digits, as to_chars writes them (not the shortest digits
      // padded with zeros).
      char whole[400];
      // Made from the absolute value, since the sign is put in front of every form further down.
      std::snprintf(whole, sizeof whole, "%.0f", std::fabs(value));
      fixed = whole;
    } else {
      fixed += "." + mantissa.substr(static_cast<std::size_t>(exponent + 1));
    }
  } else {
    // 0.00123 has the digits 123 and exponent -3, so two zeros go between the point and the
    // digits.
    fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + mantissa;
  }
  fixed = sign + fixed;
  // The same limit of 24 as in exactNumber; the two must change together or the texts differ
  // between libraries.
  if (fixed.size() <= 24) return fixed;
  // The exponent form, as printf's %e writes it (two exponent digits at least), taken only
  // where it is shorter.
  std::snprintf(buf, sizeof buf, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  const std::string scientific =
      sign + mantissa.substr(0, 1) + (n > 1 ? "." + mantissa.substr(1) : std::string()) + buf;
  // On equal length the plain form wins, as it does in to_chars.
  return scientific.size() < fixed.size() ? scientific : fixed;
}

Cell numberCell(double value, int decimals) {
  if (!std::isfinite(value)) return nullCell();
  return Cell{Cell::Kind::kNumber, value, decimals, {}};
}

// The value is kept in a double and cast back by exact(), so it is exact up to 2^53 in magnitude.
Cell integerCell(long value) {
  return Cell{Cell::Kind::kInteger, static_cast<double>(value), 0, {}};
}

Cell textCell(const std::string& text) { return Cell{Cell::Kind::kText, 0, 0, text}; }

Cell booleanCell(bool value) { return Cell{Cell::Kind::kBoolean, value ? 1.0 : 0.0, 0, {}}; }

Cell nullCell() { return Cell{}; }

std::string Cell::exact() const {
  switch (kind) {
    case Kind::kNull: return "";
    case Kind::kNumber: return exactNumber(number);
    case Kind::kInteger: return std::to_string(static_cast<long>(number));
    case Kind::kBoolean: return number != 0 ? "true" : "false";
    default: return text;
  }
}

std::string Cell::shown() const {
  switch (kind) {
    case Kind::kNull: return "-";
    case Kind::kNumber: {
      char buf[400];
#if defined(__cpp_lib_to_chars)
      // The largest double has 309 digits before the point, so with sign and point the buffer has
      // room for 89 decimals.
      const auto r = std::to_chars(buf, buf + sizeof buf, number, std::chars_format::fixed, decimals);
      std::string s(buf, r.ptr);
#else
      const int length = std::snprintf(buf, sizeof buf, "%.*f", decimals, number);
      std::string s(buf, static_cast<std::size_t>(std::clamp(length, 0, 399)));
#endif
      // -0.001 at two decimals gives -0.00, which holds nothing but these characters and loses its
      // sign; -0.01 keeps it.
      if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);  // no "-0.00"
      return s;
    }
    default: return exact();
  }
}

namespace {

// The table's text of a number: fixed decimals, never "-0.00".
void appendShownNumber(std::string& out, double number, int decimals) {
  char buf[400];
#if defined(__cpp_lib_to_chars)
  const char* end = std::to_chars(buf, buf + sizeof buf, number, std::chars_format::fixed, decimals).ptr;
#else
  // snprintf returns the length it wanted, or a negative number on failure; the clamp keeps the
  // end within the 399 characters the buffer can hold.
  const char* end = buf + std::clamp(std::snprintf(buf, sizeof buf, "%.*f", decimals, number), 0, 399);
#endif
  const char* from = buf;
  if (buf[0] == '-') {
    bool zero = true;
    for (const char* p = buf + 1; p < end; ++p)
      if (*p != '0' && *p != '.' && *p != '-') zero = false;
    if (zero) ++from;  // no "-0.00"
  }
  out.append(from, static_cast<std::size_t>(end - from));
}

// Gives the same text as Cell::shown() but appends it without a temporary string for numbers and
// texts; a change to one belongs in the other.
void appendShown(std::string& out, const Cell& c) {
  switch (c.kind) {
    case Cell::Kind::kNull: out += '-'; return;
    case Cell::Kind::kNumber: appendShownNumber(out, c.number, c.decimals); return;
    case Cell::Kind::kText: out += c.text; return;
    default: out += c.exact(); return;
  }
}

// Must test for the same characters as csvField, or a field that needs quotes would be written
// without them.
bool isCsvPlain(const std::string& s) { return s.find_first_of(",\"\r\n") == std::string::npos; }

void appendCsvField(std::string& out, const Cell& c) {
  switch (c.kind) {
    case Cell::Kind::kNull: return;
    case Cell::Kind::kText:
      if (isCsvPlain(c.text)) {
        out += c.text;
        return;
      }
      break;
    default: break;
  }
  out += csvField(c);
}

}  // namespace

std::size_t RowTexts::rowCount() const {
  // The table format keeps one piece per cell: 6 pieces at 3 columns are 2 rows. Without columns
  // the count is 0 rather than a division by zero.
  if (format != "csv" && format != "json") return columnCount ? pieces.size() / columnCount : 0;
  return pieces.size();
}

void appendRow(RowTexts& texts, const std::vector<std::string>& columns, const std::vector<Cell>& row) {
  const std::size_t n = columns.size();
  texts.columnCount = n;
  std::string& out = texts.text;
  if (texts.format == "csv") {
    for (std::size_t i = 0; i < n; ++i) {
      if (i) out += ',';
      appendCsvField(out, row[i]);
    }
    out += '\n';
    // Only the end is stored, as a piece starts where the one before it ended; text and pieces
    // must therefore grow together and in order. The LF belongs to the CSV piece.
    texts.pieces.push_back({out.size(), 0, false});
  } else if (texts.format == "json") {
    out += '{';
    for (std::size_t i = 0; i < n; ++i) {
      if (i) out += ", ";
      out += quotedJson(columns[i]);
      out += ": ";
      out += jsonValue(row[i]);
    }
    out += '}';
    // No separator goes in, since joinRows puts commas and line breaks between the objects.
    texts.pieces.push_back({out.size(), 0, false});
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t start = out.size();
      appendShown(out, row[i]);
      // For ASCII the bytes are the columns. The first byte from 0x80 up has the whole cell
      // measured instead, which substr(start) yields because the cell is still the last thing in
      // the text.
      std::size_t columnsTaken = out.size() - start;
      for (std::size_t p = start; p < out.size(); ++p)
        if (static_cast<unsigned char>(out[p]) >= 0x80) {
          columnsTaken = columnsOf(out.substr(start));
          break;
        }
      texts.pieces.push_back({out.size(), static_cast<uint32_t>(columnsTaken),
                              row[i].kind == Cell::Kind::kText});
    }
  }
}

std::string joinRows(const std::vector<std::string>& columns, const std::string& format,
                     const std::vector<RowPick>& rows) {
  std::string out;
  const std::size_t n = columns.size();
  // The text of piece k of a RowTexts.
  auto piece = [](const RowTexts& t, std::size_t k, const char*& from) {
    const std::size_t start = k ? t.pieces[k - 1].end : 0;
    from = t.text.data() + start;
    return t.pieces[k].end - start;
  };
  if (format == "csv") {
    for (std::size_t i = 0; i < n; ++i) out += (i ? "," : "") + columns[i];
    out += "\n";
    std::size_t size = out.size();
    const char* from = nullptr;
    // A first pass only adds up the lengths, so that the second appends without the string growing
    // again.
    for (const RowPick& r : rows) size += piece(*r.texts, r.row, from);
    out.reserve(size);
    for (const RowPick& r : rows) {
      const std::size_t length = piece(*r.texts, r.row, from);
      out.append(from, length);
    }
  } else if (format == "json") {
    out += "[";
    const char* from = nullptr;
    for (std::size_t k = 0; k < rows.size(); ++k) {
      out += k ? ",\n  " : "\n  ";
      const std::size_t length = piece(*rows[k].texts, rows[k].row, from);
      out.append(from, length);
    }
    out += rows.empty() ? "]\n" : "\n]\n";
  } else {
    std::vector<std::size_t> width(n);
    // Columns start right-aligned and a single text cell turns one left; null cells leave it as it
    // is.
    std::vector<bool> right(n, true);
    for (std::size_t i = 0; i < n; ++i) width[i] = columns[i].size();
    for (const RowPick& r : rows)
      for (std::size_t i = 0; i < n; ++i) {
        // Cells lie row after row: with 3 columns, row 2, column 1 is piece 7.
        const RowTexts::Piece& p = r.texts->pieces[r.row * n + i];
        width[i] = std::max<std::size_t>(width[i], p.columns);
        if (p.isText) right[i] = false;
      }
    std::size_t lineSize = 1;
    // Two blanks are counted for each column and one byte for the LF: widths 4 and 6 give 15,
    // where a full line needs 13.
    for (std::size_t i = 0; i < n; ++i) lineSize += width[i] + 2;
    // Each line straight into the output: the cells padded to their column, two blanks
    // between columns, none at the end of the line. The output is made as large as every
    // line at its widest may need, written through a pointer, and cut to what was written.
    // A cell is never wider than its column, but may hold more bytes than it takes columns
    // (Shift_JIS text): its bytes are counted on top.
    std::size_t most = 2 * lineSize;
    for (const RowPick& r : rows) {
      const std::size_t first = r.row * n;
      const std::size_t start = first ? r.texts->pieces[first - 1].end : 0;
      most += lineSize + (r.texts->pieces[first + n - 1].end - start);
    }
    for (const std::string& c : columns) most += c.size();
    out.resize(most);
    // The pointer stays valid only while out is not resized, so nothing may append to it until the
    // final cut.
    char* at = out.data();
    // cellText points from at the text, sets cells to its terminal columns and returns its bytes:
    // padding goes by columns, copying by bytes.
    auto line = [&](auto cellText) {
      char* const start = at;
      for (std::size_t i = 0; i < n; ++i) {
        if (i) {
          *at++ = ' ';
          *at++ = ' ';
        }
        const char* from = nullptr;
        std::size_t cells = 0;
        const std::size_t length = cellText(i, from, cells);
        // The test keeps the unsigned subtraction from wrapping round.
        const std::size_t pad = cells < width[i] ? width[i] - cells : 0;
        if (right[i]) {
          std::memset(at, ' ', pad);
          at += pad;
        }
        std::memcpy(at, from, length);
        at += length;
        if (!right[i]) {
          std::memset(at, ' ', pad);
          at += pad;
        }
      }
      while (at > start && at[-1] == ' ') --at;
      *at++ = '\n';
    };
    std::vector<std::string> rules(n);
    for (std::size_t i = 0; i < n; ++i) rules[i].assign(width[i], '-');
    line([&](std::size_t i, const char*& from, std::size_t& cells) {
      from = columns[i].data();
      cells = columnsOf(columns[i]);
      return columns[i].size();
    });
    line([&](std::size_t i, const char*& from, std::size_t& cells) {
      from = rules[i].data();
      cells = rules[i].size();
      return rules[i].size();
    });
    for (const RowPick& r : rows)
      line([&](std::size_t i, const char*& from, std::size_t& cells) {
        const std::size_t k = r.row * n + i;
        cells = r.texts->pieces[k].columns;
        return piece(*r.texts, k, from);
      });
    out.resize(static_cast<std::size_t>(at - out.data()));
  }
  return out;
}

std::string formatTable(const Table& table, const std::string& format) {
  // An unknown word becomes "table" here; joinRows gets the word as given and takes its table
  // branch for it too.
  RowTexts texts(format == "csv" || format == "json" ? format : "table");
  // Set here as well, so that it holds for a table without rows, where appendRow never runs.
  texts.columnCount = table.columns.size();
  for (const auto& row : table.rows) appendRow(texts, table.columns, row);
  std::vector<RowPick> picks;
  picks.reserve(table.rows.size());
  for (std::size_t r = 0; r < table.rows.size(); ++r) picks.push_back({&texts, r});
  return joinRows(table.columns, format, picks);
}

std::string csvLine(const std::vector<std::string>& columns) {
  std::string out;
  for (std::size_t i = 0; i < columns.size(); ++i) out += (i ? "," : "") + columns[i];
  return out + "\n";
}

std::string csvLine(const std::vector<Cell>& row) {
  std::string out;
  for (std::size_t i = 0; i < row.size(); ++i) out += (i ? "," : "") + csvField(row[i]);
  return out + "\n";
}

std::string jsonString(const std::string& text) { return quotedJson(text); }

// Uses the same separators as the JSON branch of appendRow, so streamed and joined rows look
// alike.
std::string jsonObject(const std::vector<std::string>& columns, const std::vector<Cell>& row) {
  std::string out = "{";
  for (std::size_t i = 0; i < columns.size() && i < row.size(); ++i)
    out += (i ? ", " : "") + quotedJson(columns[i]) + ": " + jsonValue(row[i]);
  return out + "}";
}

}  // namespace saku
