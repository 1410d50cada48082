#include "screen/headless_platform.h"

#include <cstdio>
#include <filesystem>
#include <cstring>
#include <sstream>

#include "screen/frame_png.h"
#include "screen/function_key_boxes.h"
#include "files/replacing_file.h"
#include "screen/screen_layer.h"
#include "text/sjis.h"

namespace saku {

std::optional<HeldKeys> scriptKey(const std::string& token) {
  if (token == "ESC") {
    HeldKeys k;
    k.group00 = kMaskEsc;
    return k;
  }
  if (token.size() == 2 && token[0] == 'F' && token[1] >= '1' && token[1] <= '9')
    return functionKeyHeld(token[1] - '0');
  if (token == "F10") return functionKeyHeld(10);
  return std::nullopt;
}

HeadlessPlatform::HeadlessPlatform(std::istream& script, std::ostream& follow,
                                   std::ostream& warnings)
    : script_(script), follow_(follow), warnings_(warnings) {}

void HeadlessPlatform::setScreensDirectory(std::string directory) {
  directory_ = std::move(directory);
  dumpFailed_ = false;
  if (directory_.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(directory_, ec);
  if (ec) {
    warnings_ << "saku: cannot create the screens folder " << directory_ << ": " << ec.message()
              << "\n";
    dumpFailed_ = true;
  }
}

const std::optional<HeadlessPlatform::Token>& HeadlessPlatform::peek() {
  if (peeked_) return next_;
  peeked_ = true;
  next_.reset();
  // Of a token only what an answer can use is kept (a whole UTF-8 character beyond it at
  // most, for the cut below); the rest is read past, so that no word, however long, is held
  // in memory or echoed whole.
  constexpr std::size_t kKeptBytes = kTypedWordBytes + 3;
  std::string text;
  int c;
  while ((c = script_.get()) != EOF) {
    if (c == '#') {
      while ((c = script_.get()) != EOF && c != '\n') {
      }
      if (!text.empty()) break;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
      if (!text.empty()) break;
      continue;
    }
    if (text.size() < kKeptBytes) text += static_cast<char>(c);
  }
  if (text.empty()) return next_;
  text.resize(utf8PrefixLength(text, kTypedWordBytes));  // what is echoed is what is kept
  Token t;
  if (auto keys = scriptKey(text)) {
    t.isKey = true;
    t.keys = *keys;
  }
  t.text = std::move(text);
  next_ = std::move(t);
  return next_;
}

HeldKeys HeadlessPlatform::pollKeys(PollKind kind) {
  switch (kind) {
    case PollKind::kStopTest:
      return {};
    case PollKind::kAutoPause: {
      const auto& t = peek();
      // The pause senses only ESC and STOP; any other key stays for the wait that follows.
      if (!t || !t->isKey) return {};
      const HeldKeys keys = t->keys;
      if (!(keys.sense(kGroupEsc) & kMaskEsc) && !(keys.sense(kGroupF1toF6) & kMaskF5)) return {};
      take();
      return keys;
    }
    case PollKind::kCommandWait:
      break;
  }
  showScreen("key");
  for (;;) {
    const auto& t = peek();
    if (!t) throw EndOfSession();
    if (t->isKey) {
      const HeldKeys keys = t->keys;
      take();
      return keys;
    }
    warnings_ << "saku: script word \"" << t->text
              << "\" dropped: the program waits for a command key\n";
    take();
  }
}

std::string HeadlessPlatform::readWord() {
  showScreen("word");
  for (;;) {
    const auto& t = peek();
    if (!t) throw EndOfSession();
    if (!t->isKey) {
      std::string word = t->text;
      take();
      // Echo the answer and its line end, as a user's typing and Enter would show it in the
      // window, so both presenters show the same console.
      if (screen_) {
        screen_->consoleWrite(word);
        screen_->consoleWrite("\n");
      }
      return word;
    }
    warnings_ << "saku: script key " << t->text << " dropped: the program waits for a typed word\n";
    take();
  }
}

long HeadlessPlatform::timeOfDaySeconds() {
  const long seconds = static_cast<long>(clockEighths_ / 8);
  ++clockEighths_;
  return seconds;
}

void HeadlessPlatform::dumpFinal() {
  if (!screen_) return;
  ++screens_;
  writeDump("end");
}

void HeadlessPlatform::showScreen(const char* wait) {
  if (!screen_) return;
  ++screens_;
  const std::vector<std::string> lines = screen_->consoleLines();
  std::size_t shown = lines.size();
  while (shown > 0 && lines[shown - 1].empty()) --shown;
  char header[64];
  std::snprintf(header, sizeof header, "---- screen %03d, wait: %s ----\n", screens_, wait);
  follow_ << header;
  for (std::size_t i = 0; i < shown; ++i) follow_ << lines[i] << "\n";
  follow_.flush();
  writeDump(wait);
}

void HeadlessPlatform::writeDump(const char* wait) {
  if (directory_.empty() || dumpFailed_) return;
  char name[32];
  std::snprintf(name, sizeof name, "%03d", screens_);
  const std::string base = (std::filesystem::path(directory_) / name).string();

  std::vector<uint8_t> rgb;
  screen_->composeFrame(rgb);
  std::string error;
  bool ok = writeFramePng(base + ".png", rgb, error);

  if (ok) {
    std::ostringstream txt;
    txt << "wait: " << wait << "\n" << "console:\n";
    for (const std::string& line : screen_->consoleLines()) txt << line << "\n";
    txt << "graphics:\n";
    const Surface& s = screen_->surface();
    for (const GraphicsText& t : s.pages[s.visualPage].texts)
      txt << t.x << " " << t.y << " " << t.colour << " " << t.text << "\n";
    // Written like every other file: complete under its name, or not at all.
    ReplacingFile file(base + ".txt");
    file.write(txt.str());
    if (const int e = file.finish(); e != 0) {
      ok = false;
      error = std::strerror(e);
    }
  }
  if (!ok) {
    // One warning, then no more dumps: a full disk should not flood the terminal.
    warnings_ << "saku: cannot write the screen dump " << base << ": " << error
              << "; no further screens are written\n";
    dumpFailed_ = true;
  }
}

}  // namespace saku
