// The output folder of --output-default: which documents folder it is in (the environment,
// user-dirs.dirs, the home folder) for the values a user's environment may hold, and that it
// is made with the folders above it.
#include "files/output_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace saku {
namespace {

namespace fs = std::filesystem;

// The folders named in the cases are not created here: only the returned text is compared. The one
// file a case may need is written under config, whose name carries the process id so that parallel
// runs don't share it.
TEST(OutputFolder, TheDocumentsFolderAsTheUserDirectoriesNameIt) {
  const fs::path config = fs::temp_directory_path() / ("saku-user-dirs-" + std::to_string(::getpid()));
  fs::remove_all(config);
  fs::create_directories(config);
  struct Case {
    const char* what;
    // In order: the home folder, the config home and the documents folder from the environment.
    UserFolders folders;
    const char* userDirs;  // contents of <config>/user-dirs.dirs, nullptr: none
    // Empty where no output folder can be named: without an absolute home even "/data/docs" from
    // the environment gives "".
    std::string expected;
  };
  const std::string c = config.string();
  const Case cases[] = {
      {"environment first", {"/home/a", c, "/data/docs"}, "XDG_DOCUMENTS_DIR=\"$HOME/Dok\"\n",
       "/data/docs/saku"},
      {"user-dirs.dirs with $HOME", {"/home/a", c, ""}, "XDG_DOWNLOAD_DIR=\"$HOME/Dl\"\r\nXDG_DOCUMENTS_DIR=\"$HOME/Dok\"\r\n",
       "/home/a/Dok/saku"},
      {"user-dirs.dirs absolute, last line counts", {"/home/a", c, ""},
       "XDG_DOCUMENTS_DIR=\"/x\"\nXDG_DOCUMENTS_DIR=\"/srv/papers/\"\n", "/srv/papers/saku"},
      {"a relative value is none", {"/home/a", c, "docs"}, "XDG_DOCUMENTS_DIR=\"Dok\"\n",
       "/home/a/saku"},
      {"$HOMEX is no $HOME", {"/home/a", c, ""}, "XDG_DOCUMENTS_DIR=\"$HOMEX\"\n", "/home/a/saku"},
      {"documents set to the home folder", {"/home/a/", c, ""}, "XDG_DOCUMENTS_DIR=\"$HOME/\"\n",
       "/home/a/saku"},
      {"no file: the home folder", {"/home/a", c, ""}, nullptr, "/home/a/saku"},
      {"no config home: HOME/.config (absent here)", {"/nonexistent-home", "", ""}, nullptr,
       "/nonexistent-home/saku"},
      {"the root as home", {"/", c, ""}, nullptr, "/saku"},
      {"no home", {"", c, "/data/docs"}, nullptr, ""},
      {"a relative home", {"home/a", c, ""}, nullptr, ""},
  };
  for (const Case& k : cases) {
    // Clears the previous case's file, so that a nullptr case really runs without one.
    fs::remove(config / "user-dirs.dirs");
    // Binary mode keeps the \r\n endings as typed; the temporary stream closes at the end of the
    // statement, so the text is on disk before the call below.
    if (k.userDirs) std::ofstream(config / "user-dirs.dirs", std::ios::binary) << k.userDirs;
    EXPECT_EQ(defaultOutputFolder(k.folders), k.expected) << k.what;
  }
  fs::remove_all(config);
}

TEST(OutputFolder, IsMadeWithTheFoldersAboveIt) {
  const fs::path base = fs::temp_directory_path() / ("saku-output-folder-" + std::to_string(::getpid()));
  fs::remove_all(base);
  // An empty result means success. Base was just removed, so Documents has to be made as well.
  EXPECT_EQ(makeOutputFolder((base / "Documents" / "saku").string()), "");
  EXPECT_TRUE(fs::is_directory(base / "Documents" / "saku"));
  EXPECT_EQ(makeOutputFolder((base / "Documents" / "saku").string()), "") << "already there";
  // A plain file now holds the name: first it is the wanted folder itself, then the parent of one,
  // and both must return a non-empty text.
  std::ofstream(base / "file") << "x";
  EXPECT_NE(makeOutputFolder((base / "file").string()), "");
  EXPECT_NE(makeOutputFolder((base / "file" / "saku").string()), "");
  fs::remove_all(base);
}

}  // namespace
}  // namespace saku
