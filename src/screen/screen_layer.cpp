#include "screen/screen_layer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "screen/glyphs.h"
#include "text/sjis.h"

namespace saku {


ScreenLayer::ScreenLayer(Platform& platform) : platform_(platform) { platform_.attach(*this); }

// ---- Layer operations ------------------------------------------------------------------

void ScreenLayer::openScreen() {
  openGraphics(1, 1);
  setPages(0, 0);
  clearConsole();
  clearGraphicsPage();
  open_ = true;
}

void ScreenLayer::closeScreen() {
  gotoCell(1, 1);
  consoleWrite(" ");
  clearConsole();
  setPages(1, 1);
  clearGraphicsPage();
  setPages(0, 1);
  clearGraphicsPage();
  setPages(0, 0);
  open_ = false;
}

int ScreenLayer::openGraphics(int activePage, int visualPage) {
  // A fresh graphics system: blank pages and the default drawing state.
  surface_ = Surface{};
  setPages(activePage, visualPage);
  clearDevice();
  return 1;
}

void ScreenLayer::setPages(int activePage, int visualPage) {
  if (activePage == 0 || activePage == 1) surface_.activePage = activePage;
  if (visualPage == 0 || visualPage == 1) surface_.visualPage = visualPage;
  notify();
}

void ScreenLayer::clearGraphicsPage() {
  setBackgroundColour(0);
  clearDevice();
}

void ScreenLayer::drawLine(int x1, int y1, int x2, int y2, int colour) {
  setColour(colour);
  moveTo(x1, y1);
  lineTo(x2, y2);
}

void ScreenLayer::lineToInColour(int x, int y, int colour) {
  setColour(colour);
  lineTo(x, y);
}

void ScreenLayer::drawRectangle(int x1, int y1, int x2, int y2, int colour) {
  setColour(colour);
  rectangle(x1, y1, x2, y2);
}

void ScreenLayer::moveToPixel(int x, int y) { moveTo(x, y); }

void ScreenLayer::moveToCell(int column, int row) {
  moveTo(8 * (column - 1), static_cast<int>(std::trunc(16.28 * (row - 1))) - 8);
}

void ScreenLayer::moveToPanelCell(int column, int row) {
  moveTo(8 * (column - 1), static_cast<int>(std::trunc(15.7 * (row - 1) - 8.0)));
}

void ScreenLayer::plotPixel(int x, int y, int colour) { putPixel(x, y, colour); }

void ScreenLayer::gotoCell(int column, int row) {
  if (column < 1 || column > kConsoleColumns || row < 1 || row > kConsoleRows) return;
  console_.column = column;
  console_.row = row;
  notify();
}

int ScreenLayer::setCursor(int on) {
  if (on != 0 && on != 1) return -1;
  console_.cursorOn = on == 1;
  notify();
  return 0;
}

// ---- Graphics primitives ----------------------------------------------------------------

void ScreenLayer::setColour(int colour) { surface_.colour = colour & 0x0F; }

void ScreenLayer::setBackgroundColour(int colour) { surface_.backgroundColour = colour & 0x0F; }

void ScreenLayer::clearDevice() {
  GraphicsPage& page = active();
  page.pixels.fill(static_cast<uint8_t>(surface_.backgroundColour));
  page.texts.clear();
  surface_.x = surface_.y = 0;
  notify();
}

void ScreenLayer::moveTo(int x, int y) {
  surface_.x = x;
  surface_.y = y;
}

void ScreenLayer::bresenham(int x1, int y1, int x2, int y2) {
  const int c = surface_.colour;
  const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    setPixel(x1, y1, c);
    if (x1 == x2 && y1 == y2) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

void ScreenLayer::lineTo(int x, int y) {
  bresenham(surface_.x, surface_.y, x, y);
  moveTo(x, y);
  notify();
}

void ScreenLayer::line(int x1, int y1, int x2, int y2) {
  bresenham(x1, y1, x2, y2);
  notify();
}

void ScreenLayer::rectangle(int x1, int y1, int x2, int y2) {
  bresenham(x1, y1, x2, y1);
  bresenham(x2, y1, x2, y2);
  bresenham(x2, y2, x1, y2);
  bresenham(x1, y2, x1, y1);
  notify();
}

void ScreenLayer::circle(int x, int y, int radius) {
  if (radius < 0) return;
  const int c = surface_.colour;
  // Midpoint circle: one octant computed, eight plotted.
  int px = radius, py = 0, err = 1 - radius;
  while (px >= py) {
    setPixel(x + px, y + py, c);
    setPixel(x - px, y + py, c);
    setPixel(x + px, y - py, c);
    setPixel(x - px, y - py, c);
    setPixel(x + py, y + px, c);
    setPixel(x - py, y + px, c);
    setPixel(x + py, y - px, c);
    setPixel(x - py, y - px, c);
    ++py;
    if (err < 0) {
      err += 2 * py + 1;
    } else {
      --px;
      err += 2 * (py - px) + 1;
    }
  }
  notify();
}

void ScreenLayer::putPixel(int x, int y, int colour) {
  setPixel(x, y, colour);
  notify();
}

int ScreenLayer::getPixel(int x, int y) const {
  if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return 0;
  return surface_.pages[surface_.activePage].pixels[y * kScreenWidth + x];
}

void ScreenLayer::setFillStyle(FillStyle style, int colour) {
  surface_.fillStyle = style;
  surface_.fillColour = colour & 0x0F;
}

void ScreenLayer::fillEllipse(int x, int y, int radiusX, int radiusY) {
  radiusX = std::abs(radiusX);
  radiusY = std::abs(radiusY);
  // The outline by the midpoint ellipse method, one quadrant computed and four plotted.
  std::vector<std::pair<int, int>> outline;  // (dx, dy) of the first quadrant, dx, dy >= 0
  if (radiusX == 0 || radiusY == 0) {
    for (int d = 0; d <= radiusX; ++d) outline.emplace_back(d, 0);
    for (int d = 0; d <= radiusY; ++d) outline.emplace_back(0, d);
  } else {
    const double rx2 = static_cast<double>(radiusX) * radiusX;
    const double ry2 = static_cast<double>(radiusY) * radiusY;
    int px = 0, py = radiusY;
    double dx = 0, dy = 2 * rx2 * py;
    double p = ry2 - rx2 * radiusY + 0.25 * rx2;
    while (dx < dy) {
      outline.emplace_back(px, py);
      ++px;
      dx += 2 * ry2;
      if (p < 0) {
        p += dx + ry2;
      } else {
        --py;
        dy -= 2 * rx2;
        p += dx - dy + ry2;
      }
    }
    p = ry2 * (px + 0.5) * (px + 0.5) + rx2 * (py - 1.0) * (py - 1.0) - rx2 * ry2;
    while (py >= 0) {
      outline.emplace_back(px, py);
      --py;
      dy -= 2 * rx2;
      if (p > 0) {
        p += rx2 - dy;
      } else {
        ++px;
        dx += 2 * ry2;
        p += dx - dy + rx2;
      }
    }
  }
  // A row's outline can span several pixels near the ends of the axes; the inside of the
  // row ends at its innermost outline pixel.
  std::vector<int> inner(radiusY + 1, radiusX + 1);
  for (auto [dx, dy] : outline) inner[dy] = std::min(inner[dy], dx);
  const int fill =
      surface_.fillStyle == FillStyle::kSolid ? surface_.fillColour : surface_.backgroundColour;
  for (int dy = 0; dy <= radiusY; ++dy) {
    for (int dx = -inner[dy] + 1; dx <= inner[dy] - 1; ++dx) {
      setPixel(x + dx, y + dy, fill);
      setPixel(x + dx, y - dy, fill);
    }
  }
  const int c = surface_.colour;
  for (auto [dx, dy] : outline) {
    setPixel(x + dx, y + dy, c);
    setPixel(x - dx, y + dy, c);
    setPixel(x + dx, y - dy, c);
    setPixel(x - dx, y - dy, c);
  }
  notify();
}

void ScreenLayer::drawGlyph(int x, int y, const uint8_t* rows, int width, int height,
                            int colour) {
  const int bytesPerRow = width / 8;
  for (int r = 0; r < height; ++r) {
    for (int b = 0; b < bytesPerRow; ++b) {
      const uint8_t bits = rows[r * bytesPerRow + b];
      for (int k = 0; k < 8; ++k)
        if (bits & (0x80 >> k)) setPixel(x + 8 * b + k, y + r, colour);
    }
  }
}

void ScreenLayer::outText(std::string_view utf8) {
  if (utf8.empty()) return;
  GraphicsText logged{surface_.x, surface_.y, surface_.colour, {}};
  for (const SjisChar& c : splitSjis(utf8)) {
    const uint8_t* rows;
    int width;
    if (c.code == 0) {
      rows = glyphs::replacement16x16(), width = 16;
    } else if (c.cells == 1) {
      rows = glyphs::glyph8x8(static_cast<uint8_t>(c.code));
      if (!rows) rows = glyphs::replacement8x8();
      width = 8;
    } else {
      rows = glyphs::glyph16x16(c.code);
      if (!rows) rows = glyphs::replacement16x16();
      width = 16;
    }
    drawGlyph(surface_.x, surface_.y, rows, width, width == 16 ? 16 : 8, surface_.colour);
    surface_.x += width;
    // The log shows what is drawn: a control character draws as the replacement glyph.
    appendUtf8(logged.text, c.ch < 0x20 || c.ch == 0x7F ? kReplacementChar : c.ch);
  }
  active().texts.push_back(std::move(logged));
  notify();
}

void ScreenLayer::outTextf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const std::string s = vstrprintf(fmt, ap);
  va_end(ap);
  outText(s);
}

// ---- Console ----------------------------------------------------------------------------

void ScreenLayer::clearConsole() {
  for (auto& row : console_.cells) row.fill(ConsoleCell{});
  console_.column = console_.row = 1;
  notify();
}

void ScreenLayer::setTextMode() {
  // The console is always 80 columns by 25 rows.
}

void ScreenLayer::setTextColour(int attr) {
  console_.attr = static_cast<uint8_t>((attr & 0xE0) | (console_.attr & 0x1F));
  notify();  // the cursor is drawn in the text colour
}

void ScreenLayer::newLine() {
  if (console_.row < kConsoleRows) {
    ++console_.row;
    return;
  }
  std::move(console_.cells.begin() + 1, console_.cells.end(), console_.cells.begin());
  console_.cells.back().fill(ConsoleCell{});
  ++console_.scrolls;
}

void ScreenLayer::breakPair(int column, int row) {
  auto& cells = console_.cells[row - 1];
  ConsoleCell& cell = cells[column - 1];
  if (cell.continuation && column > 1)
    cells[column - 2] = ConsoleCell{};
  else if (column < kConsoleColumns && cells[column].continuation)
    cells[column] = ConsoleCell{};
  cell = ConsoleCell{};
}

void ScreenLayer::putCell(int column, int row, char32_t ch, uint16_t code, int cells) {
  breakPair(column, row);
  if (cells == 2) breakPair(column + 1, row);
  auto& line = console_.cells[row - 1];
  line[column - 1] = ConsoleCell{ch, console_.attr, false, code};
  if (cells == 2) line[column] = ConsoleCell{U' ', console_.attr, true, 0x20};
}

void ScreenLayer::consoleWrite(std::string_view utf8) {
  for (const SjisChar& c : splitSjis(utf8)) {
    if (c.ch == U'\n') {
      console_.column = 1;
      newLine();
      continue;
    }
    if (c.ch == U'\r') {
      console_.column = 1;
      continue;
    }
    if (c.ch == U'\t') {
      console_.column = ((console_.column - 1) / 8 + 1) * 8 + 1;
      if (console_.column > kConsoleColumns) {
        console_.column = 1;
        newLine();
      }
      continue;
    }
    if (c.ch < 0x20 || c.ch == 0x7F) continue;
    if (c.cells == 2 && console_.column == kConsoleColumns) {
      console_.column = 1;
      newLine();
    }
    putCell(console_.column, console_.row, c.ch, c.code, c.cells);
    console_.column += c.cells;
    if (console_.column > kConsoleColumns) {
      console_.column = 1;
      newLine();
    }
  }
  notify();
}

void ScreenLayer::consolePrintf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const std::string s = vstrprintf(fmt, ap);
  va_end(ap);
  consoleWrite(s);
}

