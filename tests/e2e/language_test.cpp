// --lang en on the real program: one script visits every dialog, report and message; every
// screen then speaks ASCII and the degree sign (site names aside), every English text stands
// where its Japanese one stood, in its colour, and no text runs into another. Without --lang
// (or with --lang ja) the screens are the original ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "local/site_table.h"
#include "place/site_dialog.h"
#include "saku_run.h"
#include "screen/screen_layer.h"
#include "text/sjis.h"
#include "screen/texts.h"

namespace saku::e2e {
namespace {

// Custom view, type filter, PLACE at typed coordinates and at a site where nothing is seen,
// LINE, SAVE; then the selection by magnitude at typed coordinates (Earth map) and at a table
// site (Asia), a Saros series that has no member (Europe), and the end of the catalogue.
const char* const kEveryScreen =
    "0 10 3 0 0 1 1 7\n2024 4\n"
    "F1 99 -100 25\nF1 1\nF2 -110 5\nF4\n"
    "F9 0 10 0 2 0.3 99 -100 25\n2024 4\n"
    "F9 0 10 1 2 0.3 1\n2024 1\n"
    "F9 0 10 2 3 0\n2024 4\n"
    "F9 0 10 0 0\n4000 12\nF7\nESC\n";

// One graphics text of a dump: "X Y COLOUR TEXT".
struct Placed {
  int x = 0, y = 0, colour = 0;
  std::string text;
};

Placed parsePlaced(const std::string& line) {
  Placed p;
  std::istringstream in(line);
  in >> p.x >> p.y >> p.colour;
  // One blank separates the colour from the text, which may begin with blanks.
  const std::size_t start = line.find(' ', line.find(' ', line.find(' ') + 1) + 1);
  p.text = start == std::string::npos ? "" : line.substr(start + 1);
  return p;
}

// The ink boxes of a graphics text: one per character that is not a blank, 8 pixels wide
// per cell, 8 high for a single-byte character and 16 for a double-byte one.
struct Box {
  int x0, y0, x1, y1;
};

std::vector<Box> inkBoxes(const Placed& p) {
  std::vector<Box> boxes;
  int x = p.x;
  for (const SjisChar& c : splitSjis(p.text)) {
    const int w = 8 * c.cells;
    if (c.ch != U' ' && c.ch != U'\u3000')
      boxes.push_back(Box{x, p.y, x + w, p.y + (c.cells == 1 ? 8 : 16)});
    x += w;
  }
  return boxes;
}

// Pairs "i j" of graphics texts of a screen whose characters cover one another. The same
// text drawn again at the same place (the function-key bar) is no collision.
std::set<std::string> collisions(const Screen& s) {
  std::vector<Placed> placed;
  for (const std::string& g : s.graphics) placed.push_back(parsePlaced(g));
  std::set<std::string> found;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    for (std::size_t j = i + 1; j < placed.size(); ++j) {
      const Placed& a = placed[i];
      const Placed& b = placed[j];
      if (a.x == b.x && a.y == b.y && a.text == b.text) continue;
      for (const Box& p : inkBoxes(a))
        for (const Box& q : inkBoxes(b))
          if (p.x0 < q.x1 && q.x0 < p.x1 && p.y0 < q.y1 && q.y0 < p.y1)
            found.insert(std::to_string(i) + " " + std::to_string(j) + ": '" + a.text +
                         "' / '" + b.text + "'");
    }
  }
  return found;
}

// The site names of the bundled site file, longest first (so that no shorter name is taken
// out of a longer one).
std::vector<std::string> siteNames() {
  CityTable table;
  std::string message;
  EXPECT_EQ(loadCityTable(dataDir() + "/location.jpn", table, message), 1);
  std::vector<std::string> names;
  for (const CityEntry& e : table.entries)
    if (!e.name.empty()) names.push_back(e.name);
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  return names;
}

// The characters of a text outside ASCII and the degree sign, once the site names are out.
std::string foreignCharacters(std::string text, const std::vector<std::string>& names) {
  for (const std::string& n : names)
    for (std::size_t at; (at = text.find(n)) != std::string::npos;) text.erase(at, n.size());
  std::string foreign;
  for (const SjisChar& c : splitSjis(text))
    if (c.ch >= 0x80 && c.ch != U'°') appendUtf8(foreign, c.ch);
  return foreign;
}

// The longest piece of a table text without printf conversions or line ends: what any
// screen that shows the text must hold.
std::string fixedPiece(const std::string& text) {
  std::string best, piece;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const bool cut = i == text.size() || text[i] == '%' || text[i] == '\n';
    if (!cut) {
      piece += text[i];
      continue;
    }
    if (piece.size() > best.size()) best = piece;
    piece.clear();
    if (i < text.size() && text[i] == '%') {
      while (i + 1 < text.size() &&
             std::string("-+ #0123456789.").find(text[i + 1]) != std::string::npos)
        ++i;
      ++i;  // the conversion letter
    }
  }
  // Blanks at the ends may be cut by the dump's trailing-blank removal.
  best.erase(0, best.find_first_not_of(' '));
  best.erase(best.find_last_not_of(' ') + 1);
  return best;
}

