// The interactive program's command line through the real binary: every option with a value
// also as --name=value, and the output folder of --output-default that the desktop entry
// starts the program with.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "saku_run.h"

namespace saku::e2e {
namespace {

namespace fs = std::filesystem;

TEST(CommandLine, AnOptionsValueMayFollowAnEqualsSign) {
  if (!catalogueBundled()) GTEST_SKIP() << "no element catalogue in data/";
  const std::string script = "0 1 0 0 2024 4 F10\n";
  const std::string data = "'" + dataDir() + "'";
  struct Case { std::string joined, apart; };
  const Case cases[] = {
      {"--lang=en", "--lang en"},
      {"--delta-t=modern", "--delta-t modern"},
      {"--data=" + data, "--data " + data},
      {"--scale=3 --lang=en", "--scale 3 --lang en"},
  };
  for (const Case& c : cases) {
    const SakuRun joined = runSaku(script, c.joined);
    const SakuRun apart = runSaku(script, c.apart);
    ASSERT_EQ(joined.status, 0) << c.joined << "\n" << joined.err;
    ASSERT_EQ(apart.status, 0) << c.apart;
    ASSERT_EQ(joined.screens.size(), apart.screens.size()) << c.joined;
    ASSERT_FALSE(joined.screens.empty());
    for (std::size_t i = 0; i < joined.screens.size(); ++i)
      EXPECT_EQ(joined.screens[i].all(), apart.screens[i].all()) << c.joined << " screen " << i + 1;
  }
  // The English screens are not the default ones: the option was taken, not skipped.
  EXPECT_NE(runSaku(script, "--lang=en").screens[0].all(), runSaku(script).screens[0].all());

  struct Bad { const char* args; const char* says; };
  const Bad bad[] = {
      {"--lang=fr", "--lang takes ja or en"},
      {"--lang=", "--lang takes ja or en"},
      {"--data=", "--data needs a directory"},
      {"--scale=0", "--scale takes a whole number from 1 to 8"},
      {"--headless=yes", "option --headless takes no value"},
      {"--output-default=yes", "option --output-default takes no value"},
      {"--nosuch=1", "unknown option --nosuch"},
  };
  for (const Bad& b : bad) {
    const SakuRun r = runSaku("", b.args);
    EXPECT_EQ(r.status, 2) << b.args;
    EXPECT_EQ(r.err.rfind(std::string("saku: ") + b.says + "\n", 0), 0u) << b.args << "\n" << r.err;
    EXPECT_TRUE(r.screens.empty()) << b.args;
  }
}

// Sets environment variables for the runs of one test and puts them back after it.
class Environment {
 public:
  void set(const char* name, const std::optional<std::string>& value) {
    if (!saved_.count(name)) {
      const char* was = std::getenv(name);
      saved_[name] = was ? std::optional<std::string>(was) : std::nullopt;
    }
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  }
  ~Environment() {
    for (const auto& [name, value] : saved_) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// The words the desktop entry starts saku with, after the program's name.
std::string desktopEntryArguments() {
  std::ifstream in(std::string(SAKU_SOURCE_DIR) + "/packaging/saku.desktop");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Exec=saku", 0) == 0) return line.substr(9);
  ADD_FAILURE() << "the desktop entry has no Exec=saku line";
  return "";
}

TEST(CommandLine, TheDesktopEntryWritesIntoAFolderOfTheDocumentsFolder) {
  if (!catalogueBundled()) GTEST_SKIP() << "no element catalogue in data/";
  const fs::path home = fs::temp_directory_path() / ("saku-e2e-home-" + std::to_string(::getpid()));
  fs::remove_all(home);
  fs::create_directories(home / "config");
  Environment env;
  env.set("HOME", home.string());
  env.set("XDG_CONFIG_HOME", (home / "config").string());
  env.set("XDG_DOCUMENTS_DIR", std::nullopt);
  const std::string arguments = desktopEntryArguments();
  const std::string script = "0 1 0 0 2024 4\nF4\nF2 -110 5\nF10\n";

  struct Case {
    const char* what;
    const char* userDirs;  // the line of user-dirs.dirs, or none
    const char* documentsVariable;
    fs::path folder;  // where the files are written, relative to HOME
  };
  const Case cases[] = {
      {"no user-dirs.dirs: the home folder", nullptr, nullptr, "saku"},
      {"user-dirs.dirs names it", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"", nullptr,
       "Dokumente/saku"},
      {"the environment names it", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"",
       "docs from the environment", "docs from the environment/saku"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(home / "config" / "user-dirs.dirs");
    if (c.userDirs) std::ofstream(home / "config" / "user-dirs.dirs") << "# written by a test\n" << c.userDirs << "\n";
    env.set("XDG_DOCUMENTS_DIR",
            c.documentsVariable ? std::optional<std::string>((home / c.documentsVariable).string())
                                : std::nullopt);
    const SakuRun r = runSaku(script, arguments);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.keyWaits().front()->hasText("200 382 2 SAVE  ")) << "SAVE is not offered";
    EXPECT_GT(fs::file_size(home / c.folder / "202404.llm"), 1000u);
    EXPECT_NE(slurp(home / c.folder / "central.prn").find(" Date     : 2024  4  8 : "),
              std::string::npos);
    fs::remove_all(home / c.folder);
  }

  // A folder that cannot be made: said on standard error, and the program runs without one.
  env.set("XDG_DOCUMENTS_DIR", std::nullopt);
  fs::remove(home / "config" / "user-dirs.dirs");
  std::ofstream(home / "saku") << "a file where the folder would be\n";
  const SakuRun r = runSaku(script, arguments);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("saku: no output folder " + (home / "saku").string()), std::string::npos)
      << r.err;
  EXPECT_FALSE(r.keyWaits().front()->hasText("200 382 2 SAVE  "));
  // With a folder of its own as well, the command line names two.
  const SakuRun both = runSaku("", arguments + " '" + home.string() + "'");
  EXPECT_EQ(both.status, 2);
  EXPECT_NE(both.err.find("name two output folders"), std::string::npos) << both.err;
  fs::remove_all(home);
}

}  // namespace
}  // namespace saku::e2e
