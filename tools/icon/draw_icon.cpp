// draw_icon: the program's icon, a total eclipse (the black Moon in its corona, with two red
// prominences at the limb, on a dark-blue disc of sky), drawn with the program's own screen
// layer and written as PNG files for the freedesktop icon theme.
//
//   draw_icon OUTPUT-DIRECTORY SIZE...     e.g. draw_icon icons 16 32 48 64 128 256
//
// writes OUTPUT-DIRECTORY/<SIZE>x<SIZE>/apps/saku.png for each SIZE (8 to 512 pixels).
// The picture is drawn at 4 times the size, in tiles of the 640x400 page where it is larger,
// and each 4x4 block is averaged into one pixel: palette colours only, with the edges of the
// disc and the rays smoothed; the page's background colour counts as transparent.
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "screen/headless_platform.h"
#include "screen/screen_layer.h"

namespace {

constexpr int kSupersample = 4;
constexpr int kTransparent = 8;  // grey: not used by the picture, so it marks the background
constexpr int kSky = 9;          // dark blue
constexpr int kMoon = 0;         // black
constexpr int kInnerCorona = 7;  // white
constexpr int kOuterCorona = 15; // light grey
constexpr int kProminence = 2;   // red

// Draws the whole picture, `side` pixels square, with its top left at (-ox, -oy) of the page.
void drawEclipse(saku::ScreenLayer& s, int side, int ox, int oy) {
  const double c = side / 2.0;
  const int cx = static_cast<int>(std::lround(c)) - ox;
  const int cy = static_cast<int>(std::lround(c)) - oy;
  auto px = [&](double unit) { return static_cast<int>(std::lround(unit * side)); };
  const double moon = 0.205;  // Moon's radius, in sides

  s.setBackgroundColour(kTransparent);
  s.clearDevice();
  s.setColour(kSky);
  s.setFillStyle(saku::FillStyle::kSolid, kSky);
  s.fillEllipse(cx, cy, px(0.49), px(0.49));

  // Streamers of the corona: thin wedges from the limb, longer towards the Sun's equator
  // (left and right), each filled with lines fanned from its base to its tip.
  const double pi = std::acos(-1.0);
  constexpr int kRays = 28;
  for (int i = 0; i < kRays; ++i) {
    const double a = 2 * pi * (i + 0.5 * (i % 3)) / kRays;
    const double equator = std::fabs(std::cos(a));
    const double length = moon * (1.6 + 0.7 * equator * equator + 0.25 * ((i * 7) % 5) / 4.0);
    const double halfWidth = 0.09 + 0.05 * (i % 2);
    const int tipX = cx + px(length * std::cos(a));
    const int tipY = cy - px(length * std::sin(a));
    s.setColour(kOuterCorona);
    const int fan = side;  // enough lines to fill the wedge at any size
    for (int k = 0; k <= fan; ++k) {
      const double b = a + halfWidth * (2.0 * k / fan - 1.0);
      s.line(cx + px(moon * 0.95 * std::cos(b)), cy - px(moon * 0.95 * std::sin(b)), tipX, tipY);
    }
  }
  s.setColour(kOuterCorona);
  s.setFillStyle(saku::FillStyle::kSolid, kOuterCorona);
  s.fillEllipse(cx, cy, px(moon * 1.45), px(moon * 1.36));
  s.setColour(kInnerCorona);
  s.setFillStyle(saku::FillStyle::kSolid, kInnerCorona);
  s.fillEllipse(cx, cy, px(moon * 1.18), px(moon * 1.15));

  // Two prominences standing out of the limb (their inner halves fall behind the Moon).
  s.setColour(kProminence);
  s.setFillStyle(saku::FillStyle::kSolid, kProminence);
  const double prominences[][2] = {{2.2, 0.028}, {5.3, 0.02}};
  for (const auto& p : prominences)
    s.fillEllipse(cx + px(moon * std::cos(p[0])), cy - px(moon * std::sin(p[0])), px(p[1]),
                  px(p[1] * 0.8));

  s.setColour(kMoon);
  s.setFillStyle(saku::FillStyle::kSolid, kMoon);
  s.fillEllipse(cx, cy, px(moon), px(moon));
}

// The picture at `size` pixels as RGBA (straight alpha), rows top first.
std::vector<uint8_t> renderIcon(saku::ScreenLayer& s, int size) {
  const int side = size * kSupersample;
  std::vector<uint8_t> big(static_cast<size_t>(side) * side);
  for (int oy = 0; oy < side; oy += saku::kScreenHeight) {
    for (int ox = 0; ox < side; ox += saku::kScreenWidth) {
      drawEclipse(s, side, ox, oy);
      for (int y = oy; y < side && y < oy + saku::kScreenHeight; ++y)
        for (int x = ox; x < side && x < ox + saku::kScreenWidth; ++x)
          big[static_cast<size_t>(y) * side + x] = static_cast<uint8_t>(s.getPixel(x - ox, y - oy));
    }
  }
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      int r = 0, g = 0, b = 0, n = 0;
      for (int dy = 0; dy < kSupersample; ++dy) {
        for (int dx = 0; dx < kSupersample; ++dx) {
          const int colour = big[static_cast<size_t>(y * kSupersample + dy) * side + x * kSupersample + dx];
          if (colour == kTransparent) continue;
          r += saku::kPalette[colour].r * 17;
          g += saku::kPalette[colour].g * 17;
          b += saku::kPalette[colour].b * 17;
          ++n;
        }
      }
      uint8_t* out = &rgba[(static_cast<size_t>(y) * size + x) * 4];
      if (n > 0) {
        out[0] = static_cast<uint8_t>((r + n / 2) / n);
        out[1] = static_cast<uint8_t>((g + n / 2) / n);
        out[2] = static_cast<uint8_t>((b + n / 2) / n);
      }
      out[3] = static_cast<uint8_t>((n * 255 + kSupersample * kSupersample / 2) / (kSupersample * kSupersample));
    }
  }
  return rgba;
}

bool writeRgbaPng(const std::string& path, const std::vector<uint8_t>& rgba, int size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < size; ++y)
    png_write_row(png, const_cast<png_bytep>(&rgba[static_cast<size_t>(y) * size * 4]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: draw_icon OUTPUT-DIRECTORY SIZE...\n");
    return 2;
  }
  std::istringstream noScript;
  std::ostringstream ignored;
  saku::HeadlessPlatform platform(noScript, ignored, ignored);
  saku::ScreenLayer screen(platform);
  for (int i = 2; i < argc; ++i) {
    char* end = nullptr;
    const long size = std::strtol(argv[i], &end, 10);
    if (end == argv[i] || *end != '\0' || size < 8 || size > 512) {
      std::fprintf(stderr, "draw_icon: %s: a size is 8 to 512 pixels\n", argv[i]);
      return 2;
    }
    const std::string n = std::to_string(size);
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / (n + "x" + n) / "apps";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "saku.png").string();
    if (!writeRgbaPng(path, renderIcon(screen, static_cast<int>(size)), static_cast<int>(size))) {
      std::fprintf(stderr, "draw_icon: %s: cannot be written\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
