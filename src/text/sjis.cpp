#include "text/sjis.h"

#include <iconv.h>

#include <unordered_map>

#include "text/cp932_table.h"

namespace saku {
namespace {

// One iconv descriptor per direction, opened on first use and kept for the run; the program
// has one thread, and every conversion of a character is remembered.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // False when the C library has no such converter (then the compiled CP932 tables serve).
  bool available() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts the whole input; false when any part of it has no conversion.
  bool convert(std::string_view in, std::string& out) {
    out.clear();
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return false;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    char buffer[16];
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = buffer;
    std::size_t dstLeft = sizeof buffer;
    if (iconv(cd_, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) return false;
    if (iconv(cd_, nullptr, nullptr, &dst, &dstLeft) == static_cast<std::size_t>(-1)) return false;
    out.assign(buffer, dst - buffer);
    return srcLeft == 0;
  }

 private:
  iconv_t cd_;
};

Converter& toSjis() {
  static Converter c("CP932", "UTF-8");
  return c;
}

Converter& fromSjis() {
  static Converter c("UTF-8", "CP932");
  return c;
}

// Decodes one UTF-8 character at s[i]; returns its length, or 0 for an invalid byte.
std::size_t decodeUtf8(std::string_view s, std::size_t i, char32_t& ch) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ch = b0;
    return 1;
  }
  std::size_t len;
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, ch = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, ch = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, ch = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    ch = (ch << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and code points past Unicode are not characters.
  if (ch < min || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

void appendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

SjisChar sjisCharOf(char32_t ch) {
  if (ch < 0x80) return SjisChar{ch, static_cast<uint16_t>(ch), 1};
  static std::unordered_map<char32_t, SjisChar> known;
  if (auto it = known.find(ch); it != known.end()) return it->second;
  SjisChar result{kReplacementChar, 0, 2};
  std::string utf8, sjis;
  appendUtf8(utf8, ch);
  if (ch != kReplacementChar && !toSjis().available()) {
    if (const uint16_t code = cp932::encode(ch)) result = SjisChar{ch, code, code < 0x100 ? 1 : 2};
  } else if (ch != kReplacementChar && toSjis().convert(utf8, sjis)) {
    if (sjis.size() == 1) {
      result = SjisChar{ch, static_cast<unsigned char>(sjis[0]), 1};
    } else if (sjis.size() == 2) {
      result = SjisChar{ch,
                        static_cast<uint16_t>(static_cast<unsigned char>(sjis[0]) << 8 |
                                              static_cast<unsigned char>(sjis[1])),
                        2};
    }
  }
  known.emplace(ch, result);
  return result;
}

std::vector<SjisChar> splitSjis(std::string_view utf8) {
  std::vector<SjisChar> chars;
  chars.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t ch;
    const std::size_t len = decodeUtf8(utf8, i, ch);
    if (len == 0) {
      chars.push_back(SjisChar{kReplacementChar, 0, 2});
      ++i;
    } else {
      chars.push_back(sjisCharOf(ch));
      i += len;
    }
  }
  return chars;
}

std::string utf8ToSjis(std::string_view utf8) {
  std::string out;
  for (const SjisChar& c : splitSjis(utf8)) {
    if (c.code == 0) {
      out += "\x81\x48";
    } else if (c.cells == 1) {
      out += static_cast<char>(c.code);
    } else {
      out += static_cast<char>(c.code >> 8);
      out += static_cast<char>(c.code & 0xFF);
    }
  }
  return out;
}

std::string sjisToUtf8(std::string_view sjis) {
  static std::unordered_map<uint16_t, std::string> known;  // code -> UTF-8, "" = none
  std::string out;
  out.reserve(sjis.size() * 3 / 2);
  for (std::size_t i = 0; i < sjis.size();) {
    const auto lead = static_cast<unsigned char>(sjis[i]);
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    const bool leadByte = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
    std::size_t len = 1;
    uint16_t code = lead;
    if (leadByte) {
      const auto trail = i + 1 < sjis.size() ? static_cast<unsigned char>(sjis[i + 1]) : 0;
      if ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC)) {
        len = 2;
        code = static_cast<uint16_t>(lead << 8 | trail);
      } else {
        appendUtf8(out, kReplacementChar);  // a lead byte without its trail byte
        ++i;
        continue;
      }
    }
    auto it = known.find(code);
    if (it == known.end()) {
      std::string utf8;
      if (!fromSjis().available()) {
        if (const char32_t ch = cp932::decode(code)) appendUtf8(utf8, ch);
      } else if (!fromSjis().convert(sjis.substr(i, len), utf8)) {
        utf8.clear();
      }
      it = known.emplace(code, utf8).first;
    }
    if (it->second.empty())
      appendUtf8(out, kReplacementChar);
    else
      out += it->second;
    i += len;
  }
  return out;
}

std::size_t utf8PrefixLength(std::string_view utf8, std::size_t maxBytes) {
  if (utf8.size() <= maxBytes) return utf8.size();
  // Step back over continuation bytes to the start of the character that would be split;
  // a character has at most three of them, and bytes that are no valid UTF-8 are cut anywhere.
  std::size_t end = maxBytes;
  for (int k = 0; k < 3 && end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80; ++k)
    --end;
  if ((static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) return maxBytes;
  return end;
}

}  // namespace saku
