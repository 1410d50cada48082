// A scripted platform for tests: typed words and held keys come from fixed queues, the clock
// is virtual. Header-only so that any test program can use it.
//
//   FakePlatform platform({"0", "1", "2024", "4"}, {FakePlatform::functionKey(10)});
//   ScreenLayer screen(platform);
//
// Words: readWord() hands out the queued words in order and throws EndOfSession when none is
// left, so a dialog that keeps asking ends the test instead of hanging it.
// Keys: every pollKeys() takes the next queued HeldKeys, whatever the poll kind. When the
// queue is empty a command-key wait throws EndOfSession; the other poll kinds see no key.
// Clock: timeOfDaySeconds() returns the virtual time and then advances it by clockStep
// seconds (default 1), so a "wait one second" loop ends after one pass.
// When a screen is attached, the console lines are kept at every word read (consoleAtWord),
// so a test can look at a dialog while it was waiting.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "screen/platform.h"
#include "screen/screen_layer.h"

namespace saku {

class FakePlatform : public Platform {
 public:
  FakePlatform() = default;
  explicit FakePlatform(std::vector<std::string> words, std::vector<HeldKeys> keys = {})
      : words_(words.begin(), words.end()), keys_(keys.begin(), keys.end()) {}

  // F1..F10 held alone (n outside 1..10 gives no key).
  static HeldKeys functionKey(int n) {
    HeldKeys k;
    if (n >= 1 && n <= 6) k.group0C = static_cast<uint8_t>(0x04 << (n - 1));
    if (n >= 7 && n <= 10) k.group0D = static_cast<uint8_t>(0x01 << (n - 7));
    return k;
  }
  static HeldKeys escKey() {
    HeldKeys k;
    k.group00 = kMaskEsc;
    return k;
  }
  static HeldKeys noKey() { return HeldKeys{}; }

  void addWord(std::string word) { words_.push_back(std::move(word)); }
  void addKey(HeldKeys keys) { keys_.push_back(keys); }

  // ---- Platform -----------------------------------------------------------------------
  void attach(ScreenLayer& screen) override { screen_ = &screen; }

  HeldKeys pollKeys(PollKind kind) override {
    ++polls_;
    if (keys_.empty()) {
      if (kind == PollKind::kCommandWait) throw EndOfSession();
      return HeldKeys{};
    }
    const HeldKeys k = keys_.front();
    keys_.pop_front();
    return k;
  }

  void flushKeyboard() override { ++flushes_; }

  std::string readWord() override {
    if (screen_ != nullptr) consoleAtWord_.push_back(screen_->consoleLines());
    if (words_.empty()) throw EndOfSession();
    std::string w = std::move(words_.front());
    words_.pop_front();
    ++wordsRead_;
    return w;
  }

  long timeOfDaySeconds() override {
    const long now = clock_;
    clock_ += clockStep;
    return now;
  }

  // ---- For the test -------------------------------------------------------------------
  long clockStep = 1;  // seconds the clock moves on at each read

  std::size_t wordsLeft() const { return words_.size(); }
  std::size_t keysLeft() const { return keys_.size(); }
  int wordsRead() const { return wordsRead_; }
  int polls() const { return polls_; }
  int flushes() const { return flushes_; }
  long clock() const { return clock_; }
  // The console lines as they stood when the i-th word (from 0) was asked for; the last
  // element is the console at a read that found the queue empty.
  const std::vector<std::vector<std::string>>& consoleAtWord() const { return consoleAtWord_; }

 private:
  std::deque<std::string> words_;
  std::deque<HeldKeys> keys_;
  ScreenLayer* screen_ = nullptr;
  std::vector<std::vector<std::string>> consoleAtWord_;
  long clock_ = 0;
  int wordsRead_ = 0, polls_ = 0, flushes_ = 0;
};

}  // namespace saku
