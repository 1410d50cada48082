// Window and headless presenters show identical pixels. The scene program draws a fixed
// scene and waits for a held command key; under a virtual X server (Xvfb) its window is
// given a key held with xdotool, and what the X server shows (its framebuffer file, XWD
// format) is compared pixel for pixel with the headless PNG of the same moment. The program
// itself is then run the same way: its answers typed into the window, its dialog and its path
// map compared with the headless dumps of the same answers, and F10 held to end it.
// Skipped when Xvfb or xdotool is missing, or when the window presenter is not built.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/read_png.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

[[maybe_unused]] bool onPath(const std::string& tool) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && access((dir + "/" + tool).c_str(), X_OK) == 0) return true;
  return false;
}

// A child process with its standard output on a pipe and its standard input read from a
// file (nothing by default, so that a program that falls back to reading it ends at once);
// ended (TERM, then KILL) when it goes.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
        bool quietErrors, const std::string& input = "/dev/null") {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      const int in = open(input.c_str(), O_RDONLY);
      if (in < 0) _exit(126);
      dup2(in, 0);
      close(in);
      dup2(fds[1], 1);
      close(fds[0]);
      close(fds[1]);
      if (quietErrors) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
      }
      for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
    close(fds[1]);
    out_ = fds[0];
  }
  ~Child() { stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0; }

  // The next line of its output, or "" when none comes within the time.
  std::string readLine(std::chrono::milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    for (;;) {
      if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
      if (left.count() <= 0) return "";
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return "";
      char chunk[256];
      const ssize_t n = read(out_, chunk, sizeof chunk);
      if (n <= 0) return "";
      buffer_.append(chunk, n);
    }
  }

  // Waits for the end of the process; its exit status, or -1 after the time.
  int wait(std::chrono::milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    while (Clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      if (wait(std::chrono::milliseconds(3000)) == -1) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
      }
      pid_ = -1;
    }
    if (out_ >= 0) close(out_);
    out_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffer_;
};

std::string runCapture(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char chunk[256];
    std::size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, p)) > 0) out.append(chunk, n);
    pclose(p);
  }
  return out;
}

// The X server's screen, from its XWD framebuffer file, as RGB.
struct Screenshot {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

[[maybe_unused]] bool readXwd(const std::string& path, Screenshot& shot, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.size() < 100) {
    error = "no XWD header";
    return false;
  }
  auto field = [&](int i) {  // header fields are 32-bit, most significant byte first
    const uint8_t* p = data.data() + 4 * i;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
  };
  const uint32_t headerSize = field(0), version = field(1), format = field(2);
  const uint32_t width = field(4), height = field(5), byteOrder = field(7);
  const uint32_t bitsPerPixel = field(11), bytesPerLine = field(12);
  const uint32_t masks[3] = {field(14), field(15), field(16)};
  const uint32_t ncolors = field(19);
  if (version != 7 || format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24)) {
    error = "unexpected XWD layout";
    return false;
  }
  const std::size_t offset = headerSize + std::size_t(ncolors) * 12;
  if (data.size() < offset + std::size_t(bytesPerLine) * height) {
    error = "XWD file too short";
    return false;
  }
  shot.width = static_cast<int>(width);
  shot.height = static_cast<int>(height);
  shot.rgb.resize(std::size_t(width) * height * 3);
  const int bytes = static_cast<int>(bitsPerPixel / 8);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* p = data.data() + offset + std::size_t(y) * bytesPerLine + x * bytes;
      uint32_t v = 0;
      for (int b = 0; b < bytes; ++b)
        v |= uint32_t(p[b]) << (byteOrder == 0 ? 8 * b : 8 * (bytes - 1 - b));
      for (int c = 0; c < 3; ++c) {
        uint32_t m = masks[c], value = v & m;
        while (m && !(m & 1)) m >>= 1, value >>= 1;
        shot.rgb[(std::size_t(y) * width + x) * 3 + c] =
            static_cast<uint8_t>(m == 0xFF ? value : value * 255 / (m ? m : 1));
      }
    }
  return true;
}

