// The typed answer of the window and the web page: echo at the cursor, Backspace, Enter
// cutting the line into words, the type-ahead waiting for the next read, and the flush.
#include "screen/typed_line.h"

#include <gtest/gtest.h>

#include "screen/screen_layer.h"
#include "../support/fake_platform.h"

namespace saku {
namespace {

struct Rig {
  Rig() { screen.openScreen(); }
  void text(const std::string& t) { line.type({TypedLine::Input::kText, t}); }
  void backspace() { line.type({TypedLine::Input::kBackspace, {}}); }
  void enter() { line.type({TypedLine::Input::kEnter, {}}); }
  FakePlatform platform;
  ScreenLayer screen{platform};
  TypedLine line;
};

TEST(TypedLine, EchoBackspaceAndWordsOfALine) {
  Rig r;
  r.screen.gotoCell(9, 5);
  r.screen.consoleWrite("Year  : ");
  r.text("12 3x");
  r.backspace();
  r.text("4");
  EXPECT_FALSE(r.line.nextWord(r.screen).has_value());  // no Enter yet
  EXPECT_EQ(r.screen.consoleLines()[4], "        Year  : 12 34");
  r.enter();
  EXPECT_EQ(r.line.nextWord(r.screen).value_or("-"), "12");
  EXPECT_EQ(r.line.nextWord(r.screen).value_or("-"), "34");
  EXPECT_FALSE(r.line.nextWord(r.screen).has_value());
  EXPECT_EQ(r.screen.console().row, 6);
  EXPECT_EQ(r.screen.console().column, 1);
}

TEST(TypedLine, TypeAheadIsEchoedOnlyWhenItsLineIsRead) {
  Rig r;
  r.text("5");
  r.enter();
  r.text("6");
  r.enter();
  EXPECT_EQ(r.screen.consoleLines()[0], "");  // nothing shown before the program reads
  EXPECT_EQ(r.line.nextWord(r.screen).value_or("-"), "5");
  EXPECT_EQ(r.screen.consoleLines()[0], "5");
  EXPECT_EQ(r.screen.consoleLines()[1], "");  // the second line still waits
  EXPECT_EQ(r.line.nextWord(r.screen).value_or("-"), "6");
  EXPECT_EQ(r.screen.consoleLines()[1], "6");
}

TEST(TypedLine, BackspaceTakesBackAWholeDoubleWidthCharacterAndStopsAtTheLineStart) {
  Rig r;
  r.screen.consoleWrite("> ");
  r.text("a日");
  r.backspace();
  r.backspace();
  r.backspace();  // nothing left of this line: the prompt stays
  r.text("b");
  r.enter();
  EXPECT_EQ(r.line.nextWord(r.screen).value_or("-"), "b");
  EXPECT_EQ(r.screen.consoleLines()[0], "> b");
}

TEST(TypedLine, BackspaceReachesBackOverTheRowEnd) {
  Rig r;
  r.screen.gotoCell(79, 1);
  r.text("xyz");  // x in 79, y in 80, z in column 1 of row 2
  r.backspace();
  r.backspace();
  r.text("Q");
  r.enter();
  EXPECT_EQ(r.line.nextWord(r.screen).value_or("-"), "xQ");
  EXPECT_EQ(r.screen.consoleLines()[0].substr(78), "xQ");
  EXPECT_EQ(r.screen.consoleLines()[1], "");
}

TEST(TypedLine, FlushDropsTheTypeAheadAndTheLineButNotFinishedWords) {
  Rig r;
  r.text("7 8");
  r.enter();
  EXPECT_EQ(r.line.nextWord(r.screen).value_or("-"), "7");
  r.text("9");
  r.enter();
  r.text("half");
  r.line.flush();
  r.text("10");
  r.enter();
  EXPECT_EQ(r.line.nextWord(r.screen).value_or("-"), "8");
  EXPECT_EQ(r.line.nextWord(r.screen).value_or("-"), "10");
  EXPECT_FALSE(r.line.nextWord(r.screen).has_value());
}

TEST(TypedLine, ControlCharactersAreNotTakenAndALineHoldsAtMost255Bytes) {
  Rig r;
  r.text(std::string("a\tb\x7f") + "\x01" + "c");
  r.text(std::string(300, 'd'));
  r.enter();
  const std::string word = r.line.nextWord(r.screen).value_or("-");
  EXPECT_EQ(word.substr(0, 3), "abc");
  EXPECT_EQ(word.size(), 255u);
}

}  // namespace
}  // namespace saku
