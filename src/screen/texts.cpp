#include "screen/texts.h"

#include <array>

namespace saku {

namespace {

struct Entry {
  TextId id;
  const char* japanese;
  const char* english;
};

// In the order of TextId; a test holds every entry to its key and its cells.
constexpr std::array<Entry, kTextCount> kTexts{{
    {TextId::kTitleLine,
     "     日蝕経路プログラム　ＳＡＫＵ 　Ver.2.32  1996.04.08",
     "     Solar Eclipse Paths   SAKU   Ver.2.32  1996.04.08"},
    {TextId::kMethodAll,
     "日蝕選択方法 ( 全ての日蝕   = 0 )   ",
     "Select by    ( All eclipses = 0 )   "},
    {TextId::kMethodType,
     "             ( 日蝕タイプ   = 1 )   ",
     "             ( Type         = 1 )   "},
    {TextId::kMethodMagnitude,
     "             ( 観測地食分   = 2 ) ",
     "             ( Mag. at site = 2 ) "},
    {TextId::kMethodSaros,
     "             ( サロス番号   = 3 )            : ",
     "             ( Saros number = 3 )            : "},
    {TextId::kTypePartial,
     "日蝕タイプ　 ( 部分日蝕              = 1  ) ",
     "Eclipse type ( Partial               = 1  ) "},
    {TextId::kTypeTotal,
     "             ( 皆既日蝕              = 2  ) ",
     "             ( Total                 = 2  ) "},
    {TextId::kTypeAnnular,
     "             ( 金環日蝕              = 3  ) ",
     "             ( Annular               = 3  ) "},
    {TextId::kTypeAnnularTotal,
     "             ( 金環・皆既日蝕        = 4  ) ",
     "             ( Annular-total         = 4  ) "},
    {TextId::kTypeNonCentralTotal,
     "             ( 中央線の無い皆既日蝕  = 5  ) ",
     "             ( Total, non-central    = 5  ) "},
    {TextId::kTypeNonCentralAnnular,
     "             ( 中央線の無い金環日蝕  = 6  ) ",
     "             ( Annular, non-central  = 6  ) "},
    {TextId::kTypeAllButPartial,
     "             ( 部分日蝕以外          = 7  )  : ",
     "             ( All but partial       = 7  )  : "},
    {TextId::kMagnitudeAtSite,
     "観測地での食分　　　　　　　　　　　         : ",
     "Least magnitude at the site                  : "},
    {TextId::kSiteListTitleReport, "　局地日食計算\n", " Local eclipse\n"},
    {TextId::kSiteListTitleSettings, "　観測地設定\n", " Choose site\n"},
    {TextId::kTypedSiteTitleReport, "      局地日食計算\n\n", "     Local eclipse\n\n"},
    {TextId::kTypedSiteTitleSettings, "      観測地設定\n\n", "     Choose site\n\n"},
    {TextId::kSiteListLeft, "  %2d: %s %4.0f゜/%4.0f゜\n", "  %2d: %s %4.0f°/%4.0f°\n"},
    {TextId::kSiteListRight, "%2d: %s %4.0f゜/%4.0f゜\n", "%2d: %s %4.0f°/%4.0f°\n"},
    {TextId::kMissingSiteFile,
     "\n\n  都市情報ファイルがありません！　　　\n"
     "  LOCATION.JPNファイルのあるディレクトリで起動して下さい。\n",
     "\n\n  The site file is missing!\n"
     "  Start in the directory that holds LOCATION.JPN.\n"},
    {TextId::kMissingElementFile1,
     "\n\n  ベッセル要素ファイルがありません！　　　\n",
     "\n\n  A Besselian element file is missing!\n"},
    {TextId::kMissingElementFile2,
     "  EC****.prnファイルのあるディレクトリで起動して下さい。\n",
     "  Start in the directory of the EC****.prn files.\n"},
    {TextId::kEndOfCatalogue,
     "\n\n  ベッセル要素ファイルがおしまいです。　\n",
     "\n\n  End of the Besselian element files.\n"},
    {TextId::kSarosNotFound,
     "このサロスは４００年の間にありませんでした。",
     "No eclipse of this Saros within 400 years."},
    {TextId::kNotVisible,
     " ===== ここでは日食は見られません。 ===== ",
     " ===== No eclipse can be seen here. ===== "},
    {TextId::kLocationOfTableSite,
     " Location : %s Lon: %7.2f゜ Lat: %7.2f゜",
     " Location : %s Lon: %7.2f° Lat: %7.2f°"},
    {TextId::kLocationOfTypedSite,
     " Location : 特定都市　　　　　　Lon:%7.2f°Lat:%7.2f°",
     " Location : Typed coordinates   Lon:%7.2f°Lat:%7.2f°"},
    {TextId::kCentralTableTitle, "     皆既食帯経路計算 ", "     Central path "},
    {TextId::kPathMapTitle, "     日蝕経路図", "   Eclipse path"},
    {TextId::kPanelPlace, "%5.1f゜ /%4.1f゜ ", "%5.1f° /%4.1f° "},
    {TextId::kReadoutAngle, " %3.0f゜%4.1f'", " %3.0f°%4.1f'"},
}};

constexpr bool inKeyOrder() {
  for (int i = 0; i < kTextCount; ++i)
    if (static_cast<int>(kTexts[i].id) != i) return false;
  return true;
}
static_assert(inKeyOrder(), "the table lists every text in the order of TextId");

}  // namespace

const char* text(TextId id, Language language) {
  const Entry& e = kTexts[static_cast<int>(id)];
  return language == kLanguageEnglish ? e.english : e.japanese;
}

bool parseLanguage(std::string_view word, Language& language) {
  if (word == "ja") {
    language = kLanguageJapanese;
  } else if (word == "en") {
    language = kLanguageEnglish;
  } else {
    return false;
  }
  return true;
}

}  // namespace saku
