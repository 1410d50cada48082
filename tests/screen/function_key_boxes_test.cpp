// Where a click or tap presses a function key: the box edges belong to their box, the gaps
// between boxes and the rows above and below the bar press nothing.
#include "screen/function_key_boxes.h"

#include <gtest/gtest.h>

namespace saku {
namespace {

TEST(FunctionKeyBoxes, PixelsOfEachBoxAndOfTheGaps) {
  struct Case {
    int x, y;
    int key;  // 0: none
  } cases[] = {
      {31, 382, 1},  {81, 397, 1},   {56, 390, 1},  {30, 390, 0},  {82, 390, 0},
      {87, 390, 2},  {137, 382, 2},  {143, 390, 3}, {249, 390, 4}, {255, 390, 5},
      {305, 397, 5}, {306, 390, 0},  {334, 390, 0}, {335, 390, 6}, {391, 390, 7},
      {441, 390, 7}, {447, 390, 8},  {553, 390, 9}, {559, 390, 10}, {609, 397, 10},
      {610, 390, 0}, {639, 390, 0},  {56, 381, 0},  {56, 398, 0},  {600, 399, 0},
      {0, 0, 0},     {-1, 390, 0},   {56, -390, 0}, {700, 390, 0},
  };
  for (const Case& c : cases) {
    const auto key = functionKeyBoxAt(c.x, c.y);
    EXPECT_EQ(key.value_or(0), c.key) << c.x << "," << c.y;
  }
}

TEST(FunctionKeyBoxes, KeyNumbersAsHeldKeys) {
  for (int n = 1; n <= 10; ++n) {
    const HeldKeys k = functionKeyHeld(n);
    EXPECT_EQ(k.group00, 0) << n;
    if (n <= 6) {
      EXPECT_EQ(k.group0C, 0x04 << (n - 1)) << n;
      EXPECT_EQ(k.group0D, 0) << n;
    } else {
      EXPECT_EQ(k.group0C, 0) << n;
      EXPECT_EQ(k.group0D, 0x01 << (n - 7)) << n;
    }
  }
  for (int n : {0, 11, -1}) EXPECT_FALSE(functionKeyHeld(n).any()) << n;
}

}  // namespace
}  // namespace saku
