#include "catalogue/selection.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/eclipse_delta_t.h"
#include "catalogue_fixture.h"

namespace saku {
namespace {

using testing::CatalogueDir;

class SelectionTest : public CatalogueDir {
 protected:
  void SetUp() override {
    CatalogueDir::SetUp();
    reader.directory = dir();
  }
  // Starts a search at the start point as the main loop does; returns the start test.
  bool start(double year, double month) {
    run.searchYear = year;
    run.searchMonth = month;
    run.selectionStartYear = year;
    EXPECT_EQ(findFirstEclipse(reader, record, year, month), 1);
    run.searchYear = record.year;
    run.searchMonth = record.month;
    return passesSelection(ctx);
  }
  ElementReader reader;
  EclipseRecord record;
  RunSettings settings;
  RunState run;
  SelectionContext ctx{reader, record, settings, run, nullptr, SiteMagnitude{}};
};

TEST_F(SelectionTest, NextCrossesIntoTheFollowingFile) {
  writeFile("ecad20.PRN", {{1950, 3, 18, 3, 138}, {1950, 9, 12, 2, 143}});
  writeFile("ecad22.PRN", {{1951, 3, 7, 3, 120}, {1951, 9, 1, 3, 125}});
  ASSERT_TRUE(start(1950, 9));
  EXPECT_EQ(record.saros, 143);
  ASSERT_EQ(nextSelectedEclipse(ctx), SearchResult::kFound);
  EXPECT_EQ(record.year, 1951);
  EXPECT_EQ(record.saros, 120);
  EXPECT_EQ(run.searchYear, 1951);
  EXPECT_EQ(run.searchMonth, 3);
}

TEST_F(SelectionTest, StartMonthAfterTheLastEclipseOfAFile) {
  writeFile("ecad20.PRN", {{1950, 3, 18, 3, 138}, {1950, 9, 12, 2, 143}});
  writeFile("ecad22.PRN", {{1951, 3, 7, 3, 120}});
  // Same year as the file's last eclipse: method 0 shows that eclipse...
  EXPECT_TRUE(start(1950, 11));
  EXPECT_EQ(record.saros, 143);
  // ...and NEXT moves to the following file.
  ASSERT_EQ(nextSelectedEclipse(ctx), SearchResult::kFound);
  EXPECT_EQ(record.saros, 120);
}

TEST_F(SelectionTest, EndOfCatalogueAndItsRepeatOnNext) {
  writeFile("ecad40.PRN", {{3999, 4, 1, 1, 200}, {4000, 9, 9, 2, 201}});
  ASSERT_TRUE(start(4000, 1));
  EXPECT_EQ(record.saros, 201);
  EXPECT_EQ(nextSelectedEclipse(ctx), SearchResult::kEndOfCatalogue);
  EXPECT_EQ(record.saros, 201);  // the file stays at its end
  EXPECT_EQ(nextSelectedEclipse(ctx), SearchResult::kEndOfCatalogue);
}

TEST_F(SelectionTest, MissingFollowingFile) {
  writeFile("ecad20.PRN", {{1950, 9, 12, 2, 143}});
  start(1950, 1);
  EXPECT_EQ(nextSelectedEclipse(ctx), SearchResult::kMissingFile);
}

TEST_F(SelectionTest, AnEmptyFileIsSkippedNotLoopedOn) {
  writeFile("ecad20.PRN", {{1950, 9, 12, 2, 143}});
  writeRaw("ecad22.PRN", "\r\n");
  writeFile("ecad24.PRN", {{2201, 5, 5, 1, 99}});
  start(1950, 1);
  ASSERT_EQ(nextSelectedEclipse(ctx), SearchResult::kFound);
  EXPECT_EQ(record.year, 2201);
}

TEST_F(SelectionTest, TypeFilter) {
  writeFile("ecad22.PRN", {{2024, 4, 8, 2, 139}, {2024, 10, 2, 3, 144}, {2025, 3, 29, 1, 149},
                           {2026, 8, 12, 2, 126}});
  settings.selectionMethod = 1;
  struct Case {
    double filter;
    bool startPasses;
    std::vector<double> readOn;  // Saros numbers shown by NEXT, in order
  } cases[] = {
      {2, true, {126}},
      {7, true, {144, 126}},  // every type but partial, the start eclipse included
      {3, false, {144}},
      {1, false, {149}},
  };
  for (const auto& c : cases) {
    settings.filterValue = c.filter;
    EXPECT_EQ(start(2024, 4), c.startPasses) << c.filter;
    for (double saros : c.readOn) {
      ASSERT_EQ(nextSelectedEclipse(ctx), SearchResult::kFound) << c.filter;
      EXPECT_EQ(record.saros, saros) << c.filter;
    }
  }
}

TEST_F(SelectionTest, TypeFilterTruncatingToZeroRunsToTheEnd) {
  writeFile("ecad38.PRN", {{3790, 1, 1, 1, 10}, {3800, 5, 5, 2, 11}});
  writeFile("ecad40.PRN", {{3801, 5, 5, 3, 12}, {3999, 5, 5, 4, 13}});
  settings.selectionMethod = 1;
  settings.filterValue = 0.7;
  EXPECT_FALSE(start(3790, 1));
  EXPECT_EQ(nextSelectedEclipse(ctx), SearchResult::kEndOfCatalogue);
}

TEST_F(SelectionTest, SarosFollowsTheSeriesAndGivesUpAfterFourHundredYears) {
  writeFile("ecad22.PRN", {{2024, 4, 8, 2, 139}, {2026, 8, 12, 2, 126}, {2042, 4, 20, 2, 139},
                           {2060, 4, 30, 2, 139}});
  writeFile("ecad24.PRN", {{2300, 1, 1, 1, 5}, {2461, 1, 1, 1, 6}});
  writeFile("ecad26.PRN", {{2470, 1, 1, 1, 7}});
  settings.selectionMethod = 3;
  settings.filterValue = 139;
  // The member at the start point is never itself shown.
  EXPECT_FALSE(start(2024, 4));
  EXPECT_EQ(run.targetSaros, 139);
  ASSERT_EQ(nextSelectedEclipse(ctx), SearchResult::kFound);
  EXPECT_EQ(record.year, 2042);
  EXPECT_EQ(run.selectionStartYear, 2042);
  ASSERT_EQ(nextSelectedEclipse(ctx), SearchResult::kFound);
  EXPECT_EQ(record.year, 2060);
  // No member after 2060: the window counts from 2060, so 2461 ends it.
  EXPECT_EQ(nextSelectedEclipse(ctx), SearchResult::kSarosNotFound);
  EXPECT_EQ(record.year, 2461);
}

TEST_F(SelectionTest, SarosThatOccursNowhere) {
  writeFile("ecad22.PRN", {{2024, 4, 8, 2, 139}, {2300 - 100, 1, 1, 1, 2}});
  writeFile("ecad24.PRN", {{2300, 1, 1, 1, 5}, {2380, 1, 1, 1, 6}});
  writeFile("ecad26.PRN", {{2425, 1, 1, 1, 7}, {2430, 1, 1, 1, 8}});
  settings.selectionMethod = 3;
  settings.filterValue = 0;
  EXPECT_FALSE(start(2024, 1));
  EXPECT_EQ(nextSelectedEclipse(ctx), SearchResult::kSarosNotFound);
  EXPECT_EQ(record.year, 2425);  // the first eclipse more than 400 years after 2024
}

TEST_F(SelectionTest, MagnitudeAtTheSiteStartTestAcceptsEqualityReadOnDoesNot) {
  writeFile("ecad22.PRN", {{2030, 1, 1, 2, 1}, {2031, 1, 1, 2, 2}, {2032, 1, 1, 2, 3}});
  settings.selectionMethod = 2;
  settings.filterValue = 0;
  // The site sees magnitude 0 for Saros 1 and 2, then 0.5 with the Sun at -15 exactly,
  // then nothing more.
  ctx.siteMagnitude = [](const EclipseRecord& r) {
    EXPECT_NE(r.deltaT, 0.0);  // Delta T is computed before the site is evaluated
    if (r.saros == 3) return SiteMagnitude{0.5, -15.0, true};
    return SiteMagnitude{0.0, 10.0, true};
  };
  EXPECT_TRUE(start(2030, 1));
  writeFile("ecad22.PRN", {{2030, 1, 1, 2, 1}, {2031, 1, 1, 2, 2}, {2032, 1, 1, 2, 3},
                           {2033, 1, 1, 2, 4}});
  start(2030, 1);
  ctx.siteMagnitude = [](const EclipseRecord& r) {
    if (r.saros == 4) return SiteMagnitude{0.01, -14.9, true};
    if (r.saros == 3) return SiteMagnitude{0.5, -15.0, true};
    return SiteMagnitude{0.0, 10.0, true};
  };
  ASSERT_EQ(nextSelectedEclipse(ctx), SearchResult::kFound);
  EXPECT_EQ(record.saros, 4);
  EXPECT_DOUBLE_EQ(ctx.lastSite.magnitude, 0.01);
}

TEST_F(SelectionTest, MagnitudeAtTheSiteTakesDeltaTFromTheChosenModel) {
  // The fixture eclipses lie at JD 2451545.0: classic 63.96 s, modern (the table) 63.83 s.
  writeFile("ecad22.PRN", {{2030, 1, 1, 2, 1}, {2031, 1, 1, 2, 2}});
  std::filesystem::copy_file(std::string(SAKU_SOURCE_DIR) + "/data/deltat.tab",
                             std::filesystem::path(dir()) / "deltat.tab");
  settings.selectionMethod = 2;
  settings.filterValue = 0.5;
  settings.dataDirectory = dir();
  for (const DeltaTModel model : {DeltaTModel::kClassic, DeltaTModel::kModern}) {
    settings.deltaTModel = model;
    std::string message;
    ASSERT_TRUE(prepareDeltaT(settings, message)) << message;
    std::vector<double> seen;
    ctx.siteMagnitude = [&seen](const EclipseRecord& r) {
      seen.push_back(r.deltaT);
      return SiteMagnitude{r.saros == 2 ? 0.9 : 0.1, 10.0, true};
    };
    EXPECT_FALSE(start(2030, 1));
    ASSERT_EQ(nextSelectedEclipse(ctx), SearchResult::kFound);
    ASSERT_EQ(seen.size(), 2u);
    const double expected = model == DeltaTModel::kClassic ? 63.96 : 63.83;
    for (double dt : seen) EXPECT_NEAR(dt, expected, 0.005);
    EXPECT_EQ(record.deltaT, seen.back());
  }
}

TEST_F(SelectionTest, MagnitudeStartTestBoundsAndTheStartYear) {
  // The file's only eclipse is of 2030; a start month after it leaves it current.
  writeFile("ecad22.PRN", {{2030, 6, 1, 2, 1}});
  settings.selectionMethod = 2;
  settings.filterValue = 0.5;
  struct Case {
    double startYear, magnitude, altitude;
    bool passes;
  } cases[] = {
      {2030, 0.5, -15.0, true},    // both bounds met with equality
      {2030, 0.4999, 30.0, false}, // below the least magnitude
      {2030, 0.9, -15.01, false},  // the Sun too low
      {2031, 0.9, 30.0, false},    // the file ended before the start year
  };
  for (const auto& c : cases) {
    ctx.siteMagnitude = [&](const EclipseRecord&) {
      return SiteMagnitude{c.magnitude, c.altitude, true};
    };
    EXPECT_EQ(start(c.startYear, 12), c.passes)
        << c.startYear << " " << c.magnitude << " " << c.altitude;
    EXPECT_EQ(record.year, 2030);
  }
}

TEST_F(SelectionTest, MagnitudeSearchThatDidNotConvergeNeverPasses) {
  writeFile("ecad22.PRN", {{2030, 1, 1, 2, 1}, {2031, 1, 1, 2, 2}});
  writeFile("ecad24.PRN", {{2201, 1, 1, 2, 3}});
  settings.selectionMethod = 2;
  settings.filterValue = 0.1;
  ctx.siteMagnitude = [](const EclipseRecord& r) {
    return SiteMagnitude{0.9, 30.0, r.saros == 3};
  };
  EXPECT_FALSE(start(2030, 1));
  ASSERT_EQ(nextSelectedEclipse(ctx), SearchResult::kFound);
  EXPECT_EQ(record.saros, 3);
}

TEST_F(SelectionTest, EveryEclipseSkipsTheLastOneOfAnEarlierYear) {
  writeFile("ecad22.PRN", {{2000, 2, 5, 1, 150}, {2000, 7, 1, 1, 117}});
  settings.selectionMethod = 0;
  // The start year lies after every eclipse of the file: the last one is passed over.
  run.selectionStartYear = 2001;
  run.searchYear = 2001;
  ASSERT_EQ(findFirstEclipse(reader, record, 2001, 1), 1);
  EXPECT_FALSE(passesSelection(ctx));
}

}  // namespace
}  // namespace saku
