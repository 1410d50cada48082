// Comparison of a composed frame (640x400 RGB, as the headless presenter writes it) with a
// committed picture in tests/golden/.
//
// After a deliberate change to the drawing, look at the new pictures and rewrite them by
// running the test with SAKU_UPDATE_GOLDEN=1. A mismatch leaves the picture drawn now in the
// test temporary folder as <name>_actual.png.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "read_png.h"
#include "screen/frame_png.h"
#include "screen/screen_layer.h"

namespace saku::testing {

inline bool updatingGolden() {
  const char* v = std::getenv("SAKU_UPDATE_GOLDEN");
  return v && std::string(v) == "1";
}

// Expects `rgb` to equal tests/golden/<name>.png pixel for pixel (or rewrites the picture
// when updating, and skips).
inline void expectGoldenFrame(const std::vector<uint8_t>& rgb, const std::string& name) {
  const std::string path = std::string(SAKU_SOURCE_DIR) + "/tests/golden/" + name + ".png";
  std::string error;
  if (updatingGolden()) {
    ASSERT_TRUE(writeFramePng(path, rgb, error)) << error;
    GTEST_SKIP() << "rewrote " << path;
  }

  std::vector<uint8_t> golden;
  int width = 0, height = 0;
  ASSERT_TRUE(readFramePng(path, golden, width, height, error))
      << error << " (make it with SAKU_UPDATE_GOLDEN=1)";
  ASSERT_EQ(width, kScreenWidth);
  ASSERT_EQ(height, kScreenHeight);
  ASSERT_EQ(golden.size(), rgb.size());
  int differing = 0, firstX = -1, firstY = -1;
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    if (rgb[i] != golden[i] || rgb[i + 1] != golden[i + 1] || rgb[i + 2] != golden[i + 2]) {
      if (differing++ == 0) {
        firstX = static_cast<int>(i / 3 % kScreenWidth);
        firstY = static_cast<int>(i / 3 / kScreenWidth);
      }
    }
  }
  std::string actual;
  if (differing > 0) {
    actual = ::testing::TempDir() + name + "_actual.png";
    std::string ignored;
    if (!writeFramePng(actual, rgb, ignored)) actual = "(not written: " + ignored + ")";
  }
  EXPECT_EQ(differing, 0) << "first at (" << firstX << ", " << firstY << "); drawn now: "
                          << actual;
}

}  // namespace saku::testing
