// Eclipses of the bundled catalogue whose panel values once came out unwrapped, uncarried or
// out of the day, checked on the real program's screens.
#include <gtest/gtest.h>

#include <string>

#include "saku_run.h"

namespace saku::e2e {
namespace {

class Catalogue : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!catalogueBundled()) GTEST_SKIP() << "no element catalogue in data/";
  }
};

// The path map of the first eclipse at or after the month, every curve drawn (step 60 min).
Screen pathMapAt(const std::string& yearMonth) {
  const SakuRun r = runSaku("0 60 0 0\n" + yearMonth + "\nF10\n");
  EXPECT_EQ(r.status, 0) << r.err;
  const auto waits = r.keyWaits();
  if (waits.empty()) {
    ADD_FAILURE() << "no path map for " << yearMonth;
    return Screen{};
  }
  return *waits.front();
}

struct PanelCase {
  const char* yearMonth;
  const char* date;
  std::vector<std::string> lines;  // graphics texts "X Y COLOUR TEXT" that must be there
};

TEST_F(Catalogue, PanelValuesAreWrappedAndCarried) {
  const PanelCase cases[] = {
      // The place of greatest eclipse lies at 182 deg 21.5 min W, i.e. 177 deg 38.5 min E.
      {"1946 1", "1946  1  3", {"104 164 15  177゜38.5'", "192 164 15  E"}},
      // 6:53:59.96 UT is shown as the tenth it rounds to.
      {"2015 9", "2015  9 13", {"16 149 15 Time     :  6:54: 0.0 UT"}},
      {"1885 9", "1885  9  8", {"16 274 15 Umbra    : 19:55: 0.0 UT"}},
      {"1209 12", "1209 12 28", {"104 180 15   23゜ 0.0'"}},
  };
  for (const PanelCase& c : cases) {
    SCOPED_TRACE(c.yearMonth);
    const Screen map = pathMapAt(c.yearMonth);
    ASSERT_TRUE(map.hasText(std::string("8 39 15 DATE(UT) : ") + c.date)) << map.all();
    for (const std::string& line : c.lines) EXPECT_TRUE(map.hasText(line)) << line << "\n" << map.all();
    for (const std::string& g : map.graphics) {
      EXPECT_EQ(g.find("60.0"), std::string::npos) << g;
      EXPECT_EQ(g.find(": -"), std::string::npos) << g;
    }
  }
}

// A start month after the last eclipse of an element file (1950-09-12 in ecad20.PRN) shows
// the first eclipse of the following file, whatever the selection, never the eclipse before
// the start; after the last eclipse of the catalogue the end message comes instead.
TEST_F(Catalogue, AStartAfterTheLastEclipseOfAFileShowsNoEarlierEclipse) {
  const struct {
    const char* script;
    const char* shown;  // "" for the end of the catalogue
  } cases[] = {
      {"0 60 0 0 1950 12 F10", "1951  3  7"},
      {"0 60 0 1 7 1950 10 F10", "1951  3  7"},  // by type: every type but partial
      {"0 60 0 0 1950 9 F10", "1950  9 12"},     // the start month itself still counts
      {"0 60 0 0 4000 12 F10", ""},
      {"0 60 0 1 7 4000 8.5 F10", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const SakuRun r = runSaku(std::string(c.script) + "\n");
    EXPECT_EQ(r.status, 0) << r.err;
    const auto waits = r.keyWaits();
    ASSERT_EQ(waits.size(), 1u);
    std::string date;
    for (const auto& g : waits.front()->graphics)
      if (g.rfind("8 39 15 DATE(UT) : ", 0) == 0) date = g.substr(19);
    EXPECT_EQ(date, c.shown);
    EXPECT_EQ(waits.front()->consoleHas("ベッセル要素ファイルがおしまいです。"), *c.shown == 0);
  }
}

}  // namespace
}  // namespace saku::e2e
