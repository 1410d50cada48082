// --delta-t classic|modern through the real program: the panel's Delta T and times, the
// date of an eclipse that the model moves across midnight on every screen and file, and the
// run that ends when the modern table is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "saku_run.h"

namespace saku::e2e {
namespace {

class DeltaTModel : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!catalogueBundled()) GTEST_SKIP() << "no element catalogue in data/";
  }
};

// The graphics text of the panel line that starts with `prefix`, or "".
std::string panelLine(const Screen& s, const std::string& prefix) {
  for (const auto& g : s.graphics) {
    const size_t at = g.find(prefix);
    if (at != std::string::npos) return g.substr(at);
  }
  return "";
}

TEST_F(DeltaTModel, PanelOfTwentyTwentyFourAprilEight) {
  struct Case {
    const char* args;
    const char* deltaT;
    const char* greatest;  // the start of the greatest eclipse's time line
  } cases[] = {
      {"", "Delta T  :  87.8 sec.", "Time     : 18:17: 1"},
      {"--delta-t classic", "Delta T  :  87.8 sec.", "Time     : 18:17: 1"},
      {"--delta-t modern", "Delta T  :  69.1 sec.", "Time     : 18:17:2"},
  };
  for (const Case& c : cases) {
    const SakuRun r = runSaku("0 1 0 0\n2024 4\nF10\n", c.args);
    EXPECT_EQ(r.status, 0) << c.args << r.err;
    const auto waits = r.keyWaits();
    ASSERT_EQ(waits.size(), 1u) << c.args;
    EXPECT_TRUE(waits[0]->hasText("8 39 15 DATE(UT) : 2024  4  8")) << c.args;
    EXPECT_EQ(panelLine(*waits[0], "Delta T"), c.deltaT) << c.args;
    EXPECT_EQ(panelLine(*waits[0], "Time     :").rfind(c.greatest, 0), 0u)
        << c.args << ": " << panelLine(*waits[0], "Time     :");
  }
}

// Greatest eclipse of -1613 Aug 31 is at 23:25 UT with the classic Delta T (11.1 hours) and
// just after midnight with the modern one (10.5 hours): every date shown and the name of the
// export follow the model, while the search still finds the eclipse by its file date.
TEST_F(DeltaTModel, AnEclipseTheModelMovesToTheNextDay) {
  struct Case {
    const char* model;
    const char* panelDate;
    const char* reportDate;
    const char* lineDate;
    const char* llm;
  } cases[] = {
      {"classic", "DATE(UT) : -1613  8 31", "Date(UT) :-1613  8 31", " Date     :-1613  8 31 : ",
       "-161308.llm"},
      {"modern", "DATE(UT) : -1613  9  1", "Date(UT) :-1613  9  1", " Date     :-1613  9  1 : ",
       "-161309.llm"},
  };
  for (const Case& c : cases) {
    const auto out = std::filesystem::temp_directory_path() /
                     ("saku-e2e-dt-" + std::to_string(::getpid()) + "-" + c.model);
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    const SakuRun r = runSaku("0 1 0 0\n-1613 8\nF4\nF1 1\nF2 -110 5\nF10\n",
                              std::string("--delta-t ") + c.model + " '" + out.string() + "'");
    EXPECT_EQ(r.status, 0) << c.model << r.err;
    const auto waits = r.keyWaits();
    ASSERT_EQ(waits.size(), 4u) << c.model;  // map, map after SAVE, PLACE, LINE
    EXPECT_NE(panelLine(*waits[0], "DATE(UT)"), "") << c.model;
    EXPECT_EQ(panelLine(*waits[0], "DATE(UT)"), c.panelDate) << c.model;
    EXPECT_EQ(panelLine(*waits[2], "Date(UT)").rfind(c.reportDate, 0), 0u)
        << c.model << ": " << waits[2]->all();
    EXPECT_TRUE(waits[3]->consoleHas(c.lineDate)) << c.model << ": " << waits[3]->all();
    EXPECT_NE(slurp(out / "central.prn").find(c.lineDate), std::string::npos) << c.model;
    EXPECT_TRUE(std::filesystem::exists(out / c.llm)) << c.model;
    std::filesystem::remove_all(out);
  }
}

// The eclipse of 2164 March 22/23 moves the other way round midnight only by its time: under
// the modern model greatest eclipse is a little after 0 h UT.
TEST_F(DeltaTModel, ModernDateAndTimeAgreeNearMidnight) {
  const SakuRun classic = runSaku("0 1 0 0\n2164 3\nF10\n", "--delta-t classic");
  const SakuRun modern = runSaku("0 1 0 0\n2164 3\nF10\n", "--delta-t modern");
  ASSERT_EQ(classic.keyWaits().size(), 1u);
  ASSERT_EQ(modern.keyWaits().size(), 1u);
  const Screen& c = *classic.keyWaits()[0];
  const Screen& m = *modern.keyWaits()[0];
  EXPECT_EQ(panelLine(c, "DATE(UT)"), "DATE(UT) : 2164  3 22");
  EXPECT_EQ(panelLine(c, "Time     :").rfind("Time     : 23:", 0), 0u) << panelLine(c, "Time");
  EXPECT_EQ(panelLine(m, "DATE(UT)"), "DATE(UT) : 2164  3 23");
  EXPECT_EQ(panelLine(m, "Time     :").rfind("Time     :  0: 0:", 0), 0u) << panelLine(m, "Time");
}

