// The line splitting every text reader shares: LF, CR LF and a CR alone end a line.
#include "common/text_lines.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace saku {
namespace {

struct Case {
  const char* what;
  std::string text;
  std::vector<std::string> lines;
};

// A CR pairs only with an LF right after it: in "a\r\r\nb" the first CR ends "a" and the CR LF
// ends a blank line.
const Case kCases[] = {
    {"LF", "a\nb\n", {"a", "b"}},
    {"CR LF", "a\r\nb\r\n", {"a", "b"}},
    {"CR alone", "a\rb\r", {"a", "b"}},
    {"mixed, the last line without an end", "a\rb\r\nc\nd", {"a", "b", "c", "d"}},
    {"blank lines of each kind", "\n\r\n\r", {"", "", ""}},
    {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
    {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
    {"empty", "", {}},
};

TEST(TextLines, FromAString) {
  for (const Case& c : kCases) {
    std::vector<std::string> got;
    // Each call must shorten this view or the loop never ends; "a\nb\n" leaves it empty after "b",
    // so no blank third line follows.
    std::string_view rest(c.text);
    while (!rest.empty()) got.emplace_back(takeTextLine(rest));
    EXPECT_EQ(got, c.lines) << c.what;
  }
}

TEST(TextLines, FromAStream) {
  for (const Case& c : kCases) {
    std::vector<std::string> got;
    std::istringstream in(c.text);
    // Not empty at first, so the empty text shows that even a failing first read clears the line.
    std::string line = "stale";
    while (readTextLine(in, line)) got.push_back(line);
    EXPECT_EQ(got, c.lines) << c.what;
    EXPECT_EQ(line, "") << c.what;
    EXPECT_FALSE(in.bad()) << c.what;
  }
}

}  // namespace
}  // namespace saku
