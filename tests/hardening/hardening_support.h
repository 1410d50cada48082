// Shared pieces of the bad-input tests: a scratch folder per test, files written byte for
// byte, pieces of the bundled element files, and a run of the real saku binary on a script
// with a time limit, with its screen dumps read back.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace saku::hardening {

namespace fs = std::filesystem;

inline std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void spit(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline fs::path bundled(const std::string& name) {
  return fs::path(SAKU_SOURCE_DIR) / "data" / name;
}

// The first `count` eclipses of a bundled element file (three lines each), CR LF kept.
inline std::string bundledEclipses(const std::string& file, int count) {
  std::istringstream in(slurp(bundled(file)));
  std::string line, out;
  for (int i = 0; i < 3 * count && std::getline(in, line); ++i) out += line + "\n";
  return out;
}

// A fresh folder for one test, removed afterwards.
class ScratchDir : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::temp_directory_path() /
            ("saku-hardening-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  const fs::path& root() const { return root_; }
  fs::path root_;
};

// One NNN.txt screen dump of the headless program.
struct Screen {
  std::string wait;                   // "key", "word" or "end"
  std::vector<std::string> console;   // the 25 console lines
  std::vector<std::string> graphics;  // "X Y COLOUR TEXT" lines
  bool consoleHas(const std::string& text) const {
    for (const auto& l : console)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  bool graphicsHas(const std::string& text) const {
    for (const auto& l : graphics)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
};

inline Screen parseScreen(const std::string& text) {
  Screen s;
  std::istringstream in(text);
  std::string line;
  int part = 0;
  while (std::getline(in, line)) {
    if (part == 0 && line.rfind("wait: ", 0) == 0) s.wait = line.substr(6);
    else if (part == 0 && line == "console:") part = 1;
    else if (part == 1 && line == "graphics:") part = 2;
    else if (part == 1) s.console.push_back(line);
    else if (part == 2) s.graphics.push_back(line);
  }
  return s;
}

struct SakuRun {
  int status = -1;        // exit status; -1 when killed or crashed
  bool timedOut = false;
  double seconds = 0;     // wall-clock time of the run
  std::string out, err;
  std::vector<Screen> screens;
  // The screens that wait for a command key (path maps, reports), in order.
  std::vector<const Screen*> keyWaits() const {
    std::vector<const Screen*> r;
    for (const auto& s : screens)
      if (s.wait == "key") r.push_back(&s);
    return r;
  }
};

// Runs `saku --headless --screens <work>/screens --data <data> [args...]` in the folder
// `work` (created if missing; also the working directory) with `script` on standard input,
// killing it after `limitSeconds`.
inline SakuRun runSaku(const fs::path& work, const std::string& script, const fs::path& data,
                   const std::vector<std::string>& args = {}, int limitSeconds = 120) {
  SakuRun r;
  fs::create_directories(work);
  fs::remove_all(work / "screens");
  spit(work / "script.txt", script);
  std::vector<std::string> argv = {SAKU_BINARY, "--headless", "--screens",
                                   (work / "screens").string(), "--data", data.string()};
  argv.insert(argv.end(), args.begin(), args.end());

  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    if (::chdir(work.c_str()) != 0) ::_exit(126);
    const int in = ::open("script.txt", O_RDONLY);
    const int out = ::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) ::_exit(126);
    ::dup2(in, 0), ::dup2(out, 1), ::dup2(err, 2);
    std::vector<char*> cargs;
    for (auto& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    ::execv(cargs[0], cargs.data());
    ::_exit(127);
  }
  int raw = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &raw, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(limitSeconds)) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &raw, 0);
      r.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.status = !r.timedOut && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = slurp(work / "stdout.txt");
  r.err = slurp(work / "stderr.txt");
  for (int i = 1;; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%03d.txt", i);
    const fs::path p = work / "screens" / name;
    if (!fs::exists(p)) break;
    r.screens.push_back(parseScreen(slurp(p)));
  }
  return r;
}

// Every file below a folder, as paths relative to it.
inline std::vector<std::string> filesUnder(const fs::path& dir) {
  std::vector<std::string> names;
  if (!fs::exists(dir)) return names;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) names.push_back(fs::relative(e.path(), dir).string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace saku::hardening
