// Where the data files are read: --data, else the working directory when it holds element
// files, else the installed share/saku beside the program; and what is said when none does.
// First the lookup on folders made here, then the real program copied into an installation
// tree and started from folders that hold (or lack) data.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../e2e/saku_run.h"
#include "catalogue/data_directory.h"

namespace saku {
namespace {

namespace fs = std::filesystem;

// A scratch tree: a folder with an element file, one with only a site table, an installation
// prefix with its data, and one with an empty data folder.
class DataTree : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("saku-lookup-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    for (const char* d : {"with", "without", "given", "prefix/bin", "prefix/share/saku",
                          "bare/bin", "bare/share/saku"})
      fs::create_directories(root_ / d);
    std::ofstream(root_ / "with" / "ecad22.PRN") << "\n";
    std::ofstream(root_ / "without" / "location.jpn") << "\n";
    std::ofstream(root_ / "prefix/share/saku" / "ecbc28.PRN") << "\n";
  }
  void TearDown() override { fs::remove_all(root_); }
  std::string at(const std::string& p) const { return (root_ / p).string(); }
  fs::path root_;
};

struct LookupCase {
  const char* name;
  const char* dataOption;  // "" = not given
  const char* working;
  const char* executable;  // "" = unknown
  const char* directory;   // expected; "" = the working directory
  bool found;
  int places;
};

TEST_F(DataTree, EachPlaceInItsTurn) {
  const LookupCase cases[] = {
      // --data is taken as it stands, even without element files and with a working
      // directory that has them.
      {"given", "given", "with", "prefix/bin/saku", "given", false, 1},
      {"working directory", "", "with", "prefix/bin/saku", "", true, 1},
      // A site table alone does not make a data folder; the installed one is next.
      {"installed", "", "without", "prefix/bin/saku", "prefix/share/saku", true, 2},
      {"none", "", "without", "bare/bin/saku", "", false, 2},
      {"no executable known", "", "without", "", "", false, 1},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.name);
    const DataLookup r = findDataDirectory(*c.dataOption ? at(c.dataOption) : "", at(c.working),
                                           *c.executable ? at(c.executable) : "");
    EXPECT_EQ(r.directory, *c.directory ? at(c.directory) : "");
    EXPECT_EQ(r.found, c.found);
    ASSERT_EQ(static_cast<int>(r.places.size()), c.places);
    if (!*c.dataOption) {
      EXPECT_EQ(r.places[0].directory, at(c.working));
      EXPECT_EQ(r.places[0].role, "working directory");
    }
  }
}

TEST_F(DataTree, InstalledFolderIsBesideTheBinaryFolder) {
  EXPECT_EQ(installedDataDirectory("/opt/saku/bin/saku"), "/opt/saku/share/saku");
  EXPECT_EQ(installedDataDirectory("/usr/bin/saku"), "/usr/share/saku");
  EXPECT_EQ(installedDataDirectory(""), "");
  // The running program is found with its links resolved.
  const std::string self = runningExecutablePath();
  ASSERT_FALSE(self.empty());
  EXPECT_TRUE(fs::path(self).is_absolute());
  EXPECT_TRUE(fs::equivalent(self, "/proc/self/exe"));
}

TEST_F(DataTree, MessageNamesEveryPlaceLookedAt) {
  const DataLookup none = findDataDirectory("", at("without"), at("bare/bin/saku"));
  EXPECT_EQ(describeDataLookup(none),
            "saku: places looked at for the data files:\n"
            "saku:   " + at("without") + " (working directory): no element file\n"
            "saku:   " + at("bare/share/saku") + " (installed data): no element file\n"
            "saku: no place held the element files; start saku in their folder or name it "
            "with --data DIR\n");
  const DataLookup installed = findDataDirectory("", at("without"), at("prefix/bin/saku"));
  EXPECT_EQ(describeDataLookup(installed),
            "saku: places looked at for the data files:\n"
            "saku:   " + at("without") + " (working directory): no element file\n"
            "saku:   " + at("prefix/share/saku") + " (installed data): used\n");
  EXPECT_EQ(describeDataPlaces(installed),
            "looked in " + at("without") + " (working directory: no element file), " +
                at("prefix/share/saku") + " (installed data: used)");
  const DataLookup given = findDataDirectory(at("given"), at("with"), at("prefix/bin/saku"));
  EXPECT_EQ(describeDataPlaces(given), "looked in " + at("given") + " (--data: used, holds no element file)");
  EXPECT_EQ(describeDataLookup(given),
            "saku: places looked at for the data files:\n"
            "saku:   " + at("given") + " (--data): used, holds no element file\n"
            "saku: the folder named with --data holds no element file\n");
}

// ---- The real program in an installation tree --------------------------------------------

struct SakuResult {
  int status = -1;
  std::string out, err;
  std::vector<e2e::Screen> screens;
  const e2e::Screen* pathMapOf(const std::string& date) const {
    for (const auto& s : screens)
      if (s.wait == "key" && s.hasText("8 39 15 DATE(UT) : " + date)) return &s;
    return nullptr;
  }
};

