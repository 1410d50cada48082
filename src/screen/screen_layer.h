// The screen layer: a 640x400 graphics surface with two pages of palette colours 0-15, an
// 80x25 text console laid over it, and the key, word and clock sources of the platform.
// Everything the program shows goes through here; the presenters only show what it holds.
//
// Coordinates: pixels, x to the right from 0, y downward from 0. Console cells are
// (column, row) counted from 1. Colours are palette numbers 0-15; console colours are text
// attributes whose top three bits are green, red, blue (0xE0 white, 0xC0 yellow, 0xA0 cyan).
// Strings are UTF-8; each character is as many cells (8 pixels) wide as it has bytes in
// Shift-JIS (CP932): single-byte characters draw as 8x8 (graphics) or 8x16 (console) glyphs,
// double-byte ones as 16x16 glyphs two cells wide.
#pragma once

#include <array>
#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/palette.h"
#include "screen/platform.h"
#include "screen/texts.h"
#include "text/text_cells.h"

namespace saku {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 400;
constexpr int kConsoleColumns = 80;
constexpr int kConsoleRows = 25;

// Console text attributes (colour bits).
constexpr int kTextWhite = 0xE0;
constexpr int kTextYellow = 0xC0;
constexpr int kTextCyan = 0xA0;

// A text drawn on a graphics page, kept so a headless screen dump can list it.
struct GraphicsText {
  int x = 0, y = 0;     // pixel position where the text starts (its top left)
  int colour = 0;       // palette number
  std::string text;     // UTF-8
};

struct GraphicsPage {
  std::array<uint8_t, kScreenWidth * kScreenHeight> pixels{};  // palette numbers
  std::vector<GraphicsText> texts;  // since the page was last cleared, in drawing order
};

enum class FillStyle { kEmpty, kSolid };  // empty fills with the background colour

struct Surface {
  std::array<GraphicsPage, 2> pages;
  int activePage = 0;
  int visualPage = 0;
  int colour = 15;          // current drawing colour
  int backgroundColour = 0;
  int x = 0, y = 0;         // current position
  FillStyle fillStyle = FillStyle::kSolid;
  int fillColour = 15;
};

// One console cell. A double-byte character fills its first cell (`lead` true) and marks the
// next as its continuation.
struct ConsoleCell {
  char32_t ch = U' ';      // Unicode character; U' ' for a blank cell, U+FFFD for a character
                           // that cannot be shown (drawn as the replacement glyph, two cells)
  uint8_t attr = kTextWhite;
  bool continuation = false;  // second half of a double-width character
  uint16_t code = 0x20;    // Shift-JIS code of ch (lead << 8 | trail); 0 for U+FFFD
};

struct Console {
  std::array<std::array<ConsoleCell, kConsoleColumns>, kConsoleRows> cells{};
  int column = 1, row = 1;  // cursor, 1-based; always a cell of the console
  bool cursorOn = true;
  uint8_t attr = kTextWhite;
  unsigned long scrolls = 0;  // lines scrolled off the top since the start (for line editors)
};

class ScreenLayer {
 public:
  explicit ScreenLayer(Platform& platform);

  // ---- The program's layer operations -------------------------------------------------
  void openScreen();   // open: pages cleared, page 0 active and shown, console cleared
  void closeScreen();  // clear console and both pages, then close
  // Result 1 when the graphics mode is the expected one (always here), else 0.
  int openGraphics(int activePage, int visualPage);
  void setPages(int activePage, int visualPage);
  void clearGraphicsPage();  // background colour 0, then clear the active page
  void drawLine(int x1, int y1, int x2, int y2, int colour);
  void lineToInColour(int x, int y, int colour);
  void drawRectangle(int x1, int y1, int x2, int y2, int colour);
  void moveToPixel(int x, int y);
  // x = 8 (column - 1), y = trunc(16.28 (row - 1)) - 8: function-key bar, local report
  void moveToCell(int column, int row);
  // x = 8 (column - 1), y = trunc(15.7 (row - 1) - 8.0): path map panel, eclipse picture
  void moveToPanelCell(int column, int row);
  void plotPixel(int x, int y, int colour);
  void gotoCell(int column, int row);  // console cursor; a cell outside the console is ignored
  int setCursor(int on);               // 0 off, 1 on; result 0, or -1 for any other value

