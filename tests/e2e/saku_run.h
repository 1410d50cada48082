// Runs the real saku binary headless on a script and reads back the screens it dumped.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace saku::e2e {

// One NNN.txt: what the program waited for, its console lines and its graphics texts.
struct Screen {
  std::string wait;
  std::vector<std::string> console;   // 25 lines
  std::vector<std::string> graphics;  // "X Y COLOUR TEXT"
  // True when some graphics text line is exactly "X Y COLOUR TEXT".
  bool hasText(const std::string& line) const {
    for (const auto& g : graphics)
      if (g == line) return true;
    return false;
  }
  bool consoleHas(const std::string& text) const {
    for (const auto& c : console)
      if (c.find(text) != std::string::npos) return true;
    return false;
  }
  std::string all() const {
    std::string s;
    for (const auto& c : console) s += c + "\n";
    for (const auto& g : graphics) s += g + "\n";
    return s;
  }
};

struct SakuRun {
  int status = -1;
  std::string out, err;
  std::vector<Screen> screens;
  std::filesystem::path dir;  // the run's working folder (output directory, screens)
  // The screens that wait for a key, in order (the path maps and reports).
  std::vector<const Screen*> keyWaits() const {
    std::vector<const Screen*> r;
    for (const auto& s : screens)
      if (s.wait == "key") r.push_back(&s);
    return r;
  }
};

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline Screen parseScreen(const std::string& text) {
  Screen s;
  std::istringstream in(text);
  std::string line;
  int part = 0;
  while (std::getline(in, line)) {
    if (line.rfind("wait: ", 0) == 0 && part == 0) {
      s.wait = line.substr(6);
    } else if (line == "console:" && part == 0) {
      part = 1;
    } else if (line == "graphics:" && part == 1) {
      part = 2;
    } else if (part == 1) {
      s.console.push_back(line);
    } else if (part == 2) {
      s.graphics.push_back(line);
    }
  }
  return s;
}

inline std::string dataDir() { return std::string(SAKU_SOURCE_DIR) + "/data"; }
inline bool catalogueBundled() {
  return std::filesystem::exists(dataDir() + "/ecad22.PRN");
}

// Tests that run on the bundled catalogue: skipped when data/ holds no element files.
class BundledCatalogue : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!catalogueBundled()) GTEST_SKIP() << "no element catalogue in data/";
  }
};

// Runs `saku --headless --screens <dir>/screens --data <data> <args>` with the script on
// standard input, in a fresh folder (also the working directory), with a time limit.
inline SakuRun runSaku(const std::string& script, const std::string& args = "",
                   const std::string& data = dataDir(), int seconds = 120) {
  SakuRun r;
  static int counter = 0;
  r.dir = std::filesystem::temp_directory_path() /
          ("saku-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
  std::filesystem::remove_all(r.dir);
  std::filesystem::create_directories(r.dir / "screens");
  std::ofstream(r.dir / "script.txt") << script;
  std::string cmd = "cd '" + r.dir.string() + "' && timeout " + std::to_string(seconds) + " '" +
                    SAKU_BINARY + "' --headless --screens screens --data '" + data + "' " +
                    args + " < script.txt > stdout.txt 2> stderr.txt";
  const int raw = std::system(cmd.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = slurp(r.dir / "stdout.txt");
  r.err = slurp(r.dir / "stderr.txt");
  for (int i = 1;; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%03d.txt", i);
    const auto p = r.dir / "screens" / name;
    if (!std::filesystem::exists(p)) break;
    r.screens.push_back(parseScreen(slurp(p)));
  }
  // Everything the tests look at has been read; SAKU_E2E_KEEP=1 keeps the folder to look at.
  if (!std::getenv("SAKU_E2E_KEEP")) std::filesystem::remove_all(r.dir);
  return r;
}

}  // namespace saku::e2e
