// The headless presenter: the script's tokens (keys, words, comments) as each kind of poll
// and the word reader meet them, the end of the script, the virtual clock, and the screen
// dumps with their exact text form.
#include "screen/headless_platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <streambuf>

#include "../support/read_png.h"
#include "screen/screen_layer.h"

namespace saku {
namespace {

HeldKeys key(int group, uint8_t mask) {
  HeldKeys k;
  if (group == kGroupEsc) k.group00 = mask;
  if (group == kGroupF1toF6) k.group0C = mask;
  if (group == kGroupF7toF10) k.group0D = mask;
  return k;
}

bool sameKeys(const HeldKeys& a, const HeldKeys& b) {
  return a.group00 == b.group00 && a.group0C == b.group0C && a.group0D == b.group0D;
}

struct Script {
  explicit Script(const std::string& text) : in(text) {}
  std::istringstream in;
  std::ostringstream follow, warnings;
  HeadlessPlatform platform{in, follow, warnings};
};

TEST(HeadlessScript, KeyTokens) {
  struct Case { const char* token; int group; uint8_t mask; };
  const Case cases[] = {
      {"ESC", kGroupEsc, kMaskEsc},   {"F1", kGroupF1toF6, kMaskF1},   {"F2", kGroupF1toF6, kMaskF2},
      {"F3", kGroupF1toF6, kMaskF3},  {"F4", kGroupF1toF6, kMaskF4},   {"F5", kGroupF1toF6, kMaskF5},
      {"F6", kGroupF1toF6, kMaskF6},  {"F7", kGroupF7toF10, kMaskF7},  {"F8", kGroupF7toF10, kMaskF8},
      {"F9", kGroupF7toF10, kMaskF9}, {"F10", kGroupF7toF10, kMaskF10},
  };
  for (const Case& c : cases) {
    const auto k = scriptKey(c.token);
    ASSERT_TRUE(k.has_value()) << c.token;
    EXPECT_TRUE(sameKeys(*k, key(c.group, c.mask))) << c.token;
  }
  for (const char* word : {"F0", "F11", "f1", "esc", "F", "ESC1", "F1x", "2024", "F01"})
    EXPECT_FALSE(scriptKey(word).has_value()) << word;
}

TEST(HeadlessScript, WordsKeysAndComments) {
  Script s("0 1# comment F1 words\n  # whole-line comment F7\n2024\tF7 ESC\r\n4.5 F10\n");
  EXPECT_EQ(s.platform.readWord(), "0");
  EXPECT_EQ(s.platform.readWord(), "1");
  EXPECT_EQ(s.platform.readWord(), "2024");
  EXPECT_TRUE(sameKeys(s.platform.pollKeys(PollKind::kCommandWait), key(kGroupF7toF10, kMaskF7)));
  EXPECT_TRUE(sameKeys(s.platform.pollKeys(PollKind::kCommandWait), key(kGroupEsc, kMaskEsc)));
  EXPECT_EQ(s.platform.readWord(), "4.5");
  EXPECT_TRUE(sameKeys(s.platform.pollKeys(PollKind::kCommandWait), key(kGroupF7toF10, kMaskF10)));
  EXPECT_THROW(s.platform.pollKeys(PollKind::kCommandWait), EndOfSession);
  EXPECT_THROW(s.platform.readWord(), EndOfSession);
  EXPECT_FALSE(s.platform.pollKeys(PollKind::kAutoPause).any());
  EXPECT_FALSE(s.platform.pollKeys(PollKind::kStopTest).any());
  EXPECT_EQ(s.warnings.str(), "");
}

TEST(HeadlessScript, ReadingAWordDropsKeysWithAWarning) {
  Script s("F3 ESC 12");
  EXPECT_EQ(s.platform.readWord(), "12");
  EXPECT_NE(s.warnings.str().find("F3"), std::string::npos);
  EXPECT_NE(s.warnings.str().find("ESC"), std::string::npos);
}

TEST(HeadlessScript, CommandWaitDropsWordsWithAWarning) {
  Script s("2024 4 F8 5");
  EXPECT_TRUE(sameKeys(s.platform.pollKeys(PollKind::kCommandWait), key(kGroupF7toF10, kMaskF8)));
  EXPECT_NE(s.warnings.str().find("\"2024\""), std::string::npos);
  EXPECT_NE(s.warnings.str().find("\"4\""), std::string::npos);
  EXPECT_EQ(s.platform.readWord(), "5");
}

TEST(HeadlessScript, AKeyIsHeldForTheOnePollThatMeetsIt) {
  Script s("F7 F7");
  EXPECT_TRUE(s.platform.pollKeys(PollKind::kCommandWait).any());
  EXPECT_TRUE(s.platform.pollKeys(PollKind::kCommandWait).any());
  EXPECT_THROW(s.platform.pollKeys(PollKind::kCommandWait), EndOfSession);
}

TEST(HeadlessScript, StopTestSeesNoKeysAndTakesNothing) {
  Script s("F5 ESC");
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(s.platform.pollKeys(PollKind::kStopTest).any());
  EXPECT_TRUE(sameKeys(s.platform.pollKeys(PollKind::kCommandWait), key(kGroupF1toF6, kMaskF5)));
}

TEST(HeadlessScript, AutoPauseTakesOnlyAKeyThatIsNext) {
  Script s("7 F5 F10");
  EXPECT_FALSE(s.platform.pollKeys(PollKind::kAutoPause).any());  // a word is next: kept
  EXPECT_EQ(s.platform.readWord(), "7");
  EXPECT_TRUE(sameKeys(s.platform.pollKeys(PollKind::kAutoPause), key(kGroupF1toF6, kMaskF5)));
  // The pause senses only ESC and STOP: F10 is left for the command wait after it.
  EXPECT_FALSE(s.platform.pollKeys(PollKind::kAutoPause).any());
  EXPECT_TRUE(sameKeys(s.platform.pollKeys(PollKind::kCommandWait), key(kGroupF7toF10, kMaskF10)));
  EXPECT_FALSE(s.platform.pollKeys(PollKind::kAutoPause).any());  // end of the script
  EXPECT_EQ(s.warnings.str(), "");
}

TEST(HeadlessScript, VirtualClockRunsAnEighthOfASecondPerReading) {
  Script s("");
  // A pause of the automatic run: note the time, poll until more than 2 s have passed.
  const long start = s.platform.timeOfDaySeconds();
  EXPECT_EQ(start, 0);
  int polls = 0;
  while (s.platform.timeOfDaySeconds() - start <= 2) {
    EXPECT_FALSE(s.platform.pollKeys(PollKind::kAutoPause).any());
    ++polls;
  }
  EXPECT_EQ(polls, 23);  // readings 1 ... 23 are below 3 s; the 24th is at 3 s
  // 8 readings a second from then on
  Script t("");
  long last = -1;
  for (int i = 0; i < 80; ++i) {
    const long now = t.platform.timeOfDaySeconds();
    EXPECT_EQ(now, i / 8);
    EXPECT_GE(now, last);
    last = now;
  }
}

class HeadlessDump : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs of other build folders on this machine apart.
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("saku_dump_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  static std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path dir_;
};

TEST_F(HeadlessDump, EachWaitWritesPictureAndTextOfTheVisibleScreen) {
  std::istringstream in("2024 F7");
  std::ostringstream follow, warnings;
  HeadlessPlatform platform(in, follow, warnings);
  platform.setScreensDirectory((dir_ / "sub").string());  // created when missing
  ScreenLayer screen(platform);
  screen.openScreen();
  screen.gotoCell(8, 1);
  screen.setTextColour(kTextYellow);
  screen.consoleWrite("     日蝕経路プログラム");
  screen.setTextColour(kTextWhite);
  screen.gotoCell(15, 7);
  screen.consoleWrite("Year  : ");
  screen.setColour(2);
  screen.moveToCell(5, 25);
  screen.outText("PLACE ");
  screen.drawRectangle(31, 382, 81, 397, 2);
  screen.setColour(7);
  screen.moveToPanelCell(2, 4);
  screen.outText("1999/ 8/11  T");
  screen.setPages(1, 0);
  screen.moveToPixel(0, 0);
  screen.outText("not shown");  // drawn on the hidden page

  std::vector<uint8_t> before;
  screen.composeFrame(before);
  EXPECT_EQ(screen.readWord(), "2024");
  const std::filesystem::path sub = dir_ / "sub";
  std::string expected = "wait: word\nconsole:\n       " "     日蝕経路プログラム\n\n\n\n\n\n"
                         "              Year  :\n";
  for (int row = 8; row <= 25; ++row) expected += "\n";
  expected += "graphics:\n32 382 2 PLACE \n8 39 7 1999/ 8/11  T\n";
  EXPECT_EQ(slurp(sub / "001.txt"), expected);

  std::vector<uint8_t> png, frame;
  int w = 0, h = 0;
  std::string error;
  ASSERT_TRUE(readFramePng((sub / "001.png").string(), png, w, h, error)) << error;
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 400);
  EXPECT_TRUE(png == before) << "the PNG holds other colours than the frame";
  // The answer is echoed with its line end, as typing it would show it.
  screen.composeFrame(frame);
  EXPECT_FALSE(png == frame);
  EXPECT_EQ(screen.console().row, 8);
  EXPECT_EQ(screen.console().column, 1);