std::string everything(const SakuRun& r) {
  std::string all = r.out;
  for (const Screen& s : r.screens) all += s.all();
  return all;
}

class English : public BundledCatalogue {};

TEST_F(English, EnglishScreensHoldOnlyAsciiAndTheDegreeSignBesideSiteNames) {
  const SakuRun en = runSaku(kEveryScreen, "--lang en .");
  ASSERT_EQ(en.status, 0) << en.err;
  const std::vector<std::string> names = siteNames();
  ASSERT_FALSE(names.empty());
  for (std::size_t i = 0; i < en.screens.size(); ++i)
    EXPECT_EQ(foreignCharacters(en.screens[i].all(), names), "") << "screen " << i + 1;
  EXPECT_EQ(foreignCharacters(en.out, names), "");
  // The site names themselves are shown as the file has them.
  EXPECT_NE(everything(en).find(names.back()), std::string::npos);
}

// The script shows every text of the table: the English run holds each English text, the
// Japanese run each Japanese one (but the messages of the missing files, which end a run and
// are the business of the test below).
TEST_F(English, TheScriptVisitsEveryTextOfTheTable) {
  const SakuRun en = runSaku(kEveryScreen, "--lang en .");
  const SakuRun ja = runSaku(kEveryScreen, ".");
  const std::string enAll = everything(en), jaAll = everything(ja);
  const std::set<TextId> endingTheRun{TextId::kMissingSiteFile, TextId::kMissingElementFile1,
                                      TextId::kMissingElementFile2};
  for (int i = 0; i < kTextCount; ++i) {
    const TextId id = static_cast<TextId>(i);
    if (endingTheRun.count(id)) continue;
    const std::string enPiece = fixedPiece(text(id, kLanguageEnglish));
    const std::string jaPiece = fixedPiece(text(id, kLanguageJapanese));
    ASSERT_FALSE(enPiece.empty()) << i;
    EXPECT_NE(enAll.find(enPiece), std::string::npos) << "text " << i << ": " << enPiece;
    EXPECT_NE(jaAll.find(jaPiece), std::string::npos) << "text " << i << ": " << jaPiece;
  }
}

// English stands where Japanese stood: the same screens, the same graphics texts at the same
// pixels in the same colours, text on the same console rows; and no text runs into another.
TEST_F(English, EnglishTextsTakeThePlacesAndColoursOfTheJapaneseAndOverlapNothing) {
  const SakuRun en = runSaku(kEveryScreen, "--lang en .");
  const SakuRun ja = runSaku(kEveryScreen, ".");
  ASSERT_EQ(en.screens.size(), ja.screens.size());
  ASSERT_GT(en.screens.size(), 50u);
  int texts = 0;
  for (std::size_t i = 0; i < en.screens.size(); ++i) {
    SCOPED_TRACE("screen " + std::to_string(i + 1));
    const Screen& e = en.screens[i];
    const Screen& j = ja.screens[i];
    EXPECT_EQ(e.wait, j.wait);
    ASSERT_EQ(e.graphics.size(), j.graphics.size());
    for (std::size_t k = 0; k < e.graphics.size(); ++k) {
      const Placed pe = parsePlaced(e.graphics[k]), pj = parsePlaced(j.graphics[k]);
      EXPECT_EQ(pe.x, pj.x) << e.graphics[k];
      EXPECT_EQ(pe.y, pj.y) << e.graphics[k];
      EXPECT_EQ(pe.colour, pj.colour) << e.graphics[k];
      // Trailing blanks of the original's report headings run past the edge; ink does not.
      for (const Box& b : inkBoxes(pe)) EXPECT_LE(b.x1, kScreenWidth) << e.graphics[k];
      ++texts;
    }
    // A console text that ran past its row would have wrapped onto the next one.
    ASSERT_EQ(e.console.size(), j.console.size());
    for (std::size_t row = 0; row < e.console.size(); ++row) {
      EXPECT_EQ(e.console[row].empty(), j.console[row].empty())
          << "row " << row + 1 << ": '" << e.console[row] << "' / '" << j.console[row] << "'";
      EXPECT_LE(textCells(e.console[row]), kConsoleColumns);
    }
    // Whatever overlaps in English overlaps in the original too (there, nothing does).
    const std::set<std::string> enHits = collisions(e), jaHits = collisions(j);
    EXPECT_TRUE(jaHits.empty()) << *jaHits.begin();
    for (const std::string& hit : enHits) ADD_FAILURE() << "texts overlap: " << hit;
  }
  EXPECT_GT(texts, 200);
}

