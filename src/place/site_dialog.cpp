#include "place/site_dialog.h"

#include <cmath>

#include "screen/prompt.h"
#include "screen/screen_layer.h"
#include "screen/texts.h"
#include "text/time_format.h"

namespace saku {

int16_t loadCityTable(const std::string& path, CityTable& table, std::string& message,
                      Language language) {
  message.clear();
  const int16_t status = loadCityTable(path, table);
  if (status != 1) message = saku::text(TextId::kMissingSiteFile, language);
  return status;
}

void selectObserver(ScreenLayer& screen, const CityTable& table, SiteSelection& site,
                    int16_t mode) {
  screen.gotoCell(1, 1);
  screen.setTextColour(kTextCyan);
  screen.consoleWrite(
      screen.text(mode == 0 ? TextId::kSiteListTitleReport : TextId::kSiteListTitleSettings));

  const int count = static_cast<int>(table.entries.size());
  screen.gotoCell(1, 3);
  for (int i = 1; i <= count && i <= 20; ++i) {
    const CityEntry& e = table.entries[i - 1];
    screen.consolePrintf(screen.text(TextId::kSiteListLeft), i, e.name.c_str(), e.eastLongitude,
                         e.latitude);
  }
  for (int i = 21; i <= count; ++i) {
    const CityEntry& e = table.entries[i - 1];
    screen.gotoCell(42, i - 18);
    screen.consolePrintf(screen.text(TextId::kSiteListRight), i, e.name.c_str(), e.eastLongitude,
                         e.latitude);
  }

  // A damaged table says so first: the sites after the damage are missing from the list.
  const std::string damage = damagedSitesNote(table);
  if (const std::string note = damage.empty() ? skippedSitesNote(table) : damage; !note.empty()) {
    screen.gotoCell(1, 23);
    screen.setTextColour(kTextYellow);
    screen.consoleWrite("  " + note);
    screen.setTextColour(kTextCyan);  // the list's colour, which the prompt keeps
  }

  // The answer is compared as a truncated double, so no typed value can overflow an integer.
  double choice = 0;
  for (;;) {
    screen.gotoCell(1, 24);
    choice = std::trunc(readNumber(screen, "  SELECT CITY (1-40) OR INPUT LON/LAT (99): "));
    if (choice == kTypedSite || (choice >= 1 && choice <= count)) break;
  }

  double eastLongitude = 0;
  double latitude = 0;
  if (choice == kTypedSite) {
    screen.clearConsole();
    screen.gotoCell(1, 6);
    screen.setTextColour(kTextCyan);
    screen.consoleWrite(
        screen.text(mode == 0 ? TextId::kTypedSiteTitleReport : TextId::kTypedSiteTitleSettings));
    screen.gotoCell(1, 10);
    eastLongitude = wrapLongitude(readNumber(screen, "      Enter longitude (East is Plus) : "));
    // The second prompt stands on the row below, where the Enter of the first answer leaves it.
    screen.gotoCell(1, 11);
    latitude = latitudeOrZero(readNumber(screen, "      Enter latitude                 : "));
  } else {
    const CityEntry& e = table.entries[static_cast<std::size_t>(choice) - 1];
    eastLongitude = e.eastLongitude;
    latitude = e.latitude;
  }

  setObserver(site, static_cast<int16_t>(choice), eastLongitude, latitude);
  screen.clearConsole();
}

}  // namespace saku