  screen.setPages(0, 1);
  EXPECT_TRUE(platform.pollKeys(PollKind::kCommandWait).any());
  const std::string second = slurp(sub / "002.txt");
  EXPECT_EQ(second.substr(0, 11), "wait: key\nc");
  EXPECT_NE(second.find("Year  : 2024\n"), std::string::npos);
  EXPECT_NE(second.find("graphics:\n0 0 7 not shown\n"), std::string::npos);  // page 1 shown

  screen.closeScreen();
  platform.dumpFinal();
  std::string last = "wait: end\nconsole:\n";
  for (int row = 1; row <= 25; ++row) last += "\n";
  last += "graphics:\n";
  EXPECT_EQ(slurp(sub / "003.txt"), last);
  EXPECT_TRUE(std::filesystem::exists(sub / "003.png"));
  EXPECT_FALSE(std::filesystem::exists(sub / "004.txt"));

  // The person at the terminal sees each wait's console, after a separator line.
  const std::string shown = follow.str();
  EXPECT_NE(shown.find("---- screen 001, wait: word ----\n            日蝕経路プログラム\n"),
            std::string::npos);
  EXPECT_NE(shown.find("---- screen 002, wait: key ----\n"), std::string::npos);
  EXPECT_EQ(warnings.str(), "");
}

// A disk that fills up while the dumps are written, played by a file-size limit in a child
// process: whatever the limit, every NNN.png and NNN.txt left in the folder is complete (it
// reads back whole), no temporary file stays, and the one warning is given.
TEST_F(HeadlessDump, AFullDiskLeavesNoPartialDump) {
  // The sizes of a complete dump of this screen.
  auto dumpOnce = [&](const std::filesystem::path& folder) {
    std::istringstream in("2024 2025 2026");
    std::ostringstream follow, warnings;
    HeadlessPlatform platform(in, follow, warnings);
    platform.setScreensDirectory(folder.string());
    ScreenLayer screen(platform);
    screen.openScreen();
    for (int row = 1; row <= 20; ++row) {
      screen.gotoCell(1, row);
      screen.consoleWrite("Year  : the console row that makes the text dump long enough " +
                          std::to_string(row));
    }
    screen.setColour(2);
    screen.drawRectangle(31, 100, 381, 397, 2);
    // Many graphics texts make the text dump larger than the picture.
    for (int i = 0; i < 3000; ++i) {
      screen.moveToPanelCell(2 + i % 20, 2 + i % 20);
      screen.outText("PANEL TEXT " + std::to_string(i));
    }
    screen.outText("LAST");
    for (int i = 0; i < 3; ++i) screen.readWord();
    return warnings.str();
  };
  dumpOnce(dir_ / "whole");
  const auto pngSize = std::filesystem::file_size(dir_ / "whole" / "001.png");
  const auto txtSize = std::filesystem::file_size(dir_ / "whole" / "001.txt");
  ASSERT_GT(txtSize, 2 * pngSize);

  // Nothing fits; the picture does not fit; the picture fits but the text does not.
  const std::uintmax_t limits[] = {0, pngSize / 2, (pngSize + txtSize) / 2};
  for (std::uintmax_t limit : limits) {
    SCOPED_TRACE("file size limit " + std::to_string(limit));
    const auto folder = dir_ / ("limit" + std::to_string(limit));
    std::filesystem::create_directories(folder);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // A single file may not grow beyond the limit: writes fail as on a full disk.
      ::signal(SIGXFSZ, SIG_IGN);
      rlimit r{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
      ::setrlimit(RLIMIT_FSIZE, &r);
      const std::string warned = dumpOnce(folder);
      ::_exit(warned.find("cannot write the screen dump") != std::string::npos ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "no warning of the failed dump";
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      const std::string name = e.path().filename().string();
      EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
      if (e.path().extension() == ".png") {
        std::vector<uint8_t> rgb;
        int w = 0, h = 0;
        std::string error;
        EXPECT_TRUE(readFramePng(e.path().string(), rgb, w, h, error)) << name << ": " << error;
      } else {
        EXPECT_EQ(e.path().extension(), ".txt");
        const std::string text = slurp(e.path());
        EXPECT_EQ(text.rfind("wait: word\nconsole:\n", 0), 0u) << name;
        EXPECT_GE(text.size(), 7u);
        EXPECT_EQ(text.substr(text.size() - 5), "LAST\n") << name << " is cut short";
      }
    }
  }
}

TEST_F(HeadlessDump, EndOfScriptStillDumpsTheWaitingScreen) {
  std::istringstream in("");
  std::ostringstream follow, warnings;
  HeadlessPlatform platform(in, follow, warnings);
  platform.setScreensDirectory(dir_.string());
  ScreenLayer screen(platform);
  screen.openScreen();
  EXPECT_THROW(screen.pollKeys(PollKind::kCommandWait), EndOfSession);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "001.txt"));
  EXPECT_EQ(slurp(dir_ / "001.txt").substr(0, 10), "wait: key\n");
}

