/*
 * Runs the function key commands, the key bar and the timed pause against scripted key states,
 * where each poll of the platform takes the next state of the script. A Rig ties together
 * platform, screen, settings and run state, and the tests set the last two directly before calling
 * into FunctionKeys. What a key does depends on that shared state: the argument count decides
 * whether SAVE works, and textPageShown whether MAP has a report to leave.
 */
#include "app/function_keys.h"

#include <gtest/gtest.h>

#include "screen/function_key_boxes.h"
#include "screen/screen_layer.h"
#include "../support/fake_platform.h"

namespace saku {
namespace {

// Builds the state of several keys held at once. The function keys are spread over two bit groups,
// so the bits of each key are merged with OR; ESC sits in a third group.
HeldKeys held(std::initializer_list<int> fkeys, bool esc = false) {
  HeldKeys k;
  for (int n : fkeys) {
    const HeldKeys one = FakePlatform::functionKey(n);
    k.group0C |= one.group0C;
    k.group0D |= one.group0D;
  }
  if (esc) k.group00 = kMaskEsc;
  return k;
}

// The order of the members matters: screen is built on platform, and keys on screen, settings and
// run, so each must be declared before its user. The export callback captures this, so a Rig must
// stay where it was built. Changes a test makes to settings or run afterwards are seen by keys.
struct Rig {
  // No words are scripted, only key states, and the screen is open before a test body starts.
  explicit Rig(std::vector<HeldKeys> keys) : platform({}, std::move(keys)), screen(platform) {
    screen.openScreen();
  }
  FakePlatform platform;
  ScreenLayer screen;
  RunSettings settings;
  RunState run;
  int exports = 0;  // SAVE's export runs
  FunctionKeys keys{screen, settings, run, [this] { ++exports; }};
};

// The order is PLACE, LINE, AUTO, NEXT, YEAR, MODE, END, with ESC equal to F10. With F1, F2, F10
// and ESC held together the answer is therefore PLACE.
TEST(ReadCommandKey, FirstHeldKeyInTheFixedOrderWins) {
  struct Case {
    HeldKeys keys;
    int16_t command;
  } cases[] = {
      {held({1}), kCommandPlace},          {held({2}), kCommandLine},
      {held({6}), kCommandAutoRun},        {held({7}), kCommandNext},
      {held({8}), kCommandYear},           {held({9}), kCommandMode},
      {held({10}), kCommandEnd},           {held({}, true), kCommandEnd},
      {held({1, 2, 10}, true), kCommandPlace}, {held({2, 6}), kCommandLine},
      {held({6, 7}), kCommandAutoRun},     {held({7, 8, 9}), kCommandNext},
      {held({9, 10}), kCommandMode},       {held({10}, true), kCommandEnd},
  };
  for (const auto& c : cases) {
    Rig rig({c.keys});
    EXPECT_EQ(rig.keys.readCommandKey(0), c.command);
    EXPECT_EQ(rig.platform.flushes(), 1);  // leftover presses flushed before returning
  }
}

// STOP, no key and MAP without a report each use up one poll without a result; the fourth poll
// brings NEXT.
TEST(ReadCommandKey, StopAndNoKeyKeepWaiting) {
  Rig rig({held({5}), held({}), held({3}), held({7})});
  EXPECT_EQ(rig.keys.readCommandKey(0), kCommandNext);
  EXPECT_EQ(rig.platform.polls(), 4);
}

TEST(ReadCommandKey, MapReturnsToThePathMapOnlyFromAReport) {
  Rig rig({held({3}), held({7})});
  // These settings imitate a report on display: the flag is set, and page 1 is both drawn on and
  // shown.
  rig.run.textPageShown = 1;
  rig.screen.setPages(1, 1);
  rig.screen.plotPixel(10, 10, 5);  // the report's page
  rig.screen.consoleWrite("report");
  // A single call handles both states: MAP is acted on inside it, and the call returns only with
  // the NEXT of the following poll.
  EXPECT_EQ(rig.keys.readCommandKey(0), kCommandNext);
  EXPECT_EQ(rig.run.textPageShown, 0);
  EXPECT_EQ(rig.screen.surface().activePage, 0);
  EXPECT_EQ(rig.screen.surface().visualPage, 0);
  // The report's page is wiped as well as hidden; pixels are stored row by row, so (10, 10) is at
  // 10 * width + 10.
  EXPECT_EQ(rig.screen.surface().pages[1].pixels[10 * kScreenWidth + 10], 0);
  EXPECT_EQ(rig.screen.consoleLines()[0], "");

  // In the animation (mode 1) MAP does nothing.
  Rig anim({held({3}), held({6})});
  anim.run.textPageShown = 1;
  anim.screen.setPages(1, 1);
  EXPECT_EQ(anim.keys.readCommandKey(1), kCommandAutoRun);
  EXPECT_EQ(anim.run.textPageShown, 1);
  EXPECT_EQ(anim.screen.surface().visualPage, 1);
}

// An argument count of 2 is the one that enables SAVE here; with 1 or 3 the key is ignored and
// polling goes on to F10.
TEST(ReadCommandKey, SaveRunsTheExportOnlyWithOneOutputDirectory) {
  for (int16_t count : {1, 2, 3}) {
    // After an export SAVE waits for its key's release: one more poll, which sees no key.
    Rig rig(count == 2 ? std::vector<HeldKeys>{held({4}), held({}), held({10})}
                       : std::vector<HeldKeys>{held({4}), held({10})});
    rig.settings.argumentCount = count;
    EXPECT_EQ(rig.keys.readCommandKey(0), kCommandEnd);
    EXPECT_EQ(rig.exports, count == 2 ? 1 : 0) << count;
  }
}

// MAP and SAVE act but return no command, so a key of lower rank held in the same poll still gives
// the result: F4 with F7 exports and then returns NEXT. With F1 or F2 held the call returns before
// either of them is looked at.
TEST(ReadCommandKey, MapAndSaveComeAfterPlaceAndLineAndBeforeTheOthers) {
  struct Case {
    HeldKeys keys;
    int16_t command;
    bool mapActs, saveActs;
  } cases[] = {
      {held({1, 3, 4}), kCommandPlace, false, false},
      {held({2, 3}), kCommandLine, false, false},
      {held({3, 6}), kCommandAutoRun, true, false},
      {held({4, 7}), kCommandNext, false, true},
      {held({3, 4}, true), kCommandEnd, true, true},
  };
  for (const auto& c : cases) {
    Rig rig({c.keys, held({})});  // the poll after an export sees SAVE released
    rig.settings.argumentCount = 2;
    rig.run.textPageShown = 1;
    rig.screen.setPages(1, 1);
    EXPECT_EQ(rig.keys.readCommandKey(0), c.command);
    // SAVE leaves the report for the path map just as MAP does, so either one clears the flag and
    // shows page 0.
    EXPECT_EQ(rig.run.textPageShown == 0, c.mapActs || c.saveActs) << c.command;
    EXPECT_EQ(rig.screen.surface().visualPage, c.mapActs || c.saveActs ? 0 : 1) << c.command;
    EXPECT_EQ(rig.exports, c.saveActs ? 1 : 0) << c.command;
  }
}

TEST(FunctionKeyBar, SaveLabelIsBlankWithoutAnOutputDirectory) {
  for (int16_t count : {1, 2}) {
    Rig rig({});
    rig.settings.argumentCount = count;
    rig.keys.drawFunctionKeyBar();
    const auto& texts = rig.screen.surface().pages[0].texts;
    // Fatal on a mismatch, because single labels are indexed below.
    ASSERT_EQ(texts.size(), 10u);
    EXPECT_EQ(texts[0].x, 32);
    EXPECT_EQ(texts[0].y, 382);
    EXPECT_EQ(texts[0].text, "PLACE ");
    // Without an output directory the label is six blanks and not left out, so the labels after it
    // keep their index.
    EXPECT_EQ(texts[3].text, count == 2 ? "SAVE  " : "      ");
    EXPECT_EQ(texts[5].x, 336);
    EXPECT_EQ(texts[9].text, "END   ");
    for (const auto& t : texts) EXPECT_EQ(t.colour, 2);
    // Every box is drawn, SAVE's too: its corners are in colour 2.
    const auto& px = rig.screen.surface().pages[0].pixels;
    EXPECT_EQ(px[382 * kScreenWidth + 199], 2);
    EXPECT_EQ(px[397 * kScreenWidth + 249], 2);
    EXPECT_EQ(px[390 * kScreenWidth + 609], 2);
  }
}

// Takes the box edges from the drawn pixels and not from constants, so that the drawing and the
// click lookup are tested against each other.
TEST(FunctionKeyBar, AClickOnEachDrawnBoxFindsTheKeyOfItsLabel) {
  Rig rig({});
  rig.settings.argumentCount = 2;
  rig.keys.drawFunctionKeyBar();
  const auto& px = rig.screen.surface().pages[0].pixels;
  const auto& texts = rig.screen.surface().pages[0].texts;
  ASSERT_EQ(texts.size(), 10u);
  // The middle row of the bar crosses each box at its two side edges.
  std::vector<int> edges;
  for (int x = 0; x < kScreenWidth; ++x)
    if (px[390 * kScreenWidth + x] == 2) edges.push_back(x);
  // Ten boxes with two side edges each. The labels are kept as texts and not as pixels, so they
  // add nothing to the row.
  ASSERT_EQ(edges.size(), 20u);
  for (int i = 0; i < 10; ++i) {
    const int left = edges[2 * i], right = edges[2 * i + 1];
    // Keys count from 1, so the 0 that stands for no box can never match.
    EXPECT_EQ(functionKeyBoxAt(left, 390).value_or(0), i + 1);
    EXPECT_EQ(functionKeyBoxAt(right, 390).value_or(0), i + 1);
    EXPECT_FALSE(functionKeyBoxAt(left - 1, 390).has_value()) << i;
    EXPECT_FALSE(functionKeyBoxAt(right + 1, 390).has_value()) << i;
    // The top and bottom edges are rows of the box too.
    EXPECT_EQ(px[kKeyBoxTop * kScreenWidth + left + 1], 2) << i;
    EXPECT_EQ(px[kKeyBoxBottom * kScreenWidth + left + 1], 2) << i;
    // The box frames the label of its key (six characters of 8 pixels).
    EXPECT_GT(texts[i].x, left) << i;
    // Six characters of 8 pixels take 48, and the right edge must lie beyond them.
    EXPECT_LT(texts[i].x + 8 * 6, right) << i;
  }
}

TEST(WaitAutoAdvance, RunsOutAfterTheSecondsOrStopsOnEscOrStop) {
  {
    Rig rig({});
    rig.platform.clockStep = 1;
    // The result is 1 when the time ran out and 0 when a key stopped the pause.
    EXPECT_EQ(rig.keys.waitAutoAdvance(2), 1);
    // noted at 0; readings 1, 2 do not exceed it by more than 2; 3 does
    EXPECT_EQ(rig.platform.clock(), 4);
  }
  for (HeldKeys k : {held({5}), held({}, true)}) {
    // The first poll sees nothing, so the stop key is found only if polling goes on during the
    // pause.
    Rig rig({held({}), k});
    EXPECT_EQ(rig.keys.waitAutoAdvance(2), 0);
    EXPECT_EQ(rig.platform.flushes(), 1);
  }
  Rig other({held({7}), held({10})});  // NEXT and END do not stop the pause
  EXPECT_EQ(other.keys.waitAutoAdvance(2), 1);
}

// END stops here, although it does not stop the pause of waitAutoAdvance.
TEST(PollStopKey, EscStopAndEndOnly) {
  struct Case {
    HeldKeys keys;
    int16_t result;
  } cases[] = {{held({}, true), 1}, {held({5}), 1}, {held({10}), 1},
               {held({6}), 0},      {held({1, 7}), 0}, {held({}), 0}};
  for (const auto& c : cases) {
    Rig rig({c.keys});
    EXPECT_EQ(rig.keys.pollStopKey(), c.result);
    // The result doubles as the expected number of flushes: waiting presses are dropped when a
    // stop key was found and left alone otherwise.
    EXPECT_EQ(rig.platform.flushes(), c.result);
  }
}

}  // namespace
}  // namespace saku
