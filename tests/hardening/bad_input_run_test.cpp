// Bad input given to the real program: damaged and empty element files, odd site tables,
// typed words out of range or no numbers, the smallest plotting step, and export
// directories that are missing, unwritable or oddly named. Each run is the saku binary,
// headless, on a script, with a time limit; what it shows is read from its screen dumps.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "hardening_support.h"

namespace saku::hardening {
namespace {

const char* const kMissingElementFile = "ベッセル要素ファイルがありません！";
const char* const kMissingElementFile2 = "EC****.prnファイルのあるディレクトリで起動して下さい。";
// Display type 0, step 1 minute, the Earth, every eclipse.
const std::string kSettings = "0 1 0 0\n";

std::string date(int year, int month, int day) {
  char b[64];
  std::snprintf(b, sizeof b, "DATE(UT) : %4d %2d %2d", year, month, day);
  return b;
}

// The date on each path map the run waited at, in order ("" for a wait without a map).
std::vector<std::string> mapDates(const SakuRun& r) {
  std::vector<std::string> dates;
  for (const Screen* s : r.keyWaits()) {
    std::string d;
    for (const auto& g : s->graphics)
      if (auto p = g.find("DATE(UT) : "); p != std::string::npos) d = g.substr(p);
    dates.push_back(d);
  }
  return dates;
}

class BadInput : public ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    if (!fs::exists(bundled("ecad22.PRN"))) GTEST_SKIP() << "no element catalogue in data/";
    data_ = root() / "data";
    fs::create_directories(data_);
  }
  // A data folder with the bundled site table and header, and the element files given.
  void useBundled(const std::string& name) { fs::copy_file(bundled(name), data_ / name); }
  void write(const std::string& name, const std::string& bytes) { spit(data_ / name, bytes); }
  SakuRun runScript(const std::string& script, const std::vector<std::string>& args = {},
          int limit = 120) {
    SakuRun r = runSaku(root() / "work", script, data_, args, limit);
    EXPECT_FALSE(r.timedOut) << "the run did not end within " << limit << " s";
    return r;
  }
  fs::path data_;
};

// ---- Element files ------------------------------------------------------------------------

// The 31 numbers of an entry (three lines) with the numbers from `first` to `last` (0-30,
// file order) replaced by `value`.
std::string withNumbers(const std::string& entry, int first, int last, const std::string& value) {
  std::istringstream in(entry);
  std::string out, word;
  for (int i = 0; in >> word; ++i) {
    out += i >= first && i <= last ? value : word;
    out += (i == 9 || i == 20 || i == 30) ? "\r\n" : " ";
  }
  return out;
}