TEST_F(English, WithoutTheOptionOrWithJaTheScreensAreTheOriginal) {
  const SakuRun plain = runSaku(kEveryScreen, ".");
  const SakuRun ja = runSaku(kEveryScreen, "--lang ja .");
  ASSERT_EQ(plain.status, 0);
  ASSERT_EQ(ja.screens.size(), plain.screens.size());
  for (std::size_t i = 0; i < ja.screens.size(); ++i)
    EXPECT_EQ(ja.screens[i].all(), plain.screens[i].all()) << "screen " << i + 1;
  EXPECT_EQ(ja.out, plain.out);
  EXPECT_TRUE(plain.screens[0].consoleHas("日蝕経路プログラム　ＳＡＫＵ"));
}

// The messages that end a run come in English too, on the console and standard output, and
// so do the notes of a damaged element file and of exports that cannot be written.
TEST(LanguageMessages, MessagesAndNotesAreInEnglish) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("saku-e2e-lang-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::vector<std::string> names = siteNames();

  const SakuRun noSites = runSaku("0 1 0 0 2024 4 F10", "--lang en", dir.string());
  EXPECT_EQ(noSites.status, 1);
  EXPECT_EQ(noSites.out, text(TextId::kMissingSiteFile, kLanguageEnglish));
  EXPECT_EQ(foreignCharacters(noSites.out, names), "");

  std::filesystem::copy_file(dataDir() + "/location.jpn", dir / "location.jpn");
  const SakuRun noElements = runSaku("0 1 0 0 2024 4 F10", "--lang en", dir.string());
  EXPECT_EQ(noElements.status, 1);
  EXPECT_NE(noElements.out.find(text(TextId::kMissingElementFile1, kLanguageEnglish)),
            std::string::npos)
      << noElements.out;
  EXPECT_NE(noElements.out.find(text(TextId::kMissingElementFile2, kLanguageEnglish)),
            std::string::npos);
  ASSERT_FALSE(noElements.screens.empty());
  EXPECT_TRUE(noElements.screens.back().consoleHas("  A Besselian element file is missing!"));
  EXPECT_TRUE(noElements.screens.back().consoleHas("  Start in the directory of the EC****.prn"));
  for (const Screen& s : noElements.screens) EXPECT_EQ(foreignCharacters(s.all(), names), "");
  EXPECT_EQ(foreignCharacters(noElements.out, names), "");

  if (!catalogueBundled()) {
    std::filesystem::remove_all(dir);
    GTEST_SKIP() << "no element catalogue in data/";
  }
  std::ofstream(dir / "ecad22.PRN", std::ios::binary) << "garbage\r\n";
  std::filesystem::copy_file(dataDir() + "/ecad24.PRN", dir / "ecad24.PRN");
  const SakuRun notes =
      runSaku("0 10 0 0 2024 4 F2 -110 5 F4 F10", "--lang en no-such-folder/x", dir.string());
  EXPECT_EQ(notes.status, 0) << notes.err;
  bool damage = false, central = false, save = false;
  for (const Screen& s : notes.screens) {
    EXPECT_EQ(foreignCharacters(s.all(), names), "");
    damage = damage || s.consoleHas("ecad22.PRN damaged at entry 1: read as ended");
    central = central || s.consoleHas("central.prn could not be written");
    save = save || s.consoleHas("SAVE: cannot create");
  }
  EXPECT_TRUE(damage && central && save) << damage << central << save;
  EXPECT_EQ(foreignCharacters(notes.out, names), "");
  std::filesystem::remove_all(dir);
}

// The README's picture of the English settings dialog is what the program shows now.
TEST(LanguageReadme, PictureOfTheEnglishSettingsDialogIsCurrent) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("saku-e2e-readme-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string cmd = "cd '" + dir.string() + "' && printf '0 1 0 1\\n' | timeout 60 '" +
                          SAKU_BINARY + "' --headless --screens out --data '" + dataDir() +
                          "' --lang en > /dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string shown = slurp(dir / "out" / "005.png");
  ASSERT_FALSE(shown.empty());
  EXPECT_TRUE(shown == slurp(std::string(SAKU_SOURCE_DIR) + "/docs/settings-dialog-en.png"))
      << "docs/settings-dialog-en.png is out of date: write it again with the command the "
         "README gives and commit it";
  std::filesystem::remove_all(dir);
}

TEST(LanguageOption, OnlyJaAndEnAreTaken) {
  for (const char* bad : {"--lang fr", "--lang EN", "--lang"}) {
    const SakuRun r = runSaku("", bad);
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_NE(r.err.find("--lang takes ja or en"), std::string::npos) << bad << r.err;
    EXPECT_TRUE(r.screens.empty()) << bad;
  }
}

}  // namespace
}  // namespace saku::e2e
