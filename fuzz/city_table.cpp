// location.jpn of any content: loadCityTable, then the site list of the dialog drawn on the
// console and the first site chosen.
//
// Checks: the table is read (result 1) with at most 40 sites, one for each line that is no
// comment, up to a Ctrl-Z; names hold at most 78 bytes and no line end; the display names
// are valid UTF-8; every number is finite; the dialog lists the sites without trouble.
#include <cmath>
#include <string_view>

#include "fuzz_support.h"
#include "local/sites.h"
#include "screen/screen_layer.h"

using namespace saku;

namespace {

// The number of site lines by the file's rules, counted independently of the reader.
int expectedCount(std::string_view text) {
  const std::size_t eof = text.find('\x1A');
  if (eof != std::string_view::npos) text = text.substr(0, eof);
  int count = 0;
  while (!text.empty() && count < kMaxCities) {
    const std::size_t nl = text.find('\n');
    const std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    if (line.empty() || line.front() != ';') ++count;
  }
  return count;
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
  FUZZ_CHECK(table.count == expectedCount(text));
  for (const CityEntry& e : table.entries) {
    FUZZ_CHECK(e.rawName.size() <= 78);
    FUZZ_CHECK(e.rawName.find('\n') == std::string::npos);
    FUZZ_CHECK(e.rawName.find('\x1A') == std::string::npos);
    FUZZ_CHECK(fuzz::isValidUtf8(e.name));
    FUZZ_CHECK(std::isfinite(e.eastLongitude) && std::isfinite(e.latitude));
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
