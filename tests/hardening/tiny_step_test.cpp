// The smallest plotting step the dialog accepts, 0.0001 minutes, makes millions of instants
// per eclipse: STOP still ends the drawing at the instant it is held. The whole program runs
// in-process on a scripted platform whose every key poll takes the next queued key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/fake_platform.h"
#include "app/program.h"
#include "hardening_support.h"
#include "screen/screen_layer.h"

namespace saku::hardening {
namespace {

TEST(TinyStep, StopEndsTheDrawingAtTheInstantItIsHeld) {
  if (!fs::exists(bundled("ecad22.PRN"))) GTEST_SKIP() << "no element catalogue in data/";
  constexpr int kInstantsBeforeStop = 3000;
  FakePlatform platform({"0", "0.0001", "0", "0", "1999", "8"});
  for (int i = 0; i < kInstantsBeforeStop; ++i) platform.addKey(FakePlatform::noKey());
  platform.addKey(FakePlatform::functionKey(5));   // STOP, seen by the stop test
  platform.addKey(FakePlatform::functionKey(10));  // the pause: first key read ...
  platform.addKey(FakePlatform::functionKey(10));  // ... and not AT/STR: the drawing ends
  // Then the main loop's wait finds no key left: the session is over.
  ScreenLayer screen(platform);
  RunSettings commandLine;
  commandLine.dataDirectory = (fs::path(SAKU_SOURCE_DIR) / "data").string();

  EXPECT_EQ(runProgram(screen, commandLine), 0);
  EXPECT_EQ(platform.wordsLeft(), 0u);
  EXPECT_EQ(platform.keysLeft(), 0u);
  // One stop test per instant until STOP, the two key reads of the pause, and the main
  // loop's wait: nothing was drawn beyond the instant of the STOP.
  EXPECT_EQ(platform.polls(), kInstantsBeforeStop + 1 + 2 + 1);
}

}  // namespace
}  // namespace saku::hardening
