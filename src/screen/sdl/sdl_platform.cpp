#include "screen/sdl/sdl_platform.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "screen/function_key_boxes.h"
#include "screen/screen_layer.h"

namespace saku {
namespace {

constexpr auto kPresentInterval = std::chrono::milliseconds(16);

// The program's keys on the keyboard: ESC and F1-F10.
struct ProgramKey {
  SDL_Scancode code;
  uint8_t mask;
  KeyGroup group;
};
constexpr ProgramKey kProgramKeys[] = {
    {SDL_SCANCODE_ESCAPE, kMaskEsc, kGroupEsc},
    {SDL_SCANCODE_F1, kMaskF1, kGroupF1toF6},   {SDL_SCANCODE_F2, kMaskF2, kGroupF1toF6},
    {SDL_SCANCODE_F3, kMaskF3, kGroupF1toF6},   {SDL_SCANCODE_F4, kMaskF4, kGroupF1toF6},
    {SDL_SCANCODE_F5, kMaskF5, kGroupF1toF6},   {SDL_SCANCODE_F6, kMaskF6, kGroupF1toF6},
    {SDL_SCANCODE_F7, kMaskF7, kGroupF7toF10},  {SDL_SCANCODE_F8, kMaskF8, kGroupF7toF10},
    {SDL_SCANCODE_F9, kMaskF9, kGroupF7toF10},  {SDL_SCANCODE_F10, kMaskF10, kGroupF7toF10},
};

void add(HeldKeys& keys, const ProgramKey& k) {
  switch (k.group) {
    case kGroupEsc: keys.group00 |= k.mask; break;
    case kGroupF1toF6: keys.group0C |= k.mask; break;
    case kGroupF7toF10: keys.group0D |= k.mask; break;
  }
}

}  // namespace

bool SdlPlatform::displayAvailable() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  // Where no display answers, SDL falls back on its offscreen (or dummy) video system, whose
  // window nobody sees: that is no display to the user, unless they asked for it by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const bool invisible =
      driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  if (invisible && !(asked != nullptr && SDL_strcasecmp(asked, driver) == 0)) {
    const std::string which = driver;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_SetError("only SDL's %s video system, which shows nothing", which.c_str());
    return false;
  }
  // On success the video system stays open for the window that follows: opening the display
  // a second time right after closing it is one more chance to fail.
  if (SDL_GetNumVideoDisplays() > 0) return true;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return false;
}

std::string SdlPlatform::displayError() { return SDL_GetError(); }

SdlPlatform::SdlPlatform(int scale, const std::string& title) : scale_(scale < 1 ? 1 : scale) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    throw std::runtime_error(std::string("cannot open the display: ") + SDL_GetError());
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kScreenWidth * scale_, kScreenHeight * scale_, SDL_WINDOW_SHOWN);
  if (!window_) {
    const std::string error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error("cannot open the window: " + error);
  }
  frame_.assign(static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 3, 0);
  SDL_StartTextInput();
}

SdlPlatform::~SdlPlatform() {
  SDL_StopTextInput();
  if (window_) SDL_DestroyWindow(window_);
  // Also closes the video system that displayAvailable() left open for this window.
  SDL_Quit();
}

void SdlPlatform::attach(ScreenLayer& screen) {
  screen_ = &screen;
  presentNow();
}


void SdlPlatform::pumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        closed_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
            e.window.event == SDL_WINDOWEVENT_RESTORED ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          dirty_ = true;
        break;
      case SDL_TEXTINPUT:
        typed_.type({TypedLine::Input::kText, e.text.text});
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
          clickAt(e.button.x / scale_, e.button.y / scale_);
        break;
      case SDL_FINGERDOWN: {
        // Touch positions are fractions of the window.
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        clickAt(static_cast<int>(e.tfinger.x * w) / scale_,
                static_cast<int>(e.tfinger.y * h) / scale_);
        break;
      }
      case SDL_KEYDOWN:
        if (!e.key.repeat)
          for (const ProgramKey& k : kProgramKeys)
            if (e.key.keysym.scancode == k.code) add(pressed_, k);
        if (e.key.keysym.sym == SDLK_BACKSPACE)
          typed_.type({TypedLine::Input::kBackspace, {}});
        else if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)
          typed_.type({TypedLine::Input::kEnter, {}});
        break;
      default:
        break;
    }
  }
}

