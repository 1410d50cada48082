// The Delta T table reads the same whatever its line ends: LF, CR LF or a CR alone.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "catalogue/delta_t_table.h"

namespace saku {
namespace {

TEST(DeltaTTableLineEnds, LfCrLfAndCrAloneReadAlike) {
  const std::string rows[] = {"# saku Delta T table, test", "# comment", "-3100 90000", "",
                              "2000 64", "4100 20000"};
  for (const char* end : {"\n", "\r\n", "\r"}) {
    std::string text;
    for (const std::string& r : rows) text += r + end;
    std::istringstream in(text);
    DeltaTTable table;
    std::string message;
    ASSERT_TRUE(parseDeltaTTable(in, "deltat.tab", table, message))
        << message << " (line end " << (end[0] == '\r' ? end[1] ? "CR LF" : "CR" : "LF") << ")";
    ASSERT_EQ(table.years.size(), 3u);
    EXPECT_EQ(table.years[1], 2000);
    EXPECT_EQ(table.seconds[1], 64);
  }
  // A damaged row is named by its line, CR-only ends counted as lines.
  std::istringstream bad("# saku Delta T table\r-3100 1\r2000 x\r");
  DeltaTTable table;
  std::string message;
  EXPECT_FALSE(parseDeltaTTable(bad, "deltat.tab", table, message));
  EXPECT_NE(message.find("line 3"), std::string::npos) << message;
}

}  // namespace
}  // namespace saku