TEST_F(BadInput, DamagedElementFileIsTreatedAsEndedAndNamed) {
  const std::string two = bundledEclipses("ecad22.PRN", 2);  // 1951-03-07, 1951-09-01
  const std::string third = bundledEclipses("ecad22.PRN", 3).substr(two.size());
  struct Case {
    const char* what;
    std::string tail;   // after the two good eclipses
    std::string where;  // the fault as standard error names it, when it is one number
  } cases[] = {
      {"a word that is no number", "1952 2 25 2 x\r\n", "entry 3 (line 7) cannot be read"},
      {"the file ends inside an eclipse", third.substr(0, third.size() / 2), ""},
      {"a number no eclipse has", "nan" + third.substr(4), "entry 3 (line 7) cannot be read"},
      {"binary bytes", std::string("\x00\xff\x1a\x80 12", 7), ""},
      // Numbers the computation would follow for hours or without end.
      {"a penumbral radius of a million Earth radii", withNumbers(third, 23, 23, "1e6"),
       "entry 3 (line 9) holds l1_0 = 1000000"},
      {"every Besselian number 1e300", withNumbers(third, 10, 30, "1e300"),
       "entry 3 (line 8) holds x0 = 1e+300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(data_);
    fs::create_directories(data_);
    useBundled("location.jpn");
    write("ecad22.PRN", two + c.tail);
    useBundled("ecad24.PRN");
    const SakuRun r = runScript(kSettings + "1951 1\nF7 F7 F10\n");
    EXPECT_EQ(r.status, 0) << r.err;
    // Both good eclipses are shown; NEXT at the damage goes on in the following file.
    EXPECT_EQ(mapDates(r), (std::vector<std::string>{date(1951, 3, 7), date(1951, 9, 1),
                                                     date(2201, 4, 4)}));
    EXPECT_NE(r.err.find("ecad22.PRN: damaged element file, entry 3"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(c.where), std::string::npos) << r.err;
    // The window user, who sees no standard error, reads it above the next map.
    int shown = 0;
    for (const auto& s : r.screens)
      if (s.wait == "key" && s.consoleHas("ecad22.PRN damaged at entry 3: read as ended"))
        ++shown;
    EXPECT_EQ(shown, 1);
  }
}

TEST_F(BadInput, DamagedElementFileWithoutAFollowingFileEndsTheRunWithTheMessages) {
  useBundled("location.jpn");
  write("ecad22.PRN", bundledEclipses("ecad22.PRN", 1) + "1951 9 1 3 abc\r\n");
  const SakuRun r = runScript(kSettings + "1951 1\nF7 F10\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(mapDates(r), std::vector<std::string>{date(1951, 3, 7)});
  EXPECT_NE(r.out.find(kMissingElementFile), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(kMissingElementFile2), std::string::npos) << r.out;
  ASSERT_FALSE(r.screens.empty());
  EXPECT_TRUE(r.screens.back().consoleHas(kMissingElementFile));
  EXPECT_NE(r.err.find("ecad24.PRN: element file missing"), std::string::npos) << r.err;
}

TEST_F(BadInput, EmptyElementFileIsPassedOver) {
  useBundled("location.jpn");
  write("ecad22.PRN", "");
  useBundled("ecad24.PRN");
  const SakuRun r = runScript(kSettings + "2000 1\nF10\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(mapDates(r), std::vector<std::string>{date(2201, 4, 4)});
}

TEST_F(BadInput, MissingElementFileForTheStartYear) {
  useBundled("location.jpn");
  useBundled("ecad24.PRN");  // a file is there, but not the one for 1999
  const SakuRun r = runScript(kSettings + "1999 8\nF10\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(mapDates(r).empty());
  EXPECT_NE(r.out.find(kMissingElementFile), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(kMissingElementFile2), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("ecad22.PRN: element file missing"), std::string::npos) << r.err;
}

// ---- The site table -----------------------------------------------------------------------

// Settings for the selection by magnitude at the site (least magnitude 0.5): the site dialog.
const std::string kMagnitudeSettings = "0 1 0 2 0.5\n";

// How often the run asked "SELECT CITY", and the screen of the first time (the site list).
int siteListPrompts(const SakuRun& r, const Screen** first) {
  int prompts = 0;
  for (const auto& s : r.screens)
    if (s.wait == "word" && s.consoleHas("SELECT CITY")) {
      ++prompts;
      if (*first == nullptr) *first = &s;
    }
  return prompts;
}

TEST_F(BadInput, EmptySiteTableAcceptsOnlyTypedCoordinates) {
  write("location.jpn", "");
  useBundled("ecad22.PRN");
  // 1 and 40 and 0 are no site here; 99 asks for the coordinates (Tokyo).
  const SakuRun r = runScript(kMagnitudeSettings + "1 40 0 99 139.7 35.7\n2009 1\nF10\n");
  EXPECT_EQ(r.status, 0) << r.err;
  int selectPrompts = 0;
  for (const auto& s : r.screens)
    if (s.wait == "word" && s.consoleHas("SELECT CITY")) {
      ++selectPrompts;
      EXPECT_FALSE(s.consoleHas(" 1: ")) << "an empty table lists no site";
    }
  EXPECT_EQ(selectPrompts, 4);  // asked again after 1, 40 and 0
  bool askedForLongitude = false;
  for (const auto& s : r.screens) askedForLongitude |= s.consoleHas("Enter longitude");
  EXPECT_TRUE(askedForLongitude);
  // The total eclipse of 2009 July 22 is the first of 2009 reaching 0.5 at Tokyo.
  EXPECT_EQ(mapDates(r), std::vector<std::string>{date(2009, 7, 22)});
}

TEST_F(BadInput, SiteTableOfMoreThanFortyLongAndBrokenLines) {
  std::string file = "; a comment line does not count\r\n";
  for (int i = 1; i <= 45; ++i) {
    std::string name = "S" + std::to_string(i);
    if (i == 3) name += "\xFF\x80\x81";                 // no Shift-JIS: shown as U+FFFD
    if (i == 5) name = "\x93\x8c\x8b\x9e";              // 東京
    if (i == 7) name += std::string(120, 'n');          // beyond the 78 bytes read of a line
    file += name + ",139.7,35.7,-3000,4000\r\n";
    if (i == 9) file += std::string(3000, 'z') + "\r\n";  // a very long line is one site
  }
  write("location.jpn", file);
  useBundled("ecad22.PRN");
  // 41 is beyond the 40 sites read; 40 is accepted.
  const SakuRun r = runScript(kMagnitudeSettings + "41 40\n2009 1\nF10\n");
  EXPECT_EQ(r.status, 0) << r.err;
  const Screen* list = nullptr;
  const int selectPrompts = siteListPrompts(r, &list);
  EXPECT_EQ(selectPrompts, 2);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->consoleHas(" 3: S3\uFFFD\uFFFD\uFFFD "));
  EXPECT_TRUE(list->consoleHas(" 5: 東京 "));
  EXPECT_TRUE(list->consoleHas("40: S39 "));  // the 3000-byte line took number 10
  EXPECT_FALSE(list->consoleHas("41:"));
  EXPECT_EQ(mapDates(r), std::vector<std::string>{date(2009, 7, 22)});
}

// Entries whose numbers name no place are left out and named, on standard error and in
// yellow below the site list; a file with CR-only line ends reads line by line.
TEST_F(BadInput, SiteTableWithOutOfRangeEntriesAndCrLineEnds) {
  write("location.jpn",
        ";sites\rTokyo,139.7,35.7,-3000,4000\rFar,99999999999,35,-3000,4000\r"
        "Pole,10,95,-3000,4000\rOsaka,135.5,34.7,-3000,4000\r");
  useBundled("ecad22.PRN");
  const SakuRun r = runScript(kMagnitudeSettings + "3 1\n2009 1\nF10\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("location.jpn lines 3, 4: longitude or latitude out of range, skipped"),
            std::string::npos)
      << r.err;
  const Screen* list = nullptr;
  const int selectPrompts = siteListPrompts(r, &list);
  EXPECT_EQ(selectPrompts, 2);  // 3 is no site: two are left
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->consoleHas(" 1: Tokyo "));
  EXPECT_TRUE(list->consoleHas(" 2: Osaka "));
  EXPECT_FALSE(list->consoleHas("Far"));
  EXPECT_EQ(list->console.at(22),
            "  location.jpn lines 3, 4: longitude or latitude out of range, skipped");
  EXPECT_EQ(mapDates(r), std::vector<std::string>{date(2009, 7, 22)});
}

// A binary site file is no list of sites: the sites before its damage are listed, the line
// is named on standard error and in yellow below the list.
TEST_F(BadInput, SiteTableWithBytesThatAreNoTextEndsThere) {
  write("location.jpn", std::string("Tokyo,139.7,35.7,-3000,4000\r\n\x7f" "ELF\x02\x01\0\0,0,0\r\n"
                                    "Osaka,135.5,34.7,-3000,4000\r\n", 67));
  useBundled("ecad22.PRN");
  const SakuRun r = runScript(kMagnitudeSettings + "2 1\n2009 1\nF10\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("saku: location.jpn damaged at line 2: bytes that are no text, read as ended"),
            std::string::npos)
      << r.err;
  const Screen* list = nullptr;
  EXPECT_EQ(siteListPrompts(r, &list), 2);  // 2 is no site: only Tokyo is left
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->consoleHas(" 1: Tokyo "));
  EXPECT_FALSE(list->consoleHas("Osaka"));
  EXPECT_EQ(list->console.at(22), "  location.jpn damaged at line 2: bytes that are no text, read as ended");
  EXPECT_EQ(mapDates(r), std::vector<std::string>{date(2009, 7, 22)});
}

// PLACE with typed coordinates far out: the same meridian, latitude 0, and every line of the
// report within the screen (99999999999 once gave local times like "6666666652:22:40").
TEST_F(BadInput, TypedSiteFarBeyondAnyTurn) {
  useBundled("ecad22.PRN");
  useBundled("location.jpn");
  for (const char* lonLat : {"99999999999 95", "1e308 -1e308"}) {
    SCOPED_TRACE(lonLat);
    const SakuRun r = runScript(std::string("0 60 0 0\n2024 4\nF1\n99\n") + lonLat + "\nF10\n");
    EXPECT_EQ(r.status, 0) << r.err;
    const auto waits = r.keyWaits();
    ASSERT_GE(waits.size(), 2u);
    const Screen& report = *waits[1];
    bool location = false;
    for (const std::string& g : report.graphics) {
      // "X Y COLOUR TEXT": the text stays within the 80 columns of the screen.
      std::size_t at = 0;
      for (int field = 0; field < 3; ++field) at = g.find(' ', at) + 1;
      EXPECT_LE(g.size() - at, 100u) << g;  // 80 cells; the degree signs take more bytes
      EXPECT_EQ(g.find("66666"), std::string::npos) << g;
      if (g.find("Location") != std::string::npos) {
        location = true;
        EXPECT_NE(g.find("Lat:   0.00"), std::string::npos) << g;
        EXPECT_NE(g.find(std::string(lonLat)[0] == '9' ? "Lon: -81.00" : "Lon: -64.00"),
                  std::string::npos)
            << g;
      }
    }
    EXPECT_TRUE(location);
  }
}

// ---- Typed words and the year and month limits --------------------------------------------

TEST_F(BadInput, YearAndMonthAtAndBeyondTheirLimitsAndWordsThatAreNoNumbers) {
  for (const char* f : {"ecbc28.PRN", "ecbc00.PRN", "ecad02.PRN", "ecad22.PRN", "ecad40.PRN"})
    useBundled(f);
  useBundled("location.jpn");
  struct Case {
    const char* year;
    const char* month;
    std::string shown;  // the first path map
  } cases[] = {
      // After the last eclipse (4000-08-13): no map, the end-of-catalogue message instead.
      {"4000", "12.5", ""},
      {"4000", "12", ""},
      {"4000", "8.5", ""},
      {"4000", "8", date(4000, 8, 13)},
      {"4000.5", "1", date(1, 6, 10)},       // beyond 4000: year 1
      {"-3001", "6", date(1, 6, 10)},        // at -3001: year 1
      {"-3000", "0.5", "DATE(UT) : -3000  4 10"},
      {"1999", "13", date(1999, 2, 16)},     // month 13: 1
      {"1999", "12.5", date(2000, 2, 5)},    // from 16 December on
      {"1999", "0.4", date(1999, 2, 16)},    // below 0.5: 1
      {"abc", "xyz", date(0, 6, 20)},        // no numbers: year 0, month 0 -> 1
      {"\xff\x93", "\x81\x40", date(0, 6, 20)},  // bytes that are no text at all: the same
      {"1999abc", "8.x", date(1999, 8, 11)}, // conversion stops at the first letter
      // Cut to 29 bytes, still far beyond 4000: year 1; month "8" from 8 followed by junk.
      {"199900000000000000000000000000000000000000", "8", date(1, 12, 3)},
      {"1e999", "1e999", date(0, 6, 20)},    // too large for a double: read as 0, like a word
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.year) + " / " + c.month);
    const SakuRun r = runScript(kSettings + c.year + " " + c.month + "\nF10\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(mapDates(r), std::vector<std::string>{c.shown});
    const auto waits = r.keyWaits();
    ASSERT_FALSE(waits.empty());
    EXPECT_EQ(waits.front()->consoleHas("ベッセル要素ファイルがおしまいです。"), c.shown.empty());
  }
}

TEST_F(BadInput, SmallestStepDrawsEveryInstantAndEnds) {
  for (const char* f : {"ecad22.PRN", "location.jpn"}) useBundled(f);
  // 0.0001 minutes: about 3.6 million instants for the eclipse of 1999 August 11.
  const SakuRun r = runScript("0 0.0001 0 0\n1999 8\nF10\n", {}, 600);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(mapDates(r), std::vector<std::string>{date(1999, 8, 11)});
  std::printf("[ note ] a path map at a step of 0.0001 minutes took %.1f s\n", r.seconds);
  RecordProperty("seconds", std::to_string(r.seconds));
}

// ---- Export directories -------------------------------------------------------------------

class Export : public BadInput {
 protected:
  void SetUp() override {
    BadInput::SetUp();
    if (IsSkipped()) return;
    for (const char* f : {"ecad22.PRN", "location.jpn", "echead.prn"}) useBundled(f);
  }
  // The console of the wait after SAVE (and after LINE when asked).
  static std::string consoleAfter(const SakuRun& r, std::size_t wait) {
    const auto waits = r.keyWaits();
    if (wait >= waits.size()) return "";
    std::string all;
    for (const auto& l : waits[wait]->console) all += l + "\n";
    return all;
  }
};

TEST_F(Export, DirectoryThatCannotBeWrittenGivesAMessageNamingTheFileAndNoFiles) {
  fs::create_directories(root() / "a file's folder");
  spit(root() / "plain file", "x");
  struct Case {
    const char* what;
    fs::path dir;
  } cases[] = {
      {"missing", root() / "no such folder" / "out"},
      {"below a plain file", root() / "plain file" / "out"},
      {"not writable", "/proc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SAVE, then LINE from 135 E in steps of 1 degree: both name the file they could not write.
    const SakuRun r = runScript(kSettings + "1999 8\nF4 F2 135 1\nF10\n", {c.dir.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string save = consoleAfter(r, 1);
    EXPECT_NE(save.find("SAVE: cannot create"), std::string::npos) << save;
    EXPECT_NE(save.find("north.prn"), std::string::npos) << save;
    const std::string line = consoleAfter(r, 2);
    EXPECT_NE(line.find("central.prn could not be written"), std::string::npos) << line;
    EXPECT_FALSE(fs::exists(root() / "no such folder"));
  }
}

TEST_F(Export, DirectoryWithoutWritePermission) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  const fs::path out = root() / "read-only";
  fs::create_directories(out);
  ::chmod(out.c_str(), 0555);
  const SakuRun r = runScript(kSettings + "1999 8\nF4 F10\n", {out.string()});
  ::chmod(out.c_str(), 0755);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(consoleAfter(r, 1).find("SAVE: cannot create"), std::string::npos);
  EXPECT_TRUE(filesUnder(out).empty());
}

TEST_F(Export, MissingHeaderFileGivesAMessageAndNoCombinedFile) {
  fs::remove(data_ / "echead.prn");
  const fs::path out = root() / "out";
  fs::create_directories(out);
  const SakuRun r = runScript(kSettings + "1999 8\nF4 F10\n", {out.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string save = consoleAfter(r, 1);
  EXPECT_NE(save.find("echead.prn"), std::string::npos) << save;
  for (const std::string& f : filesUnder(out))
    EXPECT_EQ(f.find(".llm"), std::string::npos) << f << " left behind";
}

// An export folder named by 130,000 characters cannot exist: both failures are named with
// the end of the path on their console rows (the path is cut in one step, where cutting one
// character per pass once took over a minute for each message).
TEST_F(Export, FolderNameOfAHundredAndThirtyThousandCharacters) {
  const std::string out = (root() / std::string(130000, 'd')).string() + "/out";
  const SakuRun r = runScript(kSettings + "1999 8\nF4 F2 135 1\nF10\n", {out});
  EXPECT_EQ(r.status, 0) << r.err;
  const auto waits = r.keyWaits();
  ASSERT_GE(waits.size(), 3u);
  EXPECT_EQ(waits[1]->console.at(0), std::string(29, ' ') + "SAVE: cannot create ..." +
                                         std::string(14, 'd') + "/out/north.prn");
  EXPECT_NE(consoleAfter(r, 2).find("central.prn could not be written"), std::string::npos);
  bool pathRow = false;
  for (const std::string& line : waits[2]->console)
    pathRow |= line == "  ..." + std::string(75 - 3 - 16, 'd') + "/out/central.prn";
  EXPECT_TRUE(pathRow) << consoleAfter(r, 2);
}

TEST_F(Export, LongDirectoryNameWithBlanksAndNonAsciiCharacters) {
  const fs::path out = root() / ("export dir 日蝕 " + std::string(150, 'x')) /
                       (" second level " + std::string(150, 'y') + " ");
  fs::create_directories(out);
  ASSERT_GT(out.string().size(), 300u);
  const SakuRun r = runScript(kSettings + "1999 8\nF4 F2 135 1\nF10\n", {out.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(filesUnder(out), (std::vector<std::string>{"199908.llm", "central.prn"}));
  const std::string llm = slurp(out / "199908.llm");
  std::string header = slurp(bundled("echead.prn"));
  EXPECT_EQ(llm.compare(0, header.size(), header), 0) << "the combined file begins with the header";
  EXPECT_NE(llm.find("poly 91 * * \r\n"), std::string::npos);
  EXPECT_EQ(llm.substr(llm.size() - 3), ";\r\n");
  EXPECT_EQ(consoleAfter(r, 1).find("SAVE:"), std::string::npos) << "no error shown";
}

}  // namespace
}  // namespace saku::hardening