  // ---- Graphics primitives (on the active page, clipped to the surface) ---------------
  void setColour(int colour);
  int getColour() const { return surface_.colour; }
  void setBackgroundColour(int colour);
  void clearDevice();  // clear the active page to the background colour, position (0, 0)
  void moveTo(int x, int y);
  void lineTo(int x, int y);  // from the current position, which moves to (x, y)
  void line(int x1, int y1, int x2, int y2);
  void rectangle(int x1, int y1, int x2, int y2);
  void circle(int x, int y, int radius);  // outline in the current colour
  void putPixel(int x, int y, int colour);
  int getPixel(int x, int y) const;  // of the active page
  void setFillStyle(FillStyle style, int colour);
  // Outline in the current colour, inside filled by the fill style (kEmpty: background).
  void fillEllipse(int x, int y, int radiusX, int radiusY);
  // Graphics text at the current position in the current colour, top-left aligned; the
  // position moves to the end of the text.
  void outText(std::string_view utf8);
  void outTextf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  int currentX() const { return surface_.x; }
  int currentY() const { return surface_.y; }

  // ---- Console ----------------------------------------------------------------------
  void clearConsole();       // console only; the graphics stay
  void setTextMode();        // 80 columns by 25 lines
  void setTextColour(int attr);  // replaces the top three bits of the attribute
  // Writes at the cursor; '\n' goes to column 1 of the next row ('\r' to column 1 of this
  // one, '\t' to the next tab stop of 8 columns; other control characters are not shown); the
  // console scrolls up when the cursor passes row 25. Writing the 80th column moves the
  // cursor to column 1 of the next row at once, as a console does; a double-width character
  // that would not fit in column 80 starts the next row.
  void consoleWrite(std::string_view utf8);
  void consolePrintf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  // Blanks cells of one row without moving the cursor (for line editing); the cells of a
  // double-width character cut by the range are blanked whole.
  void blankCells(int column, int row, int count);

  // ---- Language of the texts (Japanese unless the command line chose English) ----------
  void setLanguage(Language language) { language_ = language; }
  Language language() const { return language_; }
  const char* text(TextId id) const { return saku::text(id, language_); }

  // ---- Input and time (through the platform) ------------------------------------------
  HeldKeys pollKeys(PollKind kind) { return platform_.pollKeys(kind); }
  void flushKeyboard() { platform_.flushKeyboard(); }
  // One word, cut to at most 29 bytes (a 30-character buffer with its terminator); the cut
  // never splits a UTF-8 character, so a word of Japanese characters may keep fewer bytes.
  // The rest of a longer word is dropped, not read as the next word.
  std::string readWord();
  long timeOfDaySeconds() { return platform_.timeOfDaySeconds(); }

  // ---- For presenters and tests -----------------------------------------------------
  const Surface& surface() const { return surface_; }
  const Console& console() const { return console_; }
  bool isOpen() const { return open_; }
  // Counts the changes of what the frame shows: every operation that alters the composed
  // frame (pixels, console, cursor, its colour, the pages shown) adds one. A presenter
  // compares it with the revision it showed last, so it never keeps a stale frame on the
  // screen at a wait.
  uint64_t revision() const { return revision_; }
  // The visual page with the console over it, as palette-exact RGB (3 bytes a pixel,
  // intensities scaled by 17). Window and headless both show exactly this.
  void composeFrame(std::vector<uint8_t>& rgb) const;
  // The console as 25 UTF-8 lines, trailing blanks removed.
  std::vector<std::string> consoleLines() const;

 private:
  void drawGlyph(int x, int y, const uint8_t* rows, int width, int height, int colour);
  void notify() { ++revision_; }
  GraphicsPage& active() { return surface_.pages[surface_.activePage]; }
  void setPixel(int x, int y, int colour) {
    if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight)
      active().pixels[y * kScreenWidth + x] = static_cast<uint8_t>(colour & 0x0F);
  }
  void bresenham(int x1, int y1, int x2, int y2);
  void newLine();
  void breakPair(int column, int row);
  void putCell(int column, int row, char32_t ch, uint16_t code, int cells);

  uint64_t revision_ = 0;
  Platform& platform_;
  Surface surface_;
  Console console_;
  bool open_ = false;
  Language language_ = kLanguageJapanese;
};

}  // namespace saku