// Pixels of the 640x400 frame that differ from the screenshot, whose window shows each
// frame pixel as a scale x scale block with its top left at (x0, y0).
[[maybe_unused]] int differences(const Screenshot& shot, int x0, int y0, int scale,
                const std::vector<uint8_t>& frame, std::string& first) {
  int count = 0;
  for (int y = 0; y < 400 * scale; ++y)
    for (int x = 0; x < 640 * scale; ++x) {
      const int sx = x0 + x, sy = y0 + y;
      const uint8_t* want = frame.data() + (std::size_t(y / scale) * 640 + x / scale) * 3;
      if (sx < 0 || sy < 0 || sx >= shot.width || sy >= shot.height) {
        ++count;
        continue;
      }
      const uint8_t* got = shot.rgb.data() + (std::size_t(sy) * shot.width + sx) * 3;
      if (std::memcmp(want, got, 3) != 0) {
        if (count++ == 0) {
          char msg[128];
          std::snprintf(msg, sizeof msg, "first at (%d, %d): window %d,%d,%d, headless %d,%d,%d",
                        x, y, got[0], got[1], got[2], want[0], want[1], want[2]);
          first = msg;
        }
      }
    }
  return count;
}

[[maybe_unused]] int geometryField(const std::string& shell, const std::string& name) {
  const auto at = shell.find(name + "=");
  return at == std::string::npos ? -100000 : std::atoi(shell.c_str() + at + name.size() + 1);
}

// A virtual X server for one test, with its framebuffer in a folder of its own.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef SAKU_XVFB_SCENE
    GTEST_SKIP() << "the window presenter is not built";
#else
    if (!onPath("Xvfb") || !onPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool not installed";
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dir_ = fs::path(::testing::TempDir()) / ("saku_xvfb_" + std::to_string(getpid()) + "_" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "fb");
    xvfb_ = std::make_unique<Child>(
        std::vector<std::string>{"Xvfb", "-displayfd", "1", "-screen", "0", "1400x900x24", "-fbdir",
                                 (dir_ / "fb").string(), "-nolisten", "tcp"},
        std::vector<std::string>{}, true);
    ASSERT_TRUE(xvfb_->started());
    const std::string number = xvfb_->readLine(std::chrono::seconds(15));
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    display_ = ":" + number;
    xdotool_ = "DISPLAY=" + display_ + " xdotool ";
    // The server names its display a moment before every client can connect: wait until one
    // can, so the program under test does not find "no display" and run headless.
    const auto ready = Clock::now() + std::chrono::seconds(10);
    while (xdo("getdisplaygeometry 2>/dev/null").empty() && Clock::now() < ready)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
#endif
  }
  void TearDown() override {
    window_.reset();
    xvfb_.reset();
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // Starts the scene program in a window; true when it has shown its first frame.
  bool startWindow(std::vector<std::string> args) {
#ifdef SAKU_XVFB_SCENE
    args.insert(args.begin(), SAKU_XVFB_SCENE);
    window_ = std::make_unique<Child>(args,
                                      std::vector<std::string>{"DISPLAY=" + display_,
                                                               "SDL_VIDEODRIVER=x11"},
                                      false);
    if (!window_->started() || window_->readLine(std::chrono::seconds(20)) != "waiting")
      return false;
    const std::string id = runCapture(xdotool_ + "search --name '^saku xvfb scene$' 2>/dev/null");
    windowId_ = id.substr(0, id.find('\n'));
    if (windowId_.empty()) return false;
    // Keys go to the window with the input focus (there is no window manager to give it).
    xdo("windowfocus --sync " + windowId_ + " 2>/dev/null");
    xdo("mousemove --window " + windowId_ + " 10 10");
    return true;
#else
    (void)args;
    return false;
#endif
  }
  std::string xdo(const std::string& args) { return runCapture(xdotool_ + args); }

  fs::path dir_;
  std::string display_, xdotool_, windowId_;
  std::unique_ptr<Child> xvfb_, window_;
};

