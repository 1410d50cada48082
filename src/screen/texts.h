// The program's texts that depend on the language of the screens, keyed by what each text is
// for, with the Japanese and the English form side by side (texts.cpp).
//
// Japanese is the default and the original: its texts are the screens as they always were,
// byte for byte. English replaces every Japanese text by one of the same meaning that stands
// in the same place and colour and takes no more cells (a cell is one Shift-JIS byte: an
// ASCII character is one cell, a Japanese character or the degree sign two). Texts that were
// English already (the prompts of numbers, the report headings, the function-key names) read
// the same in both languages and are written where they are drawn.
//
// Entries marked "format" are printf formats; both languages take the same conversions in
// the same order. Strings are UTF-8.
#pragma once

#include <string_view>

#include "common/run_state.h"  // Language

namespace saku {

enum class TextId {
  // Settings and Year/Month dialogs.
  kTitleLine,               // yellow at (8, 1) of both dialogs
  kMethodAll,               // the four rows of the selection method, from (9, 12)
  kMethodType,
  kMethodMagnitude,
  kMethodSaros,             // ends with the ": " behind which the answer is typed
  kTypePartial,             // the seven rows of the type filter, from (9, 17)
  kTypeTotal,
  kTypeAnnular,
  kTypeAnnularTotal,
  kTypeNonCentralTotal,
  kTypeNonCentralAnnular,
  kTypeAllButPartial,       // ends with ": "
  kMagnitudeAtSite,         // at (9, 17), ends with ": "
  // Site dialog.
  kSiteListTitleReport,     // cyan at (1, 1) for PLACE, with its line end
  kSiteListTitleSettings,   // ... for the selection by magnitude
  kTypedSiteTitleReport,    // cyan at (1, 6) before the typed coordinates, two line ends
  kTypedSiteTitleSettings,
  kSiteListLeft,            // format (number, name, east longitude, latitude): sites 1-20
  kSiteListRight,           // format, the same for sites 21-40 from column 42
  // Messages.
  kMissingSiteFile,         // the two lines when location.jpn cannot be read
  kMissingElementFile1,     // the two lines when an element file is missing
  kMissingElementFile2,
  kEndOfCatalogue,          // the search has read the last element file to its end
  kSarosNotFound,           // no member of the Saros series within 400 years
  kNotVisible,              // PLACE, row 16: the eclipse cannot be seen at the site
  // PLACE report.
  kLocationOfTableSite,     // format (name, east longitude, latitude): row 3
  kLocationOfTypedSite,     // format (east longitude, latitude): row 3
  // LINE report.
  kCentralTableTitle,       // cyan at (1, 6) before its two prompts
  // Path map.
  kPathMapTitle,            // the panel's heading
  kPanelPlace,              // format (|longitude|, |latitude|): a place in the panel
  kReadoutAngle,            // format (whole degrees, minutes): the map centre's readout
};

// The text for `id` in `language` (any code other than English reads as Japanese).
const char* text(TextId id, Language language);

// Every key, in the order declared: for tests that look at the whole table.
constexpr int kTextCount = static_cast<int>(TextId::kReadoutAngle) + 1;

// The language named on the command line: "ja" or "en". False (and `language` unchanged)
// for any other word.
bool parseLanguage(std::string_view word, Language& language);

}  // namespace saku