void ScreenLayer::blankCells(int column, int row, int count) {
  if (row < 1 || row > kConsoleRows) return;
  for (int c = std::max(column, 1); c < column + count && c <= kConsoleColumns; ++c)
    breakPair(c, row);
  notify();
}

// ---- Input ------------------------------------------------------------------------------

std::string ScreenLayer::readWord() {
  std::string word = platform_.readWord();
  word.resize(utf8PrefixLength(word, kTypedWordBytes));
  return word;
}

// ---- Presenting -------------------------------------------------------------------------

void ScreenLayer::composeFrame(std::vector<uint8_t>& rgb) const {
  rgb.resize(static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 3);
  std::array<std::array<uint8_t, 3>, 16> colours;
  for (int i = 0; i < 16; ++i)
    colours[i] = {static_cast<uint8_t>(kPalette[i].r * 17), static_cast<uint8_t>(kPalette[i].g * 17),
                  static_cast<uint8_t>(kPalette[i].b * 17)};
  const auto& pixels = surface_.pages[surface_.visualPage].pixels;
  uint8_t* out = rgb.data();
  for (uint8_t p : pixels) {
    const auto& c = colours[p & 0x0F];
    *out++ = c[0];
    *out++ = c[1];
    *out++ = c[2];
  }
  auto plot = [&](int x, int y, const std::array<uint8_t, 3>& c) {
    uint8_t* q = rgb.data() + (static_cast<std::size_t>(y) * kScreenWidth + x) * 3;
    q[0] = c[0], q[1] = c[1], q[2] = c[2];
  };
  // The console over the graphics: glyph pixels in the cell's colour, the background shows
  // through. The colour bits of an attribute are green, red, blue, as the palette's numbers.
  for (int row = 0; row < kConsoleRows; ++row) {
    const auto& line = console_.cells[row];
    for (int col = 0; col < kConsoleColumns; ++col) {
      const ConsoleCell& cell = line[col];
      if (cell.continuation || cell.ch == U' ') continue;
      const bool wide = col + 1 < kConsoleColumns && line[col + 1].continuation;
      const uint8_t* rows;
      if (cell.code == 0) {
        rows = glyphs::replacement16x16();
      } else if (wide) {
        rows = glyphs::glyph16x16(cell.code);
        if (!rows) rows = glyphs::replacement16x16();
      } else {
        rows = glyphs::glyph8x16(static_cast<uint8_t>(cell.code));
        if (!rows) rows = glyphs::replacement8x16();
      }
      const int bytesPerRow = (wide || cell.code == 0) ? 2 : 1;
      const auto& colour = colours[cell.attr >> 5];
      for (int r = 0; r < 16; ++r)
        for (int b = 0; b < bytesPerRow; ++b) {
          const uint8_t bits = rows[r * bytesPerRow + b];
          for (int k = 0; k < 8; ++k) {
            const int x = col * 8 + b * 8 + k;
            if ((bits & (0x80 >> k)) && x < kScreenWidth) plot(x, row * 16 + r, colour);
          }
        }
    }
  }
  // A steady underline cursor (no blinking, so that every presenter shows the same frame).
  if (console_.cursorOn) {
    const auto& colour = colours[console_.attr >> 5];
    const int x0 = (console_.column - 1) * 8, y0 = (console_.row - 1) * 16;
    for (int r = 14; r < 16; ++r)
      for (int k = 0; k < 8; ++k) plot(x0 + k, y0 + r, colour);
  }
}

std::vector<std::string> ScreenLayer::consoleLines() const {
  std::vector<std::string> lines;
  lines.reserve(kConsoleRows);
  for (const auto& row : console_.cells) {
    std::string s;
    for (const ConsoleCell& cell : row)
      if (!cell.continuation) appendUtf8(s, cell.ch);
    s.erase(s.find_last_not_of(' ') + 1);
    lines.push_back(std::move(s));
  }
  return lines;
}

}  // namespace saku
