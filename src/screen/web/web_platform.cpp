#include "screen/web/web_platform.h"

#include <emscripten.h>

#include "screen/function_key_boxes.h"
#include "screen/screen_layer.h"

namespace saku {
namespace {

// Inputs of the page (saku_page.js keeps them in Module.sakuInputs): the kind, then for a
// key its number (0 ESC, 1-10 F1-F10), for a click the surface pixel x and y; the text of a
// kText goes to text.
enum InputKind { kNone = 0, kText = 1, kBackspace = 2, kEnter = 3, kKeyDown = 4, kKeyUp = 5,
                 kClick = 6 };

// Takes the next input into values[0..2] (kind and its numbers); kNone when there is none.
EM_JS(void, sakuNextInput, (int* values, char* text, int size), {
  const e = Module.sakuInputs.shift();
  HEAP32[values >> 2] = e ? e.kind : 0;
  HEAP32[(values >> 2) + 1] = e ? (e.kind == 6 ? e.x : e.key || 0) : 0;
  HEAP32[(values >> 2) + 2] = e && e.kind == 6 ? e.y : 0;
  if (e && e.kind == 1) stringToUTF8(e.text, text, size);
});

// The program now waits for a typed word (kind 1) or a command key (kind 2).
EM_JS(void, sakuWaiting, (int kind), { Module.sakuPage.waiting(kind == 1 ? "word" : "key"); });

// Paints the 640x400 RGB frame into the canvas.
EM_JS(void, sakuPaint, (const uint8_t* rgb), { Module.sakuPage.paint(HEAPU8.subarray(rgb, rgb + 640 * 400 * 3)); });

// Fetches url into the file at path, showing its progress; 1 when the file was written.
EM_ASYNC_JS(int, sakuFetchFile, (const char* url, const char* path), {
  return await Module.sakuPage.fetchFile(UTF8ToString(url), UTF8ToString(path));
});

// The page offers every file written into directory for download, once it is closed.
EM_JS(void, sakuOfferFilesOf, (const char* directory), { Module.sakuPage.offerFilesOf(UTF8ToString(directory)); });

// The language of the screens, for the page's own title and language: 0 Japanese, 1 English.
EM_JS(void, sakuLanguage, (int english), { Module.sakuPage.language(english ? "en" : "ja"); });

EM_JS(void, sakuFinished, (int status), { Module.sakuPage.finished(status); });

constexpr auto kDrawingSlice = std::chrono::milliseconds(33);

HeldKeys keyHeld(int key) {
  if (key != 0) return functionKeyHeld(key);
  HeldKeys k;
  k.group00 = kMaskEsc;
  return k;
}

void add(HeldKeys& to, const HeldKeys& k) {
  to.group00 |= k.group00;
  to.group0C |= k.group0C;
  to.group0D |= k.group0D;
}

}  // namespace

WebPlatform::WebPlatform(const std::string& outputDirectory) {
  frame_.assign(static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 3, 0);
  if (!outputDirectory.empty()) sakuOfferFilesOf(outputDirectory.c_str());
}

void WebPlatform::setLanguage(Language language) {
  sakuLanguage(language == kLanguageEnglish ? 1 : 0);
}

void WebPlatform::attach(ScreenLayer& screen) {
  screen_ = &screen;
  presentNow();
}

void WebPlatform::takeInputs() {
  char text[64];
  for (;;) {
    int v[3];
    sakuNextInput(v, text, sizeof text);
    const int key = v[1];
    switch (v[0]) {
      case kNone: return;
      case kText: typed_.type({TypedLine::Input::kText, text}); break;
      case kBackspace: typed_.type({TypedLine::Input::kBackspace, {}}); break;
      case kEnter: typed_.type({TypedLine::Input::kEnter, {}}); break;
      case kKeyDown:
        if (key >= 0 && key <= 10) held_[key] = pressed_[key] = true;
        break;
      case kKeyUp:
        if (key >= 0 && key <= 10) held_[key] = false;
        break;
      case kClick:
        if (const auto box = functionKeyBoxAt(v[1], v[2])) add(clicked_, functionKeyHeld(*box));
        break;
      default: break;
    }
  }
}

void WebPlatform::waiting(int kind) {
  if (waitShown_ == kind) return;
  waitShown_ = kind;
  presentNow();
  sakuWaiting(kind);
}

bool WebPlatform::changed() const { return screen_ && screen_->revision() != shownRevision_; }

void WebPlatform::presentNow() {
  if (!screen_) return;
  shownRevision_ = screen_->revision();
  screen_->composeFrame(frame_);
  sakuPaint(frame_.data());
}

void WebPlatform::rest(int ms) {
  if (changed()) presentNow();
  lastRest_ = std::chrono::steady_clock::now();
  emscripten_sleep(ms);
}

HeldKeys WebPlatform::pollKeys(PollKind kind) {
  if (kind == PollKind::kStopTest) {
    // Drawing: give the page its turn now and then, to show the frame and take the keys.
    if (std::chrono::steady_clock::now() - lastRest_ >= kDrawingSlice) rest(0);
    waitShown_ = 0;
  } else if (kind == PollKind::kCommandWait) {
    waiting(2);
  } else {
    waitShown_ = 0;
  }
  takeInputs();
  HeldKeys keys = clicked_;
  clicked_ = {};
  for (int k = 0; k <= 10; ++k) {
    if (held_[k] || pressed_[k]) add(keys, keyHeld(k));
    pressed_[k] = false;
  }
  if (kind != PollKind::kStopTest && !keys.any()) rest(10);
  return keys;
}

void WebPlatform::flushKeyboard() {
  waitShown_ = 0;
  takeInputs();
  typed_.flush();
  clicked_ = {};
  for (bool& p : pressed_) p = false;
}

std::string WebPlatform::readWord() {
  waitShown_ = 0;
  waiting(1);
  for (;;) {
    takeInputs();
    // A key pressed or a box clicked while an answer is typed presses nothing later on;
    // a key still held is seen by the next poll, as in the window.
    clicked_ = {};
    for (bool& p : pressed_) p = false;
    if (screen_)
      if (auto word = typed_.nextWord(*screen_)) {
        waitShown_ = 0;
        return std::move(*word);
      }
    rest(10);
  }
}

long WebPlatform::timeOfDaySeconds() {
  // Every caller of the clock is waiting on it: the page has its turn at each reading.
  rest(1);
  return clock_.seconds();
}

void WebPlatform::bringIn(const std::string& path) {
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fclose(f);
    return;
  }
  if (changed()) presentNow();
  const std::string url = path.empty() || path[0] != '/' ? path : path.substr(1);
  sakuFetchFile(url.c_str(), path.c_str());
  lastRest_ = std::chrono::steady_clock::now();
}

void WebPlatform::finished(int status) {
  presentNow();
  sakuFinished(status);
}

}  // namespace saku
