// The site dialog of the text console, and the site table read with the console message the
// program shows when location.jpn cannot be opened.
#pragma once

#include <cstdint>
#include <string>

#include "common/run_state.h"
#include "local/site_table.h"

namespace saku {

class ScreenLayer;

// Given:     path     the site file (location.jpn)
// Returned:  table    the sites in file order (replaced entirely on success)
//            message  UTF-8 console text for the caller to show when the file cannot be opened
//                     (the screen is not open yet at that moment), in `language`; empty on
//                     success. Skipped entries are named on standard error (and shown on
//                     the console by the site dialog).
// Result:    1 the table was read; -1 the file could not be opened (table left unchanged).
int16_t loadCityTable(const std::string& path, CityTable& table, std::string& message,
                      Language language = kLanguageJapanese);

// The site dialog on the text console: the numbered list (one column up to 20 sites, a second
// column from site 21 on), then "SELECT CITY" until the answer, cut toward zero, is 99 or a
// site number. 99 asks for an east longitude and a latitude (degrees; any numbers accepted:
// the longitude is taken as the same meridian within -180..180, a latitude beyond -90..90 as
// 0). The note on a damaged table, else the one on skipped entries, if any, stands in yellow
// on row 23.
// The titles are in the screen's language; the site names stand as the file gives them.
// Given:     mode  0 titled for the local circumstances report, 1 for the settings dialog
// Returned:  site  observer and ground point set to the chosen site with its geocentric terms
//                  (height 0). The text screen is cleared afterwards.
void selectObserver(ScreenLayer& screen, const CityTable& table, SiteSelection& site,
                    int16_t mode);

}  // namespace saku
