// The Delta T table read from texts of every form its rows may take: the builder's own
// ("-3005.00 75210.476"), read eight digits at a time, and every other (blanks and tabs
// around and between the numbers, exponents, long fractions, comments, blank lines, LF, CR LF
// and CR line ends), read number by number. The values must be from_chars' bit for bit, and a
// damaged row must be named by its line whichever way the rows around it were read.
#include <gtest/gtest.h>

#include <unistd.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/delta_t_table.h"

namespace saku {
namespace {

struct Row {
  std::string text;  // the line without its line end
  double year;       // the numbers as from_chars reads the words
  double seconds;
};

double fromChars(const std::string& word) {
  double v = 0;
  const auto r = std::from_chars(word.data(), word.data() + word.size(), v);
  EXPECT_TRUE(r.ec == std::errc{} && r.ptr == word.data() + word.size()) << word;
  return v;
}

std::string printed(const char* format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// A table text of random rows from -3005 to past 4001, its rows (in order), where each
// stands (line numbers from 1) and where each starts in the text.
struct TableText {
  std::string text;
  std::vector<Row> rows;
  std::vector<long> lines;
  std::vector<std::size_t> offsets;
};

TableText randomTable(std::mt19937_64& random) {
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  const char* const yearForms[] = {"%.2f", "%.2f", "%.2f", "%.0f", "%.6f", "%.4e", "%08.2f",
                                   "%.9f"};
  const char* const secondsForms[] = {"%.3f", "%.3f", "%.3f", "%.1f", "%.9f", "%.6e", "%g",
                                      "%.0f"};
  const char* const blanks[] = {"", "", "", " ", "\t", "  ", " \t"};
  const char* const between[] = {" ", " ", " ", "  ", "\t", " \t "};
  const char* const ends[] = {"\n", "\r\n", "\r"};
  const std::size_t fileEnd = pick(4);  // 3: a line end of its own for every line
  TableText t;
  long line = 1;
  auto endOfLine = [&] { return ends[fileEnd < 3 ? fileEnd : pick(3)]; };
  t.text = std::string("# saku Delta T table: random rows") + endOfLine();
  double year = -3005.0 - static_cast<double>(pick(400)) / 4.0;
  while (t.rows.empty() || t.rows.back().year < 4001.0) {
    ++line;
    if (pick(40) == 0) {
      // (An empty line only where every line has the same end: after a CR, an empty line's LF
      // would make one CR LF of the two.)
      std::string line = std::string(blanks[pick(7)]) + (pick(2) ? "# a comment 1.5 2" : "");
      if (line.empty() && fileEnd == 3) line = "\t";
      t.text += line + endOfLine();
      continue;
    }
    const double seconds = -3600.0 + static_cast<double>(random() % 17640000000ull) / 1e5;
    const char* yearForm = yearForms[pick(8)];
    if (yearForm[2] == '0' && year != static_cast<double>(static_cast<long>(year)))
      yearForm = "%.2f";  // "%.0f" only of whole years, which it gives as they are
    const std::string y = printed(yearForm, year);
    const std::string s = printed(secondsForms[pick(8)], seconds);
    Row r{std::string(blanks[pick(7)]) + y + between[pick(6)] + s + blanks[pick(7)],
          fromChars(y), fromChars(s)};
    t.offsets.push_back(t.text.size());
    t.text += r.text + endOfLine();
    t.rows.push_back(r);
    t.lines.push_back(line);
    year += static_cast<double>(1 + pick(28)) / 4.0;
  }
  if (pick(3) == 0) t.text += "# the end, without a line end";
  return t;
}

// The table read from the text both ways: from a stream, and from a file.
struct Read {
  bool ok;
  DeltaTTable table;
  std::string message;
};

Read readBothWays(const std::string& text) {
  Read a{false, {}, ""};
  std::istringstream in(text);
  a.ok = parseDeltaTTable(in, "t.tab", a.table, a.message);
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("saku-delta-t-rows-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "t.tab").string();
  std::ofstream(path, std::ios::binary) << text;
  Read b{false, {}, ""};
  b.ok = readDeltaTTable(path, b.table, b.message);
  std::filesystem::remove_all(dir);
  // The file's messages name its path where the stream's name "t.tab".
  std::string message = b.message;
  if (message.rfind(path, 0) == 0) message = "t.tab" + message.substr(path.size());
  EXPECT_EQ(a.ok, b.ok);
  EXPECT_EQ(a.message, message);
  EXPECT_EQ(a.table.years, b.table.years);
  EXPECT_EQ(a.table.seconds, b.table.seconds);
  return a;
}

TEST(DeltaTTableRows, EveryFormReadsAsFromCharsReadsIt) {
  std::mt19937_64 random(20261220);
  std::size_t rows = 0;
  for (int n = 0; n < 40; ++n) {
    const TableText t = randomTable(random);
    const Read r = readBothWays(t.text);
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_EQ(r.table.years.size(), t.rows.size());
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
      ASSERT_EQ(std::bit_cast<std::uint64_t>(r.table.years[i]),
                std::bit_cast<std::uint64_t>(t.rows[i].year))
          << "line " << t.lines[i] << ": \"" << t.rows[i].text << "\" year " << r.table.years[i];
      ASSERT_EQ(std::bit_cast<std::uint64_t>(r.table.seconds[i]),
                std::bit_cast<std::uint64_t>(t.rows[i].seconds))
          << "line " << t.lines[i] << ": \"" << t.rows[i].text << "\" seconds "
          << r.table.seconds[i];
    }
    rows += t.rows.size();
  }
  std::printf("%zu rows of 40 tables, every value as from_chars reads it\n", rows);
}

TEST(DeltaTTableRows, ADamagedRowIsNamedByItsLineAmongRowsOfEveryForm) {
  struct Damage {
    std::string row;
    const char* expected;
  } damages[] = {
      {"%Y", "a row is a year and a Delta T in seconds"},
      {"%Y 10.000 5", "more than two numbers in a row"},
      {"%Y 10.000x", "more than two numbers in a row"},
      {"%Y 1e300", "a Delta T the Earth's rotation never gives"},
      {"%Y 172800.001", "a Delta T the Earth's rotation never gives"},
      {"%Y -3600.5", "a Delta T the Earth's rotation never gives"},
      {"%Y twenty", "a row is a year and a Delta T in seconds"},
      {"%Y 1.5e", "more than two numbers in a row"},
      {"-9999.00 10.000", "the years must increase"},
      {"%P 10.000", "the years must increase"},  // the year of the row before
  };
  std::mt19937_64 random(7);
  for (int n = 0; n < 60; ++n) {
    TableText t = randomTable(random);
    const Damage& d = damages[static_cast<std::size_t>(n) % (sizeof damages / sizeof *damages)];
    const std::size_t at = 1 + static_cast<std::size_t>(random() % (t.rows.size() - 1));
    std::string row = d.row;
    // "%Y": a year after the row before; "%P": the same year as the row before.
    if (d.row.rfind("%P", 0) == 0)
      row.replace(0, 2, printed("%.17g", t.rows[at - 1].year));  // the same year again
    else if (d.row.rfind("%Y", 0) == 0)
      row.replace(0, 2, printed("%.2f", t.rows[at - 1].year + 0.01));  // a later one
    t.text.replace(t.offsets[at], t.rows[at].text.size(), row);
    const Read r = readBothWays(t.text);
    EXPECT_FALSE(r.ok) << row;
    EXPECT_EQ(r.message.rfind("t.tab damaged at line " + std::to_string(t.lines[at]) + ": " +
                                  d.expected,
                              0),
              0u)
        << "\"" << row << "\": " << r.message;
    EXPECT_TRUE(r.table.years.empty() && r.table.seconds.empty());
  }
}

TEST(DeltaTTableRows, ALastRowCutShortIsRefusedWhicheverFormItHas) {
  std::mt19937_64 random(11);
  for (int n = 0; n < 20; ++n) {
    TableText t = randomTable(random);
    // The text up to and with the last row, its line end cut off.
    t.text.resize(t.offsets.back() + t.rows.back().text.size() - (n % 2));
    const Read r = readBothWays(t.text);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "t.tab damaged at line " + std::to_string(t.lines.back()) +
                             ": its last row has no line end (the file is cut short)");
  }
}

}  // namespace
}  // namespace saku
