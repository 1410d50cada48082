// A fixed scene drawn through the screen layer, shown either in the SDL window or by the
// headless presenter, for the test that both show the same pixels.
//
//   saku_xvfb_scene --window [SCALE]  window at scale 1 (or SCALE); prints "waiting" when the scene is
//                                     shown, waits for a held command key, writes which key on
//                                     the console, shows it and prints "shown KEY"; then runs
//                                     until the window is closed or ESC is held (60 s at most)
//   saku_xvfb_scene --headless DIR    the same with the script "F7", screens written to DIR
//                                     (001 at the key wait, 002 the final screen)
//   saku_xvfb_scene --type            window with a prompt; prints "waiting", reads three
//                                     typed words and prints "word W" for each, then the
//                                     console rows 5 and 6 ("row5 ...", "row6 ...")
//   saku_xvfb_scene --busy            window at scale 1; prints "waiting", is busy for 3 s
//                                     without looking at the window (as the program is while
//                                     it computes), prints "busy over", then waits for a
//                                     command key as --window does and prints "shown KEY"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "screen/headless_platform.h"
#include "screen/screen_layer.h"
#include "screen/sdl/sdl_platform.h"

namespace {

using saku::ScreenLayer;

void drawScene(ScreenLayer& s) {
  s.openScreen();
  for (int c = 0; c < 16; ++c) s.drawLine(20 + c * 12, 40, 30 + c * 12, 150, c);
  s.drawRectangle(240, 40, 420, 150, 2);
  s.setColour(6);
  s.circle(330, 95, 40);
  s.setFillStyle(saku::FillStyle::kSolid, 6);
  s.fillEllipse(500, 95, 50, 30);
  s.setColour(1);
  s.setFillStyle(saku::FillStyle::kEmpty, 1);
  s.fillEllipse(520, 95, 25, 25);
  for (int x = 0; x < 640; x += 3) s.plotPixel(x, 170 + (x % 7), x / 40);
  s.setColour(7);
  s.moveToPanelCell(2, 14);
  s.outText("     日蝕経路図  ｱｲｳ 35゜");
  s.setColour(5);
  s.moveToPanelCell(2, 16);
  s.outText("JD 2451401.5  Saros 145");
  s.setColour(2);
  s.moveToCell(5, 25);
  s.outText("PLACE ");
  s.drawRectangle(31, 382, 81, 397, 2);
  s.gotoCell(8, 1);
  s.setTextColour(saku::kTextYellow);
  s.consoleWrite("     日蝕経路プログラム　ＳＡＫＵ 　Ver.2.32  1996.04.08");
  s.gotoCell(9, 5);
  s.setTextColour(saku::kTextWhite);
  s.consoleWrite("Display Type ( Color = 0/ B/W = 1)           : ");
  s.gotoCell(30, 3);
  s.setTextColour(saku::kTextCyan);
  s.consoleWrite("TIME(UT) 12:34.5");
  s.setTextColour(saku::kTextWhite);
  s.gotoCell(56, 5);
}

const char* keyName(const saku::HeldKeys& k) {
  static const char* const f1to6[] = {"F1", "F2", "F3", "F4", "F5", "F6"};
  static const char* const f7to10[] = {"F7", "F8", "F9", "F10"};
  if (k.group00 & saku::kMaskEsc) return "ESC";
  for (int b = 0; b < 6; ++b)
    if (k.group0C & (saku::kMaskF1 << b)) return f1to6[b];
  for (int b = 0; b < 4; ++b)
    if (k.group0D & (saku::kMaskF7 << b)) return f7to10[b];
  return "?";
}

// The wait for a key, and the answer to it on the console.
const char* answerKey(ScreenLayer& s) {
  saku::HeldKeys keys;
  do keys = s.pollKeys(saku::PollKind::kCommandWait);
  while (!keys.any());
  s.flushKeyboard();
  const char* name = keyName(keys);
  s.gotoCell(9, 7);
  s.consolePrintf("key held: %s", name);
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--headless") == 0) {
    std::istringstream script("F7");
    std::ostringstream follow;
    saku::HeadlessPlatform platform(script, follow, std::cerr);
    platform.setScreensDirectory(argv[2]);
    ScreenLayer screen(platform);
    drawScene(screen);
    answerKey(screen);
    platform.dumpFinal();
    return 0;
  }
  if ((argc == 2 || argc == 3) && std::strcmp(argv[1], "--window") == 0) {
    try {
      saku::SdlPlatform platform(argc == 3 ? std::atoi(argv[2]) : 1, "saku xvfb scene");
      ScreenLayer screen(platform);
      drawScene(screen);
      platform.presentNow();
      std::cout << "waiting" << std::endl;
      const char* name = answerKey(screen);
      platform.presentNow();
      std::cout << "shown " << name << std::endl;
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (std::chrono::steady_clock::now() < end) {
        if (screen.pollKeys(saku::PollKind::kAutoPause).group00 & saku::kMaskEsc) break;
      }
    } catch (const saku::EndOfSession&) {
    } catch (const std::exception& e) {
      std::cerr << "saku_xvfb_scene: " << e.what() << "\n";
      return 1;
    }
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--type") == 0) {
    try {
      saku::SdlPlatform platform(1, "saku xvfb scene");
      ScreenLayer screen(platform);
      screen.openScreen();
      screen.gotoCell(9, 5);
      screen.consoleWrite("Year  : ");
      platform.presentNow();
      std::cout << "waiting" << std::endl;
      for (int i = 0; i < 3; ++i) std::cout << "word " << screen.readWord() << std::endl;
      const auto lines = screen.consoleLines();
      std::cout << "row5 " << lines[4] << "\nrow6 " << lines[5] << std::endl;
    } catch (const std::exception& e) {
      std::cerr << "saku_xvfb_scene: " << e.what() << "\n";
      return 1;
    }
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--busy") == 0) {
    try {
      saku::SdlPlatform platform(1, "saku xvfb scene");
      ScreenLayer screen(platform);
      drawScene(screen);
      platform.presentNow();
      std::cout << "waiting" << std::endl;
      std::this_thread::sleep_for(std::chrono::seconds(3));
      std::cout << "busy over" << std::endl;
      std::cout << "shown " << answerKey(screen) << std::endl;
    } catch (const std::exception& e) {
      std::cerr << "saku_xvfb_scene: " << e.what() << "\n";
      return 1;
    }
    return 0;
  }
  std::cerr << "usage: saku_xvfb_scene --window [SCALE] | --headless DIR | --type | --busy\n";
  return 2;
}
