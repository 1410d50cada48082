// The export writer fed with arbitrary points. The input is read as: year, month, day
// (32-bit each, kept within the 1e7 that the element-file reader lets through), the greatest-eclipse
// point (two doubles), then points of one byte (which curve) and two doubles each: NaN,
// infinities and huge values included. The export directory's name has blanks and
// non-ASCII characters.
//
// Checks: every step succeeds; the combined file appears under its name, nothing else is
// left (no curve file, no temporary file); it is the header with CR LF line ends, the label
// line, and the three curves, each ending in ";" and made of blocks "poly 9x * * " whose
// points are pairs of numbers as printf writes them, as many as were appended, at most four
// to a line, a new block exactly at each westward jump of more than 150 degrees.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "eclipse_path/path_export.h"

using namespace saku;

namespace {

struct Reader {
  const uint8_t* p;
  std::size_t left;
  template <class T>
  T take() {
    T v{};
    const std::size_t n = left < sizeof v ? left : sizeof v;
    std::memcpy(&v, p, n);
    p += n;
    left -= n;
    return v;
  }
};

const char* const kHeader = "; test header\nsecond line\r\nno line end";
const char* const kHeaderCrLf = "; test header\r\nsecond line\r\nno line end";

// A number as printf("%8.2f") writes it, blanks before it allowed.
bool isPrintedNumber(std::string_view t) {
  if (t == "nan" || t == "-nan" || t == "inf" || t == "-inf") return true;
  std::size_t i = 0;
  if (i < t.size() && t[i] == '-') ++i;
  const std::size_t digits = i;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
  if (i == digits || i + 3 != t.size() || t[i] != '.') return false;
  return t[i + 1] >= '0' && t[i + 1] <= '9' && t[i + 2] >= '0' && t[i + 2] <= '9';
}

struct Curve {
  std::vector<double> longitudes;
};

// Checks one curve in the combined file from pos; moves pos past its closing ";\r\n".
void checkCurve(const std::string& text, std::size_t& pos, const char* header,
                const Curve& curve) {
  // Blocks expected by the rule, independently of the writer.
  std::vector<int> blockSizes{0};
  double previous = -360.0;
  for (double lon : curve.longitudes) {
    if (lon - previous < -150.0) blockSizes.push_back(0);
    previous = lon;
    ++blockSizes.back();
  }
  for (std::size_t b = 0; b < blockSizes.size(); ++b) {
    FUZZ_CHECK(text.compare(pos, std::strlen(header), header) == 0);
    pos += std::strlen(header);
    int points = 0;
    for (;;) {
      // A line of at most four points, ended by CR LF, or the end of the block.
      const std::size_t eol = text.find("\r\n", pos);
      FUZZ_CHECK(eol != std::string::npos);
      std::string_view line(text.data() + pos, eol - pos);
      // "; " closes a block that another follows, ";" the last block of the curve.
      const bool more = line.size() >= 2 && line.substr(line.size() - 2) == "; ";
      const bool last = !line.empty() && line.back() == ';';
      const bool closing = more || last;
      if (closing) line.remove_suffix(more ? 2 : 1);
      int numbers = 0;
      std::size_t i = 0;
      while (i < line.size()) {
        FUZZ_CHECK(line[i] == ' ');
        while (i < line.size() && line[i] == ' ') ++i;
        if (i == line.size()) break;
        const std::size_t end = line.find(' ', i);
        FUZZ_CHECK(end != std::string_view::npos);  // every point ends with a blank
        FUZZ_CHECK(isPrintedNumber(line.substr(i, end - i)));
        ++numbers;
        i = end;
      }
      FUZZ_CHECK(numbers % 2 == 0 && numbers <= 8);
      points += numbers / 2;
      pos = eol + 2;
      if (closing) {
        FUZZ_CHECK((b + 1 < blockSizes.size()) == more);
        break;
      }
      FUZZ_CHECK(numbers == 8);  // only full lines end without closing the block
    }
    FUZZ_CHECK(points == blockSizes[b]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  int32_t year = in.take<int32_t>() % 10000000;
  const int32_t month = in.take<int32_t>() % 10000000;
  const int32_t day = in.take<int32_t>() % 10000000;
  GeoPoint greatest;
  greatest.longitude = in.take<double>();
  greatest.latitude = in.take<double>();

  static const std::string dir = [] {
    const std::string d = fuzz::scratchDirectory() + "/export dir é 日蝕";
    std::filesystem::create_directories(d);
    fuzz::writeFile(fuzz::scratchDirectory() + "/echead.prn", kHeader);
    return d;
  }();
  const std::string headerPath = fuzz::scratchDirectory() + "/echead.prn";

  PathExport ex;
  FUZZ_CHECK(openCurveFiles(ex, dir) == 1);
  Curve curves[3];
  while (in.left > 0) {
    const int which = in.take<uint8_t>() % 3;
    const double lon = in.take<double>();
    const double lat = in.take<double>();
    appendCurvePoint(ex, static_cast<CurveFile>(which), lon, lat);
    curves[which].longitudes.push_back(lon);
  }
  closeCurveFiles(ex);
  FUZZ_CHECK(ex.error.empty());
  FUZZ_CHECK(writeLlmFile(ex, headerPath, year, month, day, greatest) == 1);
  FUZZ_CHECK(ex.error.empty());
  FUZZ_CHECK(ex.llmPath == dir + "/" + llmFileName(year, month));

  // Nothing but the combined file is left in the directory.
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    ++entries;
    FUZZ_CHECK(e.path().string() == ex.llmPath);
  }
  FUZZ_CHECK(entries == 1);

  const std::string text = fuzz::readFile(ex.llmPath);
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') FUZZ_CHECK(i > 0 && text[i - 1] == '\r');
  std::size_t pos = std::strlen(kHeaderCrLf);
  FUZZ_CHECK(text.compare(0, pos, kHeaderCrLf) == 0);
  // The label line: " %8.2f %6.2f %6d.%2d.%2d ;"
  const std::size_t eol = text.find("\r\n", pos);
  FUZZ_CHECK(eol != std::string::npos);
  const std::string label = text.substr(pos, eol - pos);
  FUZZ_CHECK(label.size() >= 2 && label.compare(label.size() - 2, 2, " ;") == 0);
  pos = eol + 2;
  checkCurve(text, pos, "poly 90 * * \r\n", curves[0]);
  checkCurve(text, pos, "poly 91 * * \r\n", curves[1]);
  checkCurve(text, pos, "poly 90 * * \r\n", curves[2]);
  FUZZ_CHECK(pos == text.size());

  std::filesystem::remove(ex.llmPath);
  return 0;
}