TEST_F(HeadlessDump, WithoutAFolderNothingIsWritten) {
  std::istringstream in("x");
  std::ostringstream follow, warnings;
  HeadlessPlatform platform(in, follow, warnings);
  ScreenLayer screen(platform);
  screen.openScreen();
  EXPECT_EQ(screen.readWord(), "x");
  platform.dumpFinal();
  EXPECT_FALSE(std::filesystem::exists(dir_));
  EXPECT_NE(follow.str().find("---- screen 001, wait: word ----"), std::string::npos);
}

TEST_F(HeadlessDump, AFolderThatCannotBeMadeGivesOneWarning) {
  std::filesystem::create_directories(dir_);
  std::ofstream(dir_ / "file") << "x";
  std::istringstream in("a b");
  std::ostringstream follow, warnings;
  HeadlessPlatform platform(in, follow, warnings);
  platform.setScreensDirectory((dir_ / "file" / "screens").string());
  ScreenLayer screen(platform);
  screen.openScreen();
  EXPECT_EQ(screen.readWord(), "a");
  EXPECT_EQ(screen.readWord(), "b");
  EXPECT_NE(warnings.str().find("cannot create"), std::string::npos);
  EXPECT_EQ(warnings.str().find("cannot create"), warnings.str().rfind("cannot"));
}

