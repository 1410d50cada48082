// Shared pieces of the fuzz harnesses: a scratch folder that lives as long as the fuzzing
// process, writing a file there, a check that aborts (so libFuzzer keeps the input), and a
// tiny platform that hands out fixed words.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>

#include "screen/platform.h"
#include "screen/screen_layer.h"

namespace saku::fuzz {

// A check of the harness: when it fails the input is kept as a crash by libFuzzer.
#define FUZZ_CHECK(cond)                                                             \
  do {                                                                               \
    if (!(cond)) {                                                                   \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                  \
    }                                                                                \
  } while (0)

// A folder of our own under /dev/shm (memory, fast) or TMPDIR, removed at exit.
inline const std::string& scratchDirectory() {
  // Never destroyed: the exit handler that removes the folder still needs its name.
  static const std::string* const dir = [] {
    std::string base = "/tmp";
    if (const char* t = std::getenv("TMPDIR"); t != nullptr && *t != '\0') base = t;
    if (access("/dev/shm", W_OK) == 0) base = "/dev/shm";
    auto* d = new std::string(base + "/saku-fuzz-XXXXXX");
    if (mkdtemp(d->data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    return d;
  }();
  static const bool removeAtExit = [] {
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(*dir, ec);
    });
    return true;
  }();
  (void)removeAtExit;
  return *dir;
}

inline void writeFile(const std::string& path, std::string_view bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  FUZZ_CHECK(f != nullptr);
  if (!bytes.empty()) FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
  FUZZ_CHECK(std::fclose(f) == 0);
}

inline std::string readFile(const std::string& path) {
  std::string text;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return text;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  return text;
}

// A platform with queued words and no keys; the end of the words ends the session.
class WordPlatform : public Platform {
 public:
  void attach(ScreenLayer&) override {}
  HeldKeys pollKeys(PollKind kind) override {
    if (kind == PollKind::kCommandWait) throw EndOfSession();
    return {};
  }
  void flushKeyboard() override {}
  std::string readWord() override {
    if (words.empty()) throw EndOfSession();
    std::string w = std::move(words.front());
    words.pop_front();
    return w;
  }
  long timeOfDaySeconds() override { return clock++; }

  std::deque<std::string> words;
  long clock = 0;
};

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
inline bool isValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    uint32_t cp = 0;
    if (c < 0x80) { ++i; continue; }
    if ((c & 0xE0) == 0xC0) { n = 1; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { n = 2; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { n = 3; cp = c & 0x07; }
    else return false;
    for (std::size_t k = 1; k <= n; ++k) {
      if (i + k >= s.size()) return false;
      const unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) ||
        cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n + 1;
  }
  return true;
}

}  // namespace saku::fuzz
