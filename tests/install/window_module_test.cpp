// The window presenter is a module of its own (saku-window.so) that saku loads only when it
// opens a window: what needs no window — a subcommand, --help, --version, a headless run —
// loads no SDL library. The dynamic loader's own log (LD_DEBUG=libs) of each run is read for
// every library it loaded. When the module cannot be found, saku says so and runs headless.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../e2e/saku_run.h"

namespace saku {
namespace {

namespace fs = std::filesystem;

struct ProcessRun {
  int status = -1;
  std::string out, err;
  std::string loaderLog;  // every line the dynamic loader logged
};

class WindowModule : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("saku-window-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "log");
    std::ofstream(dir_ / "script.txt") << "0 1 0 0\n2024 4\nF10\n";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs program with the arguments in dir_, the script on standard input and no display
  // (SDL is held to X11, which then cannot open, rather than trying every other video system).
  ProcessRun run(const std::string& program, const std::string& arguments,
                 const std::string& videoDriver = "SDL_VIDEODRIVER=x11") {
    static int counter = 0;
    const fs::path log = dir_ / "log" / std::to_string(++counter);
    fs::create_directories(log);
    const std::string cmd = "cd '" + dir_.string() +
                            "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + videoDriver +
                            " LD_DEBUG=libs LD_DEBUG_OUTPUT='" +
                            (log / "ld").string() + "' timeout 120 '" + program + "' " +
                            arguments + " < script.txt > stdout.txt 2> stderr.txt";
    const int raw = std::system(cmd.c_str());
    ProcessRun r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = e2e::slurp(dir_ / "stdout.txt");
    r.err = e2e::slurp(dir_ / "stderr.txt");
    for (const auto& e : fs::directory_iterator(log)) r.loaderLog += e2e::slurp(e.path());
    return r;
  }

  fs::path dir_;
};

bool loadsSdl(const ProcessRun& r) { return r.loaderLog.find("libSDL2") != std::string::npos; }

const std::string kData = "--data '" SAKU_SOURCE_DIR "/data'";

TEST_F(WindowModule, WhatNeedsNoWindowLoadsNoSdl) {
  struct Case {
    const char* name;
    std::string arguments;
    const char* output;  // a text standard output must hold
  } cases[] = {
      {"--version", "--version", "saku 2.32"},
      {"--help", "--help", "subcommands"},
      {"a subcommand", "path 2024-04-08 " + kData, "2024"},
      {"a headless run", "--headless " + kData, "2024"},
  };
  for (const Case& c : cases) {
    const ProcessRun r = run(SAKU_BINARY, c.arguments);
    EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
    EXPECT_NE(r.out.find(c.output), std::string::npos) << c.name << ": " << r.out;
    // The log is read at all: it names the C library every program loads.
    EXPECT_NE(r.loaderLog.find("libc.so"), std::string::npos) << c.name << ": no loader log";
    EXPECT_FALSE(loadsSdl(r)) << c.name << " loads SDL";
  }
}

#ifdef SAKU_WINDOW_MODULE
// Without a display the program loads the module (and so SDL) to try, then says why it runs
// headless, as it always has.
TEST_F(WindowModule, AWindowRunLoadsTheModuleAndWithoutADisplayRunsHeadless) {
  ASSERT_TRUE(fs::exists(SAKU_WINDOW_MODULE));
  ASSERT_EQ(fs::path(SAKU_WINDOW_MODULE).parent_path(), fs::path(SAKU_BINARY).parent_path())
      << "the module is built beside the program";
  const ProcessRun r = run(SAKU_BINARY, kData);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(loadsSdl(r)) << "the window run did not load SDL";
  EXPECT_NE(r.loaderLog.find("saku-window.so"), std::string::npos);
  EXPECT_NE(r.err.find("saku: no display can be opened ("), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("); running headless on standard input\n"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("2024"), std::string::npos) << r.out;
}

// With no display and SDL left to choose, it falls back on its offscreen video system, whose
// window nobody sees: the program takes that as no display and runs headless, not waiting
// for keys in a window that is not there.
TEST_F(WindowModule, SdlsInvisibleVideoSystemIsNoDisplay) {
  const ProcessRun r = run(SAKU_BINARY, kData, "");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("saku: no display can be opened ("), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("2024"), std::string::npos) << r.out;
}

// A program whose module is not where it looks (beside it, and in lib/saku of its
// installation) runs headless with the note that names the places; installed there, the
// module is found.
TEST_F(WindowModule, TheModuleIsFoundBesideTheProgramOrInItsInstalledFolder) {
  fs::create_directories(dir_ / "prefix/bin");
  fs::copy_file(SAKU_BINARY, dir_ / "prefix/bin/saku");
  const std::string program = (dir_ / "prefix/bin/saku").string();
  const ProcessRun lacking = run(program, kData);
  EXPECT_EQ(lacking.status, 0) << lacking.err;
  EXPECT_FALSE(loadsSdl(lacking));
  const std::string note = "saku: no display can be opened (the window module saku-window.so is "
                           "not installed (looked for " + (dir_ / "prefix/bin/saku-window.so").string();
  EXPECT_NE(lacking.err.find(note), std::string::npos) << lacking.err;
  EXPECT_NE(lacking.err.find("); running headless on standard input\n"), std::string::npos)
      << lacking.err;
  EXPECT_NE(lacking.out.find("2024"), std::string::npos);

  // The second place the note names is the installed folder.
  const std::size_t from = lacking.err.find(", ", lacking.err.find(note) + note.size());
  ASSERT_NE(from, std::string::npos) << lacking.err;
  const fs::path installed = lacking.err.substr(from + 2, lacking.err.find(')', from) - from - 2);
  EXPECT_EQ(installed.filename(), "saku-window.so");
  EXPECT_EQ(installed.string().rfind((dir_ / "prefix").string() + "/", 0), 0u)
      << installed << " is not inside the installation";
  fs::create_directories(installed.parent_path());
  fs::copy_file(SAKU_WINDOW_MODULE, installed);
  const ProcessRun found = run(program, kData);
  EXPECT_EQ(found.status, 0) << found.err;
  EXPECT_TRUE(loadsSdl(found));
  EXPECT_NE(found.loaderLog.find(installed.string()), std::string::npos);
  EXPECT_EQ(found.err.find("not installed"), std::string::npos) << found.err;
  EXPECT_NE(found.err.find("saku: no display can be opened ("), std::string::npos) << found.err;
}
#endif

}  // namespace
}  // namespace saku
