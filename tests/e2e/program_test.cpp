// The real program, headless, on the bundled data and on small fixture folders: the main
// loop's cycles, the searches, the screens and the files, checked through the screen dumps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "saku_run.h"

namespace saku::e2e {
namespace {

const Screen* pathMapOf(const SakuRun& r, const std::string& date) {
  for (const Screen* s : r.keyWaits())
    if (s->hasText("8 39 15 DATE(UT) : " + date)) return s;
  return nullptr;
}

class Bundled : public BundledCatalogue {};

TEST_F(Bundled, FirstRunShowsTheDialogsThenThePathMapAndEnds) {
  const SakuRun r = runSaku("0 1 0 0\n2024 4\nF10\n");
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_GE(r.screens.size(), 6u);
  // The settings dialog: the title in yellow at (8, 1) and the first prompt at (9, 5).
  EXPECT_EQ(r.screens[0].wait, "word");
  EXPECT_EQ(r.screens[0].console[0],
            "            日蝕経路プログラム　ＳＡＫＵ 　Ver.2.32  1996.04.08");
  EXPECT_EQ(r.screens[0].console[4], "        Display Type ( Color = 0/ B/W = 1)           :");
  // Answers echo as typed.
  EXPECT_EQ(r.screens[1].console[4], "        Display Type ( Color = 0/ B/W = 1)           : 0");
  // The Year/Month dialog after the settings.
  const Screen* year = nullptr;
  for (const auto& s : r.screens)
    if (s.consoleHas("Year  :")) { year = &s; break; }
  ASSERT_NE(year, nullptr);
  EXPECT_EQ(year->console[6], "              Year  :");
  const Screen* map = pathMapOf(r, "2024  4  8");
  ASSERT_NE(map, nullptr) << r.out;
  EXPECT_TRUE(map->hasText("8 54 15 CENTRAL TOTAL ECLIPSE"));
  EXPECT_TRUE(map->hasText("8 86 15 JD/Saros : 2460409.26/139"));
  EXPECT_TRUE(map->hasText("32 382 2 PLACE "));
  EXPECT_TRUE(map->hasText("200 382 2       "));  // no output directory: SAVE is blank
  EXPECT_EQ(r.screens.back().wait, "end");
}

TEST_F(Bundled, EscEndsTheRunLikeEnd) {
  const SakuRun r = runSaku("0 1 0 0 2024 4 ESC\n");
  EXPECT_EQ(r.status, 0);
  ASSERT_FALSE(r.screens.empty());
  EXPECT_EQ(r.screens.back().wait, "end");
  // END closes the screen: nothing is left on it.
  for (const auto& line : r.screens.back().console) EXPECT_EQ(line, "");
  EXPECT_TRUE(r.screens.back().graphics.empty());
}

TEST_F(Bundled, EndOfTheScriptEndsTheRunCleanly) {
  const SakuRun r = runSaku("0 1 0 0 2024\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.screens.back().wait, "end");
}

TEST_F(Bundled, SearchesByTypeSarosAndMagnitudeAtTheSite) {
  struct Case {
    const char* what;
    std::string script;
    std::vector<std::string> dates;  // the path maps shown, in order
  } cases[] = {
      {"central totals from 2024 1", "0 1 0 1 2 2024 1 F7 F10", {"2024  4  8", "2026  8 12"}},
      {"Saros 139 from 2024 4", "0 1 0 3 139 2024 4 F10", {"2042  4 20"}},
      {"hybrids from 2020", "0 1 0 1 4 2020 1 F7 F10", {"2023  4 20", "2031 11 14"}},
  };
  for (const auto& c : cases) {
    const SakuRun r = runSaku(c.script);
    EXPECT_EQ(r.status, 0) << c.what;
    std::vector<std::string> shown;
    for (const Screen* s : r.keyWaits())
      for (const auto& g : s->graphics)
        if (g.rfind("8 39 15 DATE(UT) : ", 0) == 0) shown.push_back(g.substr(19));
    EXPECT_EQ(shown, c.dates) << c.what;
  }
}

TEST_F(Bundled, MagnitudeAtTheSiteShowsTheObserverLines) {
  // Tokyo is site 6 of the bundled table; least magnitude 0.9 from January 2000.
  const SakuRun r = runSaku("0 1 0 2 0.9 6 2000 1 F10");
  EXPECT_EQ(r.status, 0);
  // The site list comes up titled for the settings.
  bool listed = false;
  for (const auto& s : r.screens)
    if (s.consoleHas("　観測地設定") && s.consoleHas("   6: 東京")) listed = true;
  EXPECT_TRUE(listed);
  const auto waits = r.keyWaits();
  ASSERT_EQ(waits.size(), 1u);
  const Screen& map = *waits[0];
  EXPECT_TRUE(map.hasText("8 39 15 DATE(UT) : 2008  8  1")) << map.all();
  bool mag = false, alt = false;
  for (const auto& g : map.graphics) {
    if (g.rfind("536 353 15 Mag. : ", 0) == 0) mag = std::stod(g.substr(18)) > 0.9;
    if (g.rfind("536 368 15 Alt. : ", 0) == 0) alt = std::stod(g.substr(18)) > -15.0;
  }
  EXPECT_TRUE(mag && alt) << map.all();
}

TEST_F(Bundled, PlaceAndLineFollowEachOtherAndMapReturns) {
  // PLACE at a typed site in the 2024 path, LINE from 110 W by 5 degrees, PLACE again at
  // Tokyo (site 6), MAP, END.
  const SakuRun r = runSaku("0 1 0 0 2024 4\nF1 99 -104.14 25.29\nF2 -110 5\nF1 6\nF3 F10\n");
  EXPECT_EQ(r.status, 0) << r.err;
  const auto waits = r.keyWaits();
  ASSERT_EQ(waits.size(), 5u);
  const Screen& place = *waits[1];
  bool umbra = false;
  for (const auto& g : place.graphics)
    if (g.find(" First Umbra    Contact") != std::string::npos) umbra = true;
  EXPECT_TRUE(umbra) << place.all();
  const Screen& line = *waits[2];
  EXPECT_NE(line.console[6].find("LON.    NORTH   CENTER  SOUTH"), std::string::npos);
  EXPECT_EQ(line.console[9].substr(0, 9), "  -110.00");
  EXPECT_EQ(line.console[19].substr(0, 9), "   -60.00");
  const Screen& tokyo = *waits[3];
  bool notSeen = false;
  for (const auto& g : tokyo.graphics)
    if (g.find("ここでは日食は見られません。") != std::string::npos) notSeen = true;
  EXPECT_TRUE(notSeen) << tokyo.all();
  // MAP: the path map is shown again, the report's console is gone.
  EXPECT_TRUE(waits[4]->hasText("8 39 15 DATE(UT) : 2024  4  8"));
  for (const auto& c : waits[4]->console) EXPECT_EQ(c.find("LON."), std::string::npos);
}

TEST_F(Bundled, SaveAndLineWriteIntoTheOutputDirectory) {
  const auto out = std::filesystem::temp_directory_path() / ("saku-e2e-out-" + std::to_string(::getpid()));
  std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);
  const SakuRun r = runSaku("0 1 0 0 2024 4\nF4\nF2 -110 5\nF10\n", "'" + out.string() + "'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.keyWaits().front()->hasText("200 382 2 SAVE  "));
  const std::string llm = slurp(out / "202404.llm");
  ASSERT_FALSE(llm.empty());
  EXPECT_EQ(llm.rfind(slurp(dataDir() + "/echead.prn"), 0), 0u);  // the header first
  EXPECT_NE(llm.find("poly 91 * * \r\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(out / "north.prn"));
  EXPECT_FALSE(std::filesystem::exists(out / "center.prn"));
  const std::string central = slurp(out / "central.prn");
  EXPECT_NE(central.find(" Date     : 2024  4  8 : "), std::string::npos);
  EXPECT_NE(central.find("CENTRAL TOTAL ECLIPSE \r\n"), std::string::npos);
  std::filesystem::remove_all(out);
}

TEST_F(Bundled, AutomaticRunWalksToTheEndOfTheCatalogue) {
  const SakuRun r = runSaku("0 60 0 0 3990 1 F6 F10\n");
  EXPECT_EQ(r.status, 0);
  const auto waits = r.keyWaits();
  ASSERT_GE(waits.size(), 2u);
  // The automatic run ends with the catalogue's end message; the loop then waits for a key.
  EXPECT_TRUE(waits.back()->consoleHas("ベッセル要素ファイルがおしまいです。")) << waits.back()->all();
  for (const auto& s : r.screens) {
    EXPECT_EQ(s.all().find("nan"), std::string::npos);
    EXPECT_EQ(s.all().find("inf"), std::string::npos);
  }
}

// The dates of the path maps and the console's message lines at each wait for a key.
std::vector<std::string> keyWaitSummary(const SakuRun& r) {
  std::vector<std::string> out;
  for (const Screen* s : r.keyWaits()) {
    std::string what;
    for (const auto& g : s->graphics)
      if (g.rfind("8 39 15 DATE(UT) : ", 0) == 0) what += g.substr(19);
    for (const auto& c : s->console)
      if (c.find("おしまいです") != std::string::npos || c.find("サロス") != std::string::npos)
        what += c;
    if (s->consoleHas("LON.    NORTH")) what += "LINE";
    for (const auto& g : s->graphics)
      if (g.find("Location : ") != std::string::npos) what += "PLACE";
    out.push_back(what);
  }
  return out;
}

TEST_F(Bundled, MainLoopTransitions) {
  const std::string end = "  ベッセル要素ファイルがおしまいです。　";
  struct Case {
    const char* what;
    std::string script;
    std::vector<std::string> waits;  // keyWaitSummary
  } cases[] = {
      // NEXT after the end of the catalogue repeats the message (the file stays at its end);
      // YEAR then asks for a new start month and searches from it.
      {"end of the catalogue", "0 60 0 0 4000 8 F7 F7 F8 2024 4 F10",
       {"4000  8 13", end, end, "2024  4  8"}},
      // STOP held in the automatic pause ends the run on the eclipse shown; MAP while the
      // path map is shown does nothing but keep waiting.
      {"automatic run stopped", "0 60 0 0 2024 4 F6 F5 F3 F10",
       {"2024  4  8", "2024 10  2", "2024 10  2"}},
      // PLACE, LINE and PLACE again replace one another; NEXT from a report goes on to the
      // next eclipse's path map, AT/STR from a report starts the automatic run.
      {"reports", "0 60 0 0 2024 4 F1 1 F2 -110 5 F1 1 F7 F2 -110 5 F6 F5 F10",
       {"2024  4  8", "PLACE", "LINE", "PLACE", "2024 10  2", "LINE",
        "2025  3 29"}},
      // MODE: the settings again, then the Year/Month dialog and a new search.
      {"mode", "0 60 0 0 2024 4 F9 0 60 0 1 3 2030 1 F10", {"2024  4  8", "2030  6  1"}},
  };
  for (const auto& c : cases) {
    const SakuRun r = runSaku(c.script);
    EXPECT_EQ(r.status, 0) << c.what << r.err;
    EXPECT_EQ(keyWaitSummary(r), c.waits) << c.what;
  }
}

class Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("saku-e2e-data-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void copyFromData(const std::string& name) {
    std::filesystem::copy_file(dataDir() + "/" + name, dir_ / name);
  }
  std::filesystem::path dir_;
};

TEST_F(Fixture, MissingSiteTableEndsWithItsMessage) {
  const SakuRun r = runSaku("0 1 0 0 2024 4 F10", "", dir_.string());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("都市情報ファイルがありません！"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("LOCATION.JPNファイルのあるディレクトリで起動して下さい。"), std::string::npos);
}

TEST_F(Fixture, MissingElementFileEndsWithItsMessage) {
  copyFromData("location.jpn");
  const SakuRun r = runSaku("0 1 0 0 2024 4 F10", "", dir_.string());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("ベッセル要素ファイルがありません！"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("EC****.prnファイルのあるディレクトリで起動して下さい。"), std::string::npos);
  ASSERT_FALSE(r.screens.empty());
  EXPECT_TRUE(r.screens.back().consoleHas("ベッセル要素ファイルがありません！"));
}

TEST_F(Fixture, FixtureElementFileForTwentyTwentyFour) {
  copyFromData("location.jpn");
  // One eclipse: the worked-example geometry under a 2024 date.
  std::ofstream(dir_ / "ecad22.PRN", std::ios::binary)
      << "2024 4 8 2 1.05 0.3 2460409.26 0 139 18\r\n"
         "0.1 0.55 0 -0.000008 0.25 -0.15 -0.0001 0.000002 20 0.004 0\r\n"
         "100 15.004 0.54 0.0001 -0.00001 -0.006 0.0001 -0.00001 0.0046 0.00458\r\n";
  const SakuRun r = runSaku("0 1 0 0\n2024 4\nF7\nF10\n", "", dir_.string());
  const auto waits = r.keyWaits();
  ASSERT_EQ(waits.size(), 1u);
  EXPECT_TRUE(waits[0]->hasText("8 39 15 DATE(UT) : 2024  4  8"));
  EXPECT_TRUE(waits[0]->hasText("8 54 15 CENTRAL TOTAL ECLIPSE"));
  // NEXT runs past the file's end into the missing ecad24.PRN: the run ends there, as for
  // a missing file at the start.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("ベッセル要素ファイルがありません！"), std::string::npos) << r.out;
}

TEST_F(Fixture, AFileWithoutEclipsesIsSkippedWhateverTheSelection) {
  copyFromData("location.jpn");
  copyFromData("ecad22.PRN");
  copyFromData("ecad26.PRN");
  // ecad24.PRN is damaged at its first entry: it holds no eclipse the search can use.
  std::ofstream(dir_ / "ecad24.PRN", std::ios::binary) << "garbage\r\n";
  struct Case {
    const char* what;
    std::string script;
    std::vector<std::string> dates;
  } cases[] = {
      {"every eclipse", "0 60 0 0 2300 1 F10", {"2401  1 14"}},
      // Nothing from an earlier search, nor the empty record of the start, is shown.
      {"every type but partial", "0 60 0 1 7 2300 1 F10", {"2401  1 14"}},
      {"after an earlier search", "0 60 0 1 7 2024 4 F8 2300 1 F10",
       {"2024  4  8", "2401  1 14"}},
      {"Saros from the typed year", "0 60 0 3 157 2300 1 F10", {"2401  1 14"}},
  };
  for (const auto& c : cases) {
    const SakuRun r = runSaku(c.script, "", dir_.string());
    EXPECT_EQ(r.status, 0) << c.what << r.err;
    EXPECT_NE(r.err.find("ecad24.PRN"), std::string::npos) << c.what;
    EXPECT_EQ(keyWaitSummary(r), c.dates) << c.what;
  }
}

}  // namespace
}  // namespace saku::e2e
