// The boxes of the function-key bar, where the screen shows them: ten outline boxes along
// the bottom of the 640x400 surface, one for each of F1-F10. The program draws them there,
// and a presenter that takes clicks or taps presses the key of the box that was hit.
#pragma once

#include <optional>

#include "screen/platform.h"

namespace saku {

// Pixel rows of every box (both edges included).
constexpr int kKeyBoxTop = 382;
constexpr int kKeyBoxBottom = 397;

// Pixel columns of the box of F1 + i (both edges included).
struct KeyBoxSpan {
  int left, right;
};
constexpr KeyBoxSpan kKeyBoxes[10] = {
    {31, 81},   {87, 137},  {143, 193}, {199, 249}, {255, 305},
    {335, 385}, {391, 441}, {447, 497}, {503, 553}, {559, 609},
};

// The key F1 ... F10 (number 1-10) as held keys; nothing held for any other number.
inline HeldKeys functionKeyHeld(int number) {
  static constexpr uint8_t kMasks[10] = {kMaskF1, kMaskF2, kMaskF3, kMaskF4, kMaskF5,
                                         kMaskF6, kMaskF7, kMaskF8, kMaskF9, kMaskF10};
  HeldKeys keys;
  if (number >= 1 && number <= 6) keys.group0C = kMasks[number - 1];
  else if (number >= 7 && number <= 10) keys.group0D = kMasks[number - 1];
  return keys;
}

// The number (1-10) of the function key whose box holds the surface pixel (x, y), edges
// included; nullopt between and outside the boxes.
inline std::optional<int> functionKeyBoxAt(int x, int y) {
  if (y < kKeyBoxTop || y > kKeyBoxBottom) return std::nullopt;
  for (int i = 0; i < 10; ++i)
    if (x >= kKeyBoxes[i].left && x <= kKeyBoxes[i].right) return i + 1;
  return std::nullopt;
}

}  // namespace saku
