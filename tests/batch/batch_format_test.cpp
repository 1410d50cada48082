// The pieces of the batch front end that need no catalogue: dates and instants, the command
// line and the three table formats.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/command_line.h"
#include "batch/eclipse_dates.h"
#include "batch/table_output.h"

namespace saku::batch {
namespace {

// The hours count from 0 h of the given date and may be negative or pass 24, so the date has to
// move with them. Rounding has to come before the carry: 23:59:59.96 rounds to 24:00:00.0, which
// must read as midnight of the next day and not as second 60.0.
TEST(BatchDates, InstantsRoundToATenthAndCarryAcrossDaysMonthsYearsAndTheReform) {
  struct Case {
    CivilDate date;
    double hours;
    const char* expected;
  } cases[] = {
      {{2024, 4, 8}, 18.0 + 17.0 / 60 + 1.56 / 3600, "2024-04-08T18:17:01.6Z"},
      {{2024, 4, 8}, 23.0 + 59.0 / 60 + 59.96 / 3600, "2024-04-09T00:00:00.0Z"},  // carry
      {{2024, 12, 31}, 24.5, "2025-01-01T00:30:00.0Z"},
      {{2024, 3, 1}, -1.0, "2024-02-29T23:00:00.0Z"},   // Gregorian leap year
      {{1900, 3, 1}, -1.0, "1900-02-28T23:00:00.0Z"},   // not leap in the Gregorian calendar
      {{1500, 3, 1}, -1.0, "1500-02-29T23:00:00.0Z"},   // leap in the Julian calendar
      {{1582, 10, 4}, 25.0, "1582-10-15T01:00:00.0Z"},  // the reform skips ten days
      {{1582, 10, 15}, -2.0, "1582-10-04T22:00:00.0Z"},
      {{-584, 5, 28}, 14.25, "-0584-05-28T14:15:00.0Z"},
      {{0, 1, 1}, -0.5, "-0001-12-31T23:30:00.0Z"},    // 1 BC (year 0) back into 2 BC
  };
  for (const auto& c : cases) EXPECT_EQ(formatInstant(c.date, c.hours), c.expected) << c.expected;
}

// Years count astronomically, with a year 0, and the Julian rule takes multiples of four as leap.
// So 24 h after February 28 is March 1 in year -1 but February 29 in year -4; the leap test has to
// hold for negative years too.
TEST(BatchDates, YearMinusOneHasNoLeapDayButMinusFourHas) {
  EXPECT_EQ(formatInstant({-1, 2, 28}, 24.0), "-0001-03-01T00:00:00.0Z");
  EXPECT_EQ(formatInstant({-4, 2, 28}, 24.0), "-0004-02-29T00:00:00.0Z");
}

TEST(BatchDates, DateArgumentsAreReadOrRefusedWithStatusTwo) {
  EXPECT_EQ(parseDateArgument("2024-04-08"), (CivilDate{2024, 4, 8}));
  EXPECT_EQ(parseDateArgument("-0584-05-28"), (CivilDate{-584, 5, 28}));
  // A month without a day comes back with day 0, which no full date can have.
  EXPECT_EQ(parseDateArgument("2024-04"), (CivilDate{2024, 4, 0}));
  EXPECT_EQ(parseDateArgument("-3000-01"), (CivilDate{-3000, 1, 0}));
  // Besides malformed text, the list holds well-formed dates that do not exist: February 29 of a
  // common year, a day among the ten the reform skips (October 5 to 14, 1582), and years on either
  // side of the accepted span.
  for (const char* bad : {"2024", "2024-4-08", "2024-13-01", "2024-00", "2023-02-29", "1582-10-10",
                          "5000-01-01", "-3001-12-31", "2024-04-08x", "x2024-04", "", "--01-01",
                          "2024-04-8", "2024--04"}) {
    try {
      parseDateArgument(bad);
      ADD_FAILURE() << bad << " was taken";
    } catch (const BatchError& e) {
      EXPECT_EQ(e.status, kBadInput) << bad;
      EXPECT_NE(std::string(e.what()).find('"'), std::string::npos) << bad;
    }
  }
}

// The one command both parser tests use: exactly one positional, an option that takes a value and,
// with nullptr in place of the value's name, a bare flag. It is static because callers get a
// reference.
const CommandSpec& testCommand() {
  static const CommandSpec usage{"test", "DATE", 1, "A test.",
                                {{"--from", "YEAR", "from"}, {"--visible", nullptr, "flag"}},
                                {"table", "csv", "json"}, "", nullptr};
  return usage;
}

TEST(BatchCommandLine, OptionsValuesAndPositionals) {
  bool help = false;
  // Both the date and the value of --from begin with a minus sign, yet neither may be taken for an
  // option.
  const Invocation inv = parseCommandLine(
      testCommand(), {"-0584-05-28", "--from", "-100", "--visible", "--format=csv", "-o", "x.csv"},
      help);
  EXPECT_FALSE(help);
  ASSERT_EQ(inv.positionals.size(), 1u);
  EXPECT_EQ(inv.positionals[0], "-0584-05-28");
  EXPECT_EQ(inv.number("--from", 0), -100);
  EXPECT_TRUE(inv.has("--visible"));
  EXPECT_EQ(inv.format, "csv");
  EXPECT_EQ(inv.outputPath, "x.csv");
  const Invocation defaults = parseCommandLine(testCommand(), {"2024-04"}, help);
  EXPECT_EQ(defaults.format, "table");
  EXPECT_EQ(defaults.number("--from", 7.5), 7.5);
  // Help is accepted even though the positional the command requires is absent.
  parseCommandLine(testCommand(), {"--help"}, help);
  EXPECT_TRUE(help);
}

TEST(BatchCommandLine, BadInputIsRefusedWithStatusTwo) {
  const std::vector<std::vector<std::string>> bad = {
      {"2024-04", "--nope"},          {"2024-04", "--from"},         {"2024-04", "--visible=1"},
      {"2024-04", "--format", "xml"}, {},                            {"2024-04", "2024-05"},
      {"2024-04", "-o", ""},
  };
  for (const auto& args : bad) {
    bool help = false;
    // EXPECT_THROW checks only the type of the exception, so the inner handler checks the status
    // and throws again for the macro to see.
    EXPECT_THROW(
        {
          try {
            parseCommandLine(testCommand(), args, help);
          } catch (const BatchError& e) {
            EXPECT_EQ(e.status, kBadInput);
            throw;
          }
        },
        BatchError);
  }
  bool help = false;
  // Parsing the line keeps the option's value as text; 12x is refused only when it is read as a
  // number.
  const Invocation inv = parseCommandLine(testCommand(), {"2024-04", "--from", "12x"}, help);
  EXPECT_THROW(inv.number("--from", 0), BatchError);
  EXPECT_THROW(inv.wholeNumber("--from", 0, 0, 100), BatchError);
  // 1.5 lies within 0 to 100, so only its fraction can cause the refusal.
  const Invocation frac = parseCommandLine(testCommand(), {"2024-04", "--from", "1.5"}, help);
  EXPECT_THROW(frac.wholeNumber("--from", 0, 0, 100), BatchError);
  // strtod would take several of these: nan and inf, a leading space, and the 0 of 0x with the x
  // left over. 1e999 overflows a double.
  for (const char* word : {"nan", "inf", "1e999", " 5", "0x", ""})
    EXPECT_THROW(parseNumber(word, "x"), BatchError) << word;
  EXPECT_EQ(parseNumber("-1e-3", "x"), -0.001);
}

TEST(BatchTables, CsvQuotesJsonEscapesAndTheTableAligns) {
  Table t;
  t.columns = {"name", "value", "missing"};
  // The decimals given to numberCell count only in the aligned table: 0.1 + 0.2 shows there as
  // 0.30, while CSV and JSON keep the digits that read back to the same double. Infinity comes out
  // as a missing value in all three, and -0.0001 rounds to 0.00 without a minus sign.
  t.rows = {{textCell("a,\"b\""), numberCell(0.1 + 0.2, 2), nullCell()},
            {textCell("東京"), numberCell(-0.0001, 2), numberCell(1.0 / 0.0, 1)}};
  EXPECT_EQ(formatTable(t, "csv"),
            "name,value,missing\n\"a,\"\"b\"\"\",0.30000000000000004,\n東京,-0.0001,\n");
  EXPECT_EQ(formatTable(t, "json"),
            "[\n  {\"name\": \"a,\\\"b\\\"\", \"value\": 0.30000000000000004, \"missing\": null},\n"
            "  {\"name\": \"東京\", \"value\": -0.0001, \"missing\": null}\n]\n");
  EXPECT_EQ(formatTable(t, "table"),
            "name   value  missing\n"
            "-----  -----  -------\n"
            "a,\"b\"   0.30        -\n"
            "東京    0.00        -\n");  // a double-byte character takes two columns
  Table empty;
  empty.columns = {"a"};
  EXPECT_EQ(formatTable(empty, "json"), "[]\n");
}

// Rows made apart, in two sets of texts, and joined in another order and without some of
// them give the text formatTable gives of those rows in that order: the widths and the
// alignment are those of the rows joined only.
TEST(BatchTables, RowsMadeApartJoinAsTheTableOfTheRowsPicked) {
  const std::vector<std::string> columns = {"name", "value", "count", "missing"};
  // The widths differ greatly: -1e300 with no decimals takes 302 characters. A pick without that
  // row shows whether its width leaks in from the set it was made in.
  const std::vector<std::vector<Cell>> rows = {
      {textCell("a,\"b\""), numberCell(0.1 + 0.2, 2), integerCell(-7), nullCell()},
      {textCell("東京"), numberCell(-0.0001, 2), integerCell(12345678), numberCell(2.5, 1)},
      {nullCell(), numberCell(123456.789, 3), integerCell(0), textCell("x")},
      {textCell("a much longer name than the others"), numberCell(-1e300, 0), integerCell(1), nullCell()},
      {textCell("tail  "), numberCell(5e-324, 4), integerCell(2), nullCell()},
  };
  // Rows 0, 2, 4 in one set, 1 and 3 in the other.
  const std::vector<std::vector<std::size_t>> orders = {
      {0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}, {1, 2}, {2, 0}, {0}, {}, {4, 1}};
  for (const char* format : {"table", "csv", "json"}) {
    RowTexts even(format), odd(format);
    std::vector<std::size_t> at(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
      RowTexts& texts = r % 2 ? odd : even;
      // The count before the append is the new row's index within its own set: row 3 is index 1 of
      // the odd set, row 4 index 2 of the even one.
      at[r] = texts.rowCount();
      appendRow(texts, columns, rows[r]);
    }
    for (const auto& order : orders) {
      Table t;
      t.columns = columns;
      std::vector<RowPick> picks;
      for (std::size_t r : order) {
        t.rows.push_back(rows[r]);
        // A pick points into its set, so both sets must outlive the join. The order {4, 1} becomes
        // index 2 of the even set, then index 0 of the odd one.
        picks.push_back({r % 2 ? &odd : &even, at[r]});
      }
      EXPECT_EQ(joinRows(columns, format, picks), formatTable(t, format))
          << format << ", " << order.size() << " rows";
    }
  }
}

}  // namespace
}  // namespace saku::batch