// PLACE and LINE take the record's Delta T: under the modern model the UT scale moves by the
// difference of the two (18.7 s in 2024) and the Earth turns under the shadow by as much, so
// the times they show change.
TEST_F(DeltaTModel, ReportsUseTheModernDeltaT) {
  const std::string script = "0 1 0 0\n2024 4\nF2 -110 5\nF10\n";
  const SakuRun classic = runSaku(script, "--delta-t classic");
  const SakuRun modern = runSaku(script, "--delta-t modern");
  ASSERT_EQ(classic.keyWaits().size(), 2u);
  ASSERT_EQ(modern.keyWaits().size(), 2u);
  // LINE shows UT to the minute; its rows differ somewhere on eleven meridians.
  EXPECT_NE(classic.keyWaits()[1]->all(), modern.keyWaits()[1]->all());
  const std::string place = "0 1 0 0\n2024 4\nF1 99 -104.5 25.3\nF10\n";
  const SakuRun classicPlace = runSaku(place, "--delta-t classic");
  const SakuRun modernPlace = runSaku(place, "--delta-t modern");
  ASSERT_EQ(classicPlace.keyWaits().size(), 2u);
  ASSERT_EQ(modernPlace.keyWaits().size(), 2u);
  EXPECT_NE(classicPlace.keyWaits()[1]->all(), modernPlace.keyWaits()[1]->all());
}

TEST_F(DeltaTModel, SelectionByMagnitudeAtASiteUsesTheModel) {
  // Site 1 (Sapporo), least magnitude 0.5, from 2030: the first eclipse reaching it there.
  for (const char* model : {"classic", "modern"}) {
    const SakuRun r = runSaku("0 1 0 2 0.5 1\n2030 1\nF10\n", std::string("--delta-t ") + model);
    EXPECT_EQ(r.status, 0) << model << r.err;
    ASSERT_EQ(r.keyWaits().size(), 1u) << model;
    EXPECT_NE(panelLine(*r.keyWaits()[0], "Mag. :"), "") << model << r.keyWaits()[0]->all();
  }
}

TEST(DeltaTModelTable, MissingTableEndsTheRunNamingIt) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("saku-e2e-dt-data-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  for (const char* name : {"location.jpn", "ecad22.PRN"})
    std::filesystem::copy_file(dataDir() + "/" + name, dir / name);
  const std::string table = (dir / "deltat.tab").string();
  // Classic needs no table.
  const SakuRun classic = runSaku("0 1 0 0\n2024 4\nF10\n", "", dir.string());
  EXPECT_EQ(classic.status, 0) << classic.err;
  EXPECT_EQ(classic.keyWaits().size(), 1u);
  // Modern without it: its message on the console, standard output and standard error.
  const SakuRun missing = runSaku("0 1 0 0\n2024 4\nF10\n", "--delta-t modern", dir.string());
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(missing.keyWaits().empty());
  const std::string message = table + ": missing or unreadable";
  EXPECT_NE(missing.out.find(message), std::string::npos) << missing.out;
  EXPECT_NE(missing.err.find("saku: " + message), std::string::npos) << missing.err;
  ASSERT_FALSE(missing.screens.empty());
  EXPECT_TRUE(missing.screens.back().consoleHas(message)) << missing.screens.back().all();
  // A damaged one is named with its line.
  std::ofstream(table) << "# saku Delta T table\n-3001 10\n2000 x\n";
  const SakuRun damaged = runSaku("0 1 0 0\n2024 4\nF10\n", "--delta-t modern", dir.string());
  EXPECT_EQ(damaged.status, 1);
  EXPECT_NE(damaged.err.find(table + " damaged at line 3"), std::string::npos) << damaged.err;
  std::filesystem::remove_all(dir);
}

TEST(DeltaTModelOption, UsageNamesBothModelsAndRefusesOthers) {
  const SakuRun help = runSaku("", "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--delta-t MODEL"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("classic"), std::string::npos);
  EXPECT_NE(help.out.find("modern"), std::string::npos);
  for (const char* args : {"--delta-t newest", "--delta-t"}) {
    const SakuRun bad = runSaku("", args);
    EXPECT_EQ(bad.status, 2) << args;
    EXPECT_NE(bad.err.find("--delta-t"), std::string::npos) << args << bad.err;
  }
}

}  // namespace
}  // namespace saku::e2e