TEST(HeadlessWord, ScreenCutsLongWordsAt29BytesOnACharacterBoundary) {
  const std::string kana = "あいうえおかきくけこ";  // 30 bytes
  std::istringstream in(std::string(40, '7') + " " + kana + " a" + kana + " short");
  std::ostringstream follow, warnings;
  HeadlessPlatform platform(in, follow, warnings);
  ScreenLayer screen(platform);
  EXPECT_EQ(screen.readWord(), std::string(29, '7'));
  EXPECT_EQ(screen.readWord(), kana.substr(0, 27));
  EXPECT_EQ(screen.readWord(), "a" + kana.substr(0, 27));
  EXPECT_EQ(screen.readWord(), "short");  // the rest of a long word is not a word of its own
}

// A stream of one very long word followed by a short one, made as it is read, so that the
// test itself holds none of it.
class LongWordStream : public std::streambuf {
 public:
  LongWordStream(std::size_t length, std::string tail) : left_(length), tail_(std::move(tail)) {}

 protected:
  int_type underflow() override {
    if (left_ > 0) {
      const std::size_t n = left_ < sizeof chunk_ ? left_ : sizeof chunk_;
      std::fill(chunk_, chunk_ + n, '9');
      left_ -= n;
      setg(chunk_, chunk_, chunk_ + n);
      return traits_type::to_int_type(chunk_[0]);
    }
    if (!tailGiven_) {
      tailGiven_ = true;
      setg(tail_.data(), tail_.data(), tail_.data() + tail_.size());
      return tail_.empty() ? traits_type::eof() : traits_type::to_int_type(tail_[0]);
    }
    return traits_type::eof();
  }

 private:
  std::size_t left_;
  std::string tail_;
  bool tailGiven_ = false;
  char chunk_[65536];
};

long peakKilobytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// A word of 64 MB (once held whole, several times over, and echoed across the console): the
// platform keeps what an answer can use, the console shows just that, and the next word
// follows as usual.
TEST(HeadlessWord, AVeryLongWordIsNeitherHeldNorEchoedWhole) {
  LongWordStream source(64u << 20, " 12\n");
  std::istream in(&source);
  std::ostringstream follow, warnings;
  HeadlessPlatform platform(in, follow, warnings);
  ScreenLayer screen(platform);
  screen.openScreen();
  screen.gotoCell(1, 5);
  screen.consoleWrite("Year  : ");
  const long before = peakKilobytes();
  EXPECT_EQ(screen.readWord(), std::string(29, '9'));
  EXPECT_LT(peakKilobytes() - before, 32 * 1024) << "kilobytes more at the peak";
  const auto lines = screen.consoleLines();
  EXPECT_EQ(lines.at(4), "Year  : " + std::string(29, '9'));
  EXPECT_EQ(lines.at(5), "");  // one row: no echo scrolled over the console
  EXPECT_EQ(screen.readWord(), "12");
}

}  // namespace
}  // namespace saku