class WindowPixels : public WindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(WindowPixels, WindowShowsWhatHeadlessWrites) {
#ifdef SAKU_XVFB_SCENE
  const int scale = GetParam();
  // The headless screens of the same run: 002 is the screen after the key was taken.
  {
    Child headless({SAKU_XVFB_SCENE, "--headless", (dir_ / "headless").string()}, {}, false);
    ASSERT_TRUE(headless.started());
    ASSERT_EQ(headless.wait(std::chrono::seconds(30)), 0);
  }
  std::vector<uint8_t> frame;
  int w = 0, h = 0;
  std::string error;
  ASSERT_TRUE(saku::readFramePng((dir_ / "headless" / "002.png").string(), frame, w, h, error))
      << error;
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 400);

  ASSERT_TRUE(startWindow({"--window", std::to_string(scale)})) << "the window did not open";
  const std::string geometry = xdo("getwindowgeometry --shell " + windowId_);
  const int wx = geometryField(geometry, "X"), wy = geometryField(geometry, "Y");
  EXPECT_EQ(geometryField(geometry, "WIDTH"), 640 * scale);
  EXPECT_EQ(geometryField(geometry, "HEIGHT"), 400 * scale);

  // Hold F7 until the program has seen it (a held key, not a buffered press), then let go.
  xdo("keydown F7");
  const std::string shown = window_->readLine(std::chrono::seconds(15));
  xdo("keyup F7");
  ASSERT_EQ(shown, "shown F7") << "the held key was not seen";

  // The X server may still be taking the last frame: look again for a while before failing.
  int diff = -1;
  std::string first;
  Screenshot shot;
  const auto end = Clock::now() + std::chrono::seconds(5);
  do {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(readXwd((dir_ / "fb" / "Xvfb_screen0").string(), shot, error)) << error;
    diff = differences(shot, wx, wy, scale, frame, first);
  } while (diff != 0 && Clock::now() < end);
  EXPECT_EQ(diff, 0) << "pixels differ between window and headless PNG; " << first;
#endif
}

INSTANTIATE_TEST_SUITE_P(Scales, WindowPixels, ::testing::Values(1, 2));

// A click on a box of the function-key bar presses its key, at either scale; a click in
// the gap between two boxes presses nothing.
class WindowClicks : public WindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(WindowClicks, AClickOnABoxPressesItsKey) {
  const int scale = GetParam();
  ASSERT_TRUE(startWindow({"--window", std::to_string(scale)})) << "the window did not open";
  auto click = [&](int x, int y) {  // at a pixel of the 640x400 surface
    xdo("mousemove --window " + windowId_ + " " + std::to_string(x * scale + scale / 2) + " " +
        std::to_string(y * scale + scale / 2));
    xdo("click 1");
  };
  click(320, 390);  // between STOP and AT/STR
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  click(441, 397);  // the bottom right corner of NEXT (F7)
  EXPECT_EQ(window_->readLine(std::chrono::seconds(15)), "shown F7");
}

INSTANTIATE_TEST_SUITE_P(Scales, WindowClicks, ::testing::Values(1, 2));

// A key pressed and let go again while the program is busy, before it looks at the keys, is
// still a press of that key when it does (xdotool sends the press and the release at once).
TEST_F(WindowTest, AKeyTappedWhileTheProgramIsBusyIsSeen) {
  ASSERT_TRUE(startWindow({"--busy"})) << "the window did not open";
  xdo("key F7");
  ASSERT_EQ(window_->readLine(std::chrono::milliseconds(1)), "")
      << "the key was tapped after the busy time: the test shows nothing";
  EXPECT_EQ(window_->readLine(std::chrono::seconds(15)), "busy over");
  EXPECT_EQ(window_->readLine(std::chrono::seconds(15)), "shown F7") << "the tapped key was not seen";
}

TEST_F(WindowTest, TypedLinesEchoEditAndGiveWords) {
  ASSERT_TRUE(startWindow({"--type"})) << "the window did not open";
  // "12 3x", Backspace, "4", Enter: the words 12 and 34; then "56", Enter.
  xdo("type --delay 20 '12 3x'");
  xdo("key BackSpace");
  xdo("type --delay 20 4");
  xdo("key Return");
  xdo("type --delay 20 56");
  xdo("key Return");
  std::vector<std::string> out;
  for (int i = 0; i < 5; ++i) out.push_back(window_->readLine(std::chrono::seconds(10)));
  EXPECT_EQ(out[0], "word 12");
  EXPECT_EQ(out[1], "word 34");
  EXPECT_EQ(out[2], "word 56");
  EXPECT_EQ(out[3], "row5         Year  : 12 34");  // echoed at the cursor, x taken back
  EXPECT_EQ(out[4], "row6 56");                   // Enter went on to the next row
}