class InstalledProgram : public DataTree {
 protected:
  void SetUp() override {
    DataTree::SetUp();
    if (!e2e::catalogueBundled()) GTEST_SKIP() << "no element catalogue in data/";
    // A copy, not a link: the program finds its data from where its file really is.
    for (const char* p : {"prefix", "bare"})
      fs::copy_file(SAKU_BINARY, root_ / p / "bin/saku", fs::copy_options::overwrite_existing);
    fs::remove(root_ / "prefix/share/saku/ecbc28.PRN");
    for (const auto& e : fs::directory_iterator(e2e::dataDir()))
      fs::create_symlink(e.path(), root_ / "prefix/share/saku" / e.path().filename());
  }
  // Runs <prefix>/bin/saku --headless --screens S <args> in `working` on the script; with
  // interactive false, <prefix>/bin/saku <args> (a subcommand).
  SakuResult run(const std::string& prefix, const std::string& working, const std::string& args,
          const std::string& script = "0 1 0 0\n2024 4\nF10\n", bool interactive = true) {
    const fs::path screens = root_ / ("screens-" + std::to_string(++runs_));
    fs::create_directories(screens);
    std::ofstream(root_ / "script.txt") << script;
    const std::string options =
        interactive ? "--headless --screens '" + screens.string() + "' " : std::string();
    const std::string cmd = "cd '" + at(working) + "' && timeout 120 '" + at(prefix) +
                            "/bin/saku' " + options + args +
                            " < '" + at("script.txt") + "' > '" + at("out.txt") + "' 2> '" +
                            at("err.txt") + "'";
    const int raw = std::system(cmd.c_str());
    SakuResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = e2e::slurp(root_ / "out.txt");
    r.err = e2e::slurp(root_ / "err.txt");
    for (int i = 1;; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "%03d.txt", i);
      if (!fs::exists(screens / name)) break;
      r.screens.push_back(e2e::parseScreen(e2e::slurp(screens / name)));
    }
    return r;
  }
  // The working folder of a user who keeps their own catalogue: one eclipse on 2024 May 1.
  void writeOwnCatalogue(const std::string& folder) {
    fs::copy_file(e2e::dataDir() + "/location.jpn", root_ / folder / "location.jpn",
                  fs::copy_options::overwrite_existing);
    std::ofstream(root_ / folder / "ecad22.PRN", std::ios::binary)
        << "2024 5 1 2 1.05 0.3 2460432.26 0 139 18\r\n"
           "0.1 0.55 0 -0.000008 0.25 -0.15 -0.0001 0.000002 20 0.004 0\r\n"
           "100 15.004 0.54 0.0001 -0.00001 -0.006 0.0001 -0.00001 0.0046 0.00458\r\n";
  }
  int runs_ = 0;
};

TEST_F(InstalledProgram, FromAnUnrelatedFolderTheInstalledDataIsRead) {
  const SakuResult r = run("prefix", "without", "");
  EXPECT_EQ(r.status, 0) << r.err;
  const e2e::Screen* map = r.pathMapOf("2024  4  8");
  ASSERT_NE(map, nullptr) << r.out << r.err;
  EXPECT_TRUE(map->hasText("8 54 15 CENTRAL TOTAL ECLIPSE"));
}

TEST_F(InstalledProgram, TheWorkingDirectoryComesBeforeTheInstalledData) {
  writeOwnCatalogue("with");
  const SakuResult r = run("prefix", "with", "");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.pathMapOf("2024  5  1"), nullptr) << r.out;
  EXPECT_EQ(r.pathMapOf("2024  4  8"), nullptr);
}

TEST_F(InstalledProgram, DataOptionComesBeforeTheWorkingDirectory) {
  writeOwnCatalogue("with");
  const SakuResult r = run("bare", "with", "--data '" + e2e::dataDir() + "'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.pathMapOf("2024  4  8"), nullptr) << r.out;
}

TEST_F(InstalledProgram, NothingFoundKeepsTheConsoleMessageAndNamesEveryPlace) {
  const SakuResult r = run("bare", "without", "");
  EXPECT_EQ(r.status, 1);
  // The working directory is used: its site table is read, then the console says what it
  // always said of the element files.
  EXPECT_NE(r.out.find("ベッセル要素ファイルがありません！"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("EC****.prnファイルのあるディレクトリで起動して下さい。"), std::string::npos);
  EXPECT_NE(r.err.find("saku: ecad22.PRN: element file missing"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("saku:   " + at("without") + " (working directory): no element file\n"),
            std::string::npos) << r.err;
  EXPECT_NE(r.err.find("saku:   " + at("bare/share/saku") + " (installed data): no element file\n"),
            std::string::npos) << r.err;
  EXPECT_NE(r.err.find("no place held the element files"), std::string::npos) << r.err;
}

TEST_F(InstalledProgram, AnElementFileMissingFromTheInstalledDataIsNamedWithThePlaces) {
  fs::remove(root_ / "prefix/share/saku/ecad22.PRN");
  const SakuResult r = run("prefix", "without", "");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("ベッセル要素ファイルがありません！"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find(at("prefix/share/saku") + "/ecad22.PRN: element file missing"),
            std::string::npos) << r.err;
  EXPECT_NE(r.err.find("saku:   " + at("prefix/share/saku") + " (installed data): used\n"),
            std::string::npos) << r.err;
}

// The batch front end looks in the same places and names them when a file is missing.
TEST_F(InstalledProgram, SubcommandsFindTheInstalledDataAndNameThePlaces) {
  const std::string eclipses = "eclipses --from 2024 --to 2024 --format csv";
  const SakuResult found = run("prefix", "without", eclipses, "", false);
  EXPECT_EQ(found.status, 0) << found.err;
  EXPECT_NE(found.out.find("2024-04-08,"), std::string::npos) << found.out;
  const SakuResult none = run("bare", "without", eclipses, "", false);
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("element files missing: ecad22.PRN; looked in " + at("without") +
                          " (working directory: no element file), " + at("bare/share/saku") +
                          " (installed data: no element file)\n"),
            std::string::npos) << none.err;
}

}  // namespace
}  // namespace saku
