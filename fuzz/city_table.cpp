// location.jpn of any content: loadCityTable, then the site list of the dialog drawn on the
// console and the first site chosen.
//
// Checks: the table is read (result 1) with at most 40 sites, one for each line that is no
// comment and not noted as skipped, up to a Ctrl-Z or to the line noted as damaged, the
// first that holds a byte no text has (lines end at LF, CR LF or CR); names hold
// at most 78 bytes and no line end; the display names are valid UTF-8; every number is
// finite, longitudes within -180..180 and latitudes within -90..90; the dialog lists the
// sites without trouble.
#include <cmath>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "local/site_table.h"
#include "place/site_dialog.h"
#include "screen/screen_layer.h"

using namespace saku;

namespace {

bool holdsNoText(std::string_view line) {
  for (const char ch : line)
    if (static_cast<unsigned char>(ch) == 0x7F || (static_cast<unsigned char>(ch) < 0x20 && ch != '\t'))
      return true;
  return false;
}

// The number of sites by the file's rules, counted independently of the reader: every line
// that is no comment, less those the reader noted as skipped for their numbers (each of which
// must be such a line), up to 40 or up to the first line of bytes that are no text, which must
// be the line the reader noted as damaged. False when a noted line is no such line.
bool expectedCount(std::string_view text, const std::vector<int>& skipped, int damagedLine,
                   int& count) {
  const std::size_t eof = text.find('\x1A');
  if (eof != std::string_view::npos) text = text.substr(0, eof);
  count = 0;
  std::size_t nextSkipped = 0;
  for (int number = 1; !text.empty() && count < kMaxCities; ++number) {
    std::size_t end = 0;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    const std::string_view line = text.substr(0, end);
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
      ++end;
    text = end < text.size() ? text.substr(end + 1) : std::string_view();
    const bool comment = !line.empty() && line.front() == ';';
    if (holdsNoText(line)) return number == damagedLine && nextSkipped == skipped.size();
    if (number == damagedLine) return false;
    const bool isSkipped = nextSkipped < skipped.size() && skipped[nextSkipped] == number;
    if (isSkipped) {
      if (comment) return false;
      ++nextSkipped;
    } else if (!comment) {
      ++count;
    }
  }
  return nextSkipped == skipped.size() && damagedLine == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string path = fuzz::scratchDirectory() + "/location.jpn";
  fuzz::writeFile(path, text);

  CityTable table;
  std::string message;
  FUZZ_CHECK(loadCityTable(path, table, message) == 1);
  FUZZ_CHECK(message.empty());
  FUZZ_CHECK(table.count == static_cast<int16_t>(table.entries.size()));
  FUZZ_CHECK(table.count <= kMaxCities);
  int expected = 0;
  FUZZ_CHECK(expectedCount(text, table.skippedLines, table.damagedLine, expected));
  FUZZ_CHECK(table.count == expected);
  for (const CityEntry& e : table.entries) {
    FUZZ_CHECK(e.rawName.size() <= 78);
    FUZZ_CHECK(e.rawName.find('\n') == std::string::npos);
    FUZZ_CHECK(e.rawName.find('\x1A') == std::string::npos);
    FUZZ_CHECK(fuzz::isValidUtf8(e.name));
    FUZZ_CHECK(std::isfinite(e.eastLongitude) && std::isfinite(e.latitude));
    FUZZ_CHECK(std::fabs(e.eastLongitude) <= 180 && std::fabs(e.latitude) <= 90);
    FUZZ_CHECK(std::isfinite(e.fromYear) && std::isfinite(e.toYear));
  }

  // The dialog, for one input in four (the console is slow to fuzz through): the list, then
  // "1" (site 1, or asked again when there is none, until the words end).
  if (size % 4 != 0) return 0;
  static fuzz::WordPlatform platform;
  static ScreenLayer screen(platform);
  screen.clearConsole();
  platform.words = {"1"};
  SiteSelection site;
  try {
    selectObserver(screen, table, site, 1);
    FUZZ_CHECK(table.count >= 1 && site.observer.cityNumber == 1);
    FUZZ_CHECK(site.observer.westLongitude == -table.entries[0].eastLongitude);
  } catch (const EndOfSession&) {
    FUZZ_CHECK(table.count == 0);
  }
  for (const std::string& line : screen.consoleLines()) FUZZ_CHECK(fuzz::isValidUtf8(line));
  return 0;
}