HeldKeys SdlPlatform::pollKeys(PollKind kind) {
  pumpEvents();
  if (closed_) throw EndOfSession();
  const Uint8* state = SDL_GetKeyboardState(nullptr);
  // A key pressed since the last poll is seen by this one even when it has been let go
  // already; a click is as short as such a tap of the key: held for the one poll that meets it.
  HeldKeys keys = pressed_;
  for (const ProgramKey& k : kProgramKeys)
    if (state[k.code]) add(keys, k);
  keys.group0C |= clicked_.group0C;
  keys.group0D |= clicked_.group0D;
  pressed_ = {};
  clicked_ = {};
  presentIfDue();
  // A wait for a key may rest until the next event (a few milliseconds at most); the stop
  // test while drawing must not.
  if (kind != PollKind::kStopTest && !keys.any()) SDL_WaitEventTimeout(nullptr, 10);
  return keys;
}

void SdlPlatform::clickAt(int x, int y) {
  if (const auto key = functionKeyBoxAt(x, y)) {
    const HeldKeys k = functionKeyHeld(*key);
    clicked_.group0C |= k.group0C;
    clicked_.group0D |= k.group0D;
  }
}

void SdlPlatform::flushKeyboard() {
  pumpEvents();
  typed_.flush();
  pressed_ = {};
  clicked_ = {};
}

std::string SdlPlatform::readWord() {
  for (;;) {
    if (screen_)
      if (auto word = typed_.nextWord(*screen_)) return std::move(*word);
    pumpEvents();
    if (closed_) throw EndOfSession();
    // A key pressed or a box clicked while an answer is typed presses no key later on; a
    // key still held is seen by the next poll.
    pressed_ = {};
    clicked_ = {};
    if (screen_)
      if (auto word = typed_.nextWord(*screen_)) return std::move(*word);
    presentIfDue();
    SDL_WaitEventTimeout(nullptr, 10);
  }
}

long SdlPlatform::timeOfDaySeconds() {
  // Every caller of the clock is waiting on it (the automatic run's pause, the animation's
  // one-second frames): a millisecond's rest per reading keeps those waits off the CPU.
  SDL_Delay(1);
  return clock_.seconds();
}

void SdlPlatform::presentIfDue() {
  if (!dirty_ && (!screen_ || screen_->revision() == shownRevision_)) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - lastPresent_ < kPresentInterval) return;
  // Drawing can run a long time between polls; taking the events here keeps the window
  // answering (they are kept for the next poll or read).
  pumpEvents();
  presentNow();
}

void SdlPlatform::presentNow() {
  lastPresent_ = std::chrono::steady_clock::now();
  dirty_ = false;
  if (!screen_) return;
  shownRevision_ = screen_->revision();
  screen_->composeFrame(frame_);
  SDL_Surface* target = SDL_GetWindowSurface(window_);
  if (!target) return;
  // Each frame pixel becomes a scale x scale block in the window's own pixel format, so the
  // window shows exactly the composed colours.
  if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
  const int bpp = target->format->BytesPerPixel;
  const int width = std::min(target->w / scale_, kScreenWidth);
  const int height = std::min(target->h / scale_, kScreenHeight);
  uint32_t lastRgb = 0xFFFFFFFF, lastPixel = 0;
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = frame_.data() + static_cast<std::size_t>(y) * kScreenWidth * 3;
    for (int x = 0; x < width; ++x, src += 3) {
      const uint32_t rgb = uint32_t(src[0]) << 16 | uint32_t(src[1]) << 8 | src[2];
      if (rgb != lastRgb) {
        lastRgb = rgb;
        lastPixel = SDL_MapRGB(target->format, src[0], src[1], src[2]);
      }
      for (int dy = 0; dy < scale_; ++dy) {
        uint8_t* row = static_cast<uint8_t*>(target->pixels) +
                       static_cast<std::size_t>(y * scale_ + dy) * target->pitch;
        for (int dx = 0; dx < scale_; ++dx) {
          uint8_t* p = row + static_cast<std::size_t>(x * scale_ + dx) * bpp;
          switch (bpp) {
            case 4: std::memcpy(p, &lastPixel, 4); break;
            case 2: {
              const uint16_t v = static_cast<uint16_t>(lastPixel);
              std::memcpy(p, &v, 2);
              break;
            }
            case 3:
              // 24-bit pixels are stored lowest byte first on little-endian machines.
              p[0] = static_cast<uint8_t>(lastPixel);
              p[1] = static_cast<uint8_t>(lastPixel >> 8);
              p[2] = static_cast<uint8_t>(lastPixel >> 16);
              break;
            default: *p = static_cast<uint8_t>(lastPixel); break;
          }
        }
      }
    }
  }
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  SDL_UpdateWindowSurface(window_);
}

}  // namespace saku