// The real program in the window, answered by typing, against its headless run on the same
// answers: the settings dialog after one answer and the path map of 2024 Apr 8 must be the
// same pixels; a click on the PLACE box must bring the site list the headless run shows
// after F1; and END (F10, held) must end the program with status 0.
class SakuWindow : public WindowTest {
 protected:
  static constexpr const char* kAnswers[] = {"0", "1", "0", "0", "2024", "4"};

  // The headless screens of the run on kAnswers, into dir_/headless.
  void runHeadless() {
    const fs::path script = dir_ / "answers.txt";
    {
      std::ofstream out(script);
      for (const char* a : kAnswers) out << a << "\n";
      out << "F1\n";
    }
    Child headless({SAKU_BINARY, "--headless", "--screens", (dir_ / "headless").string(), "--data",
                    SAKU_SOURCE_DIR "/data"},
                   {}, false, script.string());
    ASSERT_TRUE(headless.started());
    ASSERT_EQ(headless.wait(std::chrono::seconds(60)), 0) << "the headless run failed";
  }

  // A headless screen dump as RGB, 640 x 400.
  void loadDump(const std::string& name, std::vector<uint8_t>& frame, std::string& text) {
    int w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(saku::readFramePng((dir_ / "headless" / (name + ".png")).string(), frame, w, h,
                                   error))
        << error;
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 400);
    std::ifstream in(dir_ / "headless" / (name + ".txt"));
    std::getline(in, text);  // the "wait: ..." line
  }

  // Starts saku in a window at scale 1; true when its window is found and has the focus.
  bool startSaku() {
    window_ = std::make_unique<Child>(
        std::vector<std::string>{SAKU_BINARY, "--scale", "1", "--data", SAKU_SOURCE_DIR "/data"},
        std::vector<std::string>{"DISPLAY=" + display_, "SDL_VIDEODRIVER=x11"}, false);
    if (!window_->started()) return false;
    // SDL may replace its first X window by another while it sets up its renderer, so a
    // window found can vanish: look again until one answers with the right size.
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < end) {
      const std::string id = xdo("search --onlyvisible --name '^SAKU$' 2>/dev/null");
      windowId_ = id.substr(0, id.find('\n'));
      if (!windowId_.empty()) {
        const std::string geometry = xdo("getwindowgeometry --shell " + windowId_ + " 2>/dev/null");
        if (geometryField(geometry, "WIDTH") == 640 && geometryField(geometry, "HEIGHT") == 400) {
          wx_ = geometryField(geometry, "X");
          wy_ = geometryField(geometry, "Y");
          xdo("windowfocus --sync " + windowId_ + " 2>/dev/null");
          xdo("mousemove --window " + windowId_ + " 10 10 2>/dev/null");
          return true;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    windowId_.clear();
    return false;
  }

  void answer(const std::string& text) {
    xdo("type --delay 20 '" + text + "'");
    xdo("key Return");
  }

  // The window's 640 x 400 pixels as RGB, from the X server's framebuffer.
  bool windowPixels(std::vector<uint8_t>& rgb, std::string& error) {
    Screenshot shot;
    if (!readXwd((dir_ / "fb" / "Xvfb_screen0").string(), shot, error)) return false;
    if (wx_ < 0 || wy_ < 0 || wx_ + 640 > shot.width || wy_ + 400 > shot.height) {
      error = "the window is not wholly on the screen";
      return false;
    }
    rgb.resize(640 * 400 * 3);
    for (int y = 0; y < 400; ++y)
      std::memcpy(rgb.data() + std::size_t(y) * 640 * 3,
                  shot.rgb.data() + (std::size_t(wy_ + y) * shot.width + wx_) * 3, 640 * 3);
    return true;
  }

  // Looks at the window until it shows the frame, for up to the time given; the number of
  // differing pixels at the last look (0 when it showed the frame).
  int showsFrame(const std::vector<uint8_t>& frame, std::chrono::milliseconds timeout,
                 std::string& first) {
    const auto end = Clock::now() + timeout;
    int diff = -1;
    do {
      std::vector<uint8_t> rgb;
      std::string error;
      if (!windowPixels(rgb, error)) {
        first = error;
        diff = -1;
      } else {
        Screenshot shot{640, 400, std::move(rgb)};
        diff = differences(shot, 0, 0, 1, frame, first);
      }
      if (diff == 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (Clock::now() < end);
    return diff;
  }

  int wx_ = -1, wy_ = -1;
};

TEST_F(SakuWindow, TypedAnswersAndPathMapMatchHeadlessAndF10Ends) {
#ifndef SAKU_XVFB_SCENE
  GTEST_SKIP() << "saku is built without the window presenter";
#else
  ASSERT_NO_FATAL_FAILURE(runHeadless());
  // 001: the first settings question; 002: the same after "0" and its line end; the first
  // wait for a key is the path map of the eclipse found (2024 Apr 8).
  std::vector<uint8_t> firstQuestion, afterOne, pathMap;
  std::string text;
  ASSERT_NO_FATAL_FAILURE(loadDump("001", firstQuestion, text));
  ASSERT_EQ(text, "wait: word");
  ASSERT_NO_FATAL_FAILURE(loadDump("002", afterOne, text));
  ASSERT_EQ(text, "wait: word");
  std::string mapDump;
  int mapNumber = 0;
  for (int n = 3; n < 100 && mapDump.empty(); ++n) {
    char name[8];
    std::snprintf(name, sizeof name, "%03d", n);
    if (!fs::exists(dir_ / "headless" / (std::string(name) + ".txt"))) break;
    ASSERT_NO_FATAL_FAILURE(loadDump(name, pathMap, text));
    if (text == "wait: key") mapDump = name, mapNumber = n;
  }
  ASSERT_FALSE(mapDump.empty()) << "the headless run never waited for a key";
  // The screen after F1: the site list, waiting for the answer.
  std::vector<uint8_t> siteList;
  char siteDump[16];
  std::snprintf(siteDump, sizeof siteDump, "%03d", mapNumber + 1);
  ASSERT_NO_FATAL_FAILURE(loadDump(siteDump, siteList, text));
  ASSERT_EQ(text, "wait: word");

  ASSERT_TRUE(startSaku()) << "the saku window did not open at 640 x 400";
  std::string first;
  EXPECT_EQ(showsFrame(firstQuestion, std::chrono::seconds(10), first), 0)
      << "first settings question differs from headless 001.png; " << first;

  answer(kAnswers[0]);
  EXPECT_EQ(showsFrame(afterOne, std::chrono::seconds(10), first), 0)
      << "settings dialog after \"0\" differs from headless 002.png; " << first;

  for (std::size_t i = 1; i < std::size(kAnswers); ++i) answer(kAnswers[i]);

  // Wait until the map is drawn: two looks in a row alike, with the panel's date line (which
  // no dialog covers) drawn.
  auto panelDrawn = [](const std::vector<uint8_t>& rgb) {
    for (int y = 36; y < 60; ++y)
      for (int x = 0; x < 240; ++x) {
        const uint8_t* p = rgb.data() + (std::size_t(y) * 640 + x) * 3;
        if (p[0] | p[1] | p[2]) return true;
      }
    return false;
  };
  {
    std::vector<uint8_t> last, now;
    std::string error;
    bool settled = false;
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (!settled && Clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      ASSERT_TRUE(windowPixels(now, error)) << error;
      settled = now == last && panelDrawn(now);
      last.swap(now);
    }
    ASSERT_TRUE(settled) << "the path map was not drawn within a minute";
  }
  // A look that falls between two frames is looked at again before failing.
  EXPECT_EQ(showsFrame(pathMap, std::chrono::seconds(5), first), 0)
      << "path map differs from headless " << mapDump << ".png; " << first;

  // PLACE by a click in the middle of its box.
  xdo("mousemove --window " + windowId_ + " 56 390");
  xdo("click 1");
  EXPECT_EQ(showsFrame(siteList, std::chrono::seconds(10), first), 0)
      << "site list after a click on PLACE differs from headless " << siteDump << ".png; "
      << first;
  answer("1");

  // END, held until the program has seen it.
  xdo("keydown F10");
  int status = window_->wait(std::chrono::seconds(5));
  xdo("keyup F10");
  if (status == -1) status = window_->wait(std::chrono::seconds(2));
  EXPECT_EQ(status, 0) << (status == -1 ? "saku did not end on F10" : "saku ended with an error");
#endif
}

}  // namespace
