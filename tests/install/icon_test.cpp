// The icon files drawn by tools/icon/draw_icon at build time: every size of the theme, each a
// total eclipse (black Moon in the middle, white inner corona round it, dark sky beyond) on a
// transparent square.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Rgba {
  int width = 0, height = 0;
  std::vector<png_byte> pixels;  // 4 bytes a pixel
  const png_byte* at(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
};

bool readRgba(const std::string& path, Rgba& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGBA;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.pixels.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) != 0;
}

TEST(Icon, EverySizeShowsATotalEclipseOnATransparentSquare) {
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    SCOPED_TRACE(size);
    const std::string n = std::to_string(size);
    Rgba icon;
    // The build writes them beside the program.
    const std::string dir = std::filesystem::path(SAKU_BINARY).parent_path().string();
    ASSERT_TRUE(readRgba(dir + "/icons/" + n + "x" + n + "/apps/saku.png", icon));
    ASSERT_EQ(icon.width, size);
    ASSERT_EQ(icon.height, size);
    const int c = size / 2;
    EXPECT_EQ(icon.at(0, 0)[3], 0) << "corner not transparent";
    EXPECT_EQ(icon.at(size - 1, size - 1)[3], 0);
    const png_byte* moon = icon.at(c, c);
    EXPECT_EQ(moon[3], 255);
    EXPECT_LT(moon[0] + moon[1] + moon[2], 30) << "the Moon is not black";
    // Above the limb (0.205 of the side), the corona: its brightest pixel up to 0.3 of the
    // side from the centre is white or light grey at every size.
    int brightest = 0;
    for (int y = c - static_cast<int>(0.2 * size); y >= c - static_cast<int>(0.3 * size); --y) {
      const png_byte* p = icon.at(c, y);
      brightest = std::max(brightest, p[0] + p[1] + p[2]);
    }
    EXPECT_GT(brightest, 3 * 170) << "no bright corona round the Moon";
    // Far out below the Moon, between the streamers: the dark-blue sky.
    const png_byte* sky = icon.at(c + static_cast<int>(0.3 * size), c + static_cast<int>(0.3 * size));
    EXPECT_GT(sky[3], 200);
    EXPECT_GT(sky[2], sky[0] + 60) << "no blue sky";
  }
}

}  // namespace
