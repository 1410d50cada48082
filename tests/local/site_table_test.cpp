// Reading the site file, the geocentric terms and restoring the ground point.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "local/site_table.h"
#include "place/site_dialog.h"

namespace saku {
namespace {

namespace fs = std::filesystem;

// A site file written into a fresh temporary folder.
class SiteFile {
 public:
  // The bytes go out in binary mode so that CR, Ctrl-Z and NUL reach the disk exactly as a test
  // spells them. The object must outlive the load, because its destructor deletes the whole
  // folder.
  explicit SiteFile(const std::string& bytes) {
    // The process id keeps test programs running side by side apart, and the counter does so for
    // several files within one process.
    dir_ = fs::temp_directory_path() /
           ("saku_sites_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
    fs::create_directories(dir_);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a reader can open it.
    std::ofstream(path(), std::ios::binary) << bytes;
  }
  ~SiteFile() { fs::remove_all(dir_); }
  std::string path() const { return (dir_ / "location.jpn").string(); }

 private:
  static inline int counter_ = 0;
  fs::path dir_;
};

// The table read from a site file of these bytes (the read must succeed).
CityTable loaded(const std::string& bytes) {
  // The file exists until this function returns. The table stays usable after that because it
  // holds its entries itself.
  SiteFile f(bytes);
  CityTable table;
  std::string message;
  // EXPECT and not ASSERT: an ASSERT leaves the function with a plain return, which does not
  // compile in one that returns a table.
  EXPECT_EQ(loadCityTable(f.path(), table, message), 1);
  EXPECT_EQ(message, "");
  return table;
}

// The numbers stand in the order of the file's fields: east longitude, latitude, first year, last
// year. A field that is missing or does not begin with a number is expected as 0.
struct Expected {
  std::string rawName;
  double lon, lat, from, to;
};

struct ParseCase {
  const char* what;
  std::string file;
  std::vector<Expected> entries;
};

// With ",1,2,3,4" behind it the line is 70 + 8 = 78 bytes and keeps its last field. One more N
// makes it 79, the "4" falls off the end and the last year is expected as 0.
const std::string k78 = std::string(70, 'N');  // a name that leaves 8 bytes of a 78-byte line

// The long-line cases rest on a cut after 78 bytes. Of 5000 x's 78 remain as the name, and the
// comma behind them is lost along with its longitude. A two-byte character in bytes 78 and 79
// would be halved, so it is dropped whole and 77 N's remain. A number is read as far as it goes:
// "35x" gives 35, "abc" gives 0 and "-12.5e1" gives -125.
std::vector<ParseCase> parseCases() {
  // The Ctrl-Z literal is written in two pieces because a hex escape takes in every hex digit
  // after it, and the B of the next entry is one.
  return {
      {"empty file", "", {}},
      {"comments only", ";one\n; two\r\n;\n", {}},
      {"full entry", "Tokyo,139.69,35.69,-3000,4000\n", {{"Tokyo", 139.69, 35.69, -3000, 4000}}},
      {"blanks in the name are kept", " Nara ,135.8,34.7,710,784\n",
       {{" Nara ", 135.8, 34.7, 710, 784}}},
      {"blank line is an entry", "A,1,2,3,4\n\nB,5,6,7,8\n",
       {{"A", 1, 2, 3, 4}, {"", 0, 0, 0, 0}, {"B", 5, 6, 7, 8}}},
      {"blank CR LF line is an entry too", "A,1,2,3,4\r\n\r\nB,5,6,7,8\r\n",
       {{"A", 1, 2, 3, 4}, {"", 0, 0, 0, 0}, {"B", 5, 6, 7, 8}}},
      {"comment between entries", "A,1,2,3,4\n;note\nB,5,6,7,8\n",
       {{"A", 1, 2, 3, 4}, {"B", 5, 6, 7, 8}}},
      {"a ';' not in column 1 does not make a comment", " ;x,1,2,3,4\n",
       {{" ;x", 1, 2, 3, 4}}},
      {"line without comma is all name", "Kyoto 135 35\nNaha;127;26\n",
       {{"Kyoto 135 35", 0, 0, 0, 0}, {"Naha;127;26", 0, 0, 0, 0}}},
      {"missing fields", "A,139.5\nB,,35\nC,1,2,3\nD,\n",
       {{"A", 139.5, 0, 0, 0}, {"B", 0, 35, 0, 0}, {"C", 1, 2, 3, 0}, {"D", 0, 0, 0, 0}}},
      {"non-numeric fields", "A,abc,35x,  -12.5e1 , east\n", {{"A", 0, 35, -125, 0}}},
      {"';' separates fields as ',' does", "A,1;2,3;4\n", {{"A", 1, 2, 3, 4}}},
      {"trailing comment after the fourth field", "A,1,2,3,4 ; capital, 710-784\n",
       {{"A", 1, 2, 3, 4}}},
      {"more than four fields", "A,1,2,3,4,5,6\n", {{"A", 1, 2, 3, 4}}},
      {"last line without line end", "A,1,2,3,4\nB,5,6,7,8", {{"A", 1, 2, 3, 4}, {"B", 5, 6, 7, 8}}},
      {"CR LF and LF mixed", "A,1,2,3,4\r\nB,5,6,7,8\nC\r\n",
       {{"A", 1, 2, 3, 4}, {"B", 5, 6, 7, 8}, {"C", 0, 0, 0, 0}}},
      {"CR alone ends a line too", "A,1,2,3,4\rB,5,6,7,8\r;note\rC,9,1,2,3",
       {{"A", 1, 2, 3, 4}, {"B", 5, 6, 7, 8}, {"C", 9, 1, 2, 3}}},
      {"blank CR-only line is an entry", "A,1,2,3,4\r\rB,5,6,7,8\r",
       {{"A", 1, 2, 3, 4}, {"", 0, 0, 0, 0}, {"B", 5, 6, 7, 8}}},
      {"CR, CR LF and LF mixed", "A,1,2,3,4\rB,5,6,7,8\r\nC,1,1,1,1\n\r\nD\r",
       {{"A", 1, 2, 3, 4}, {"B", 5, 6, 7, 8}, {"C", 1, 1, 1, 1}, {"", 0, 0, 0, 0}, {"D", 0, 0, 0, 0}}},
      {"the limits themselves are places", "A,180,90,0,0\nB,-180,-90,0,0\n",
       {{"A", 180, 90, 0, 0}, {"B", -180, -90, 0, 0}}},
      {"Ctrl-Z ends the file", "A,1,2,3,4\r\n\x1A" "B,5,6,7,8\r\n", {{"A", 1, 2, 3, 4}}},
      {"line of exactly 78 bytes is read whole", k78 + ",1,2,3,4\n", {{k78, 1, 2, 3, 4}}},
      {"the rest of a longer line is ignored, the next line is an entry",
       k78 + "N,1,2,3,4\nB,5,6,7,8\n", {{k78 + "N", 1, 2, 3, 0}, {"B", 5, 6, 7, 8}}},
      {"a very long line", std::string(5000, 'x') + ",1\nB,5,6,7,8\n",
       {{std::string(78, 'x'), 0, 0, 0, 0}, {"B", 5, 6, 7, 8}}},
      {"the cut does not split a two-byte character",
       std::string(77, 'N') + "\x93\x8c,1\n", {{std::string(77, 'N'), 0, 0, 0, 0}}},
  };
}

TEST(LoadCityTable, ParsesEntryLines) {
  for (const ParseCase& c : parseCases()) {
    SCOPED_TRACE(c.what);
    SiteFile f(c.file);
    CityTable table;
    // Text left from before shows that a successful load clears the message and does not merely
    // leave it alone.
    std::string message = "stale";
    ASSERT_EQ(loadCityTable(f.path(), table, message), 1);
    EXPECT_TRUE(message.empty());
    ASSERT_EQ(table.count, static_cast<int16_t>(c.entries.size()));
    // Both sizes must agree before the loop, which indexes the table by the expected entries.
    ASSERT_EQ(table.entries.size(), c.entries.size());
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      SCOPED_TRACE("entry " + std::to_string(i + 1));
      const CityEntry& e = table.entries[i];
      EXPECT_EQ(e.rawName, c.entries[i].rawName);
      EXPECT_EQ(e.name, c.entries[i].rawName);  // ASCII names show as they stand
      EXPECT_DOUBLE_EQ(e.eastLongitude, c.entries[i].lon);
      EXPECT_DOUBLE_EQ(e.latitude, c.entries[i].lat);
      EXPECT_DOUBLE_EQ(e.fromYear, c.entries[i].from);
      EXPECT_DOUBLE_EQ(e.toYear, c.entries[i].to);
    }
  }
}

// An entry whose numbers name no place of the Earth is left out of the table; the lines are
// noted for the console and do not count among the forty.
TEST(LoadCityTable, EntriesOutOfRangeAreSkippedAndTheirLinesNoted) {
  CityTable table = loaded(";header\nA,10,20,0,0\nFar,99999999999,35,0,0\nPole,10,95,0,0\r\n"
                           "Huge,1e308,0,0,0\rB,-10,-20,0,0\nSouth,0,-90.5,0,0\n");
  ASSERT_EQ(table.count, 2);
  ASSERT_EQ(table.entries.size(), 2u);
  EXPECT_EQ(table.entries[0].rawName, "A");
  EXPECT_EQ(table.entries[1].rawName, "B");
  EXPECT_EQ(table.skippedLines, (std::vector<int>{3, 4, 5, 7}));
  EXPECT_EQ(skippedSitesNote(table),
            "location.jpn lines 3, 4, 5, 7: longitude or latitude out of range, skipped");

  CityTable one;
  one.skippedLines = {12};
  EXPECT_EQ(skippedSitesNote(one),
            "location.jpn line 12: longitude or latitude out of range, skipped");
  CityTable many;
  // Eight lines are past what the note spells out: the first six are listed and the other two only
  // counted.
  many.skippedLines = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(skippedSitesNote(many), "location.jpn lines 1, 2, 3, 4, 5, 6 and 2 more: longitude "
                                    "or latitude out of range, skipped");
  EXPECT_EQ(skippedSitesNote(CityTable{}), "");

  // Skipped entries leave room for forty good ones.
  std::string file;
  // The file has 45 entry lines. If the five bad ones took up places, the table would end at S35
  // and not S40.
  for (int i = 1; i <= 5; ++i) file += "Bad,200,0,0,0\n";
  for (int i = 1; i <= 40; ++i) file += "S" + std::to_string(i) + ",1,1,0,0\n";
  table = loaded(file);
  EXPECT_EQ(table.count, 40);
  EXPECT_EQ(table.entries.back().rawName, "S40");
}

// Bytes no text file holds end the table before their line, which is noted; TAB and the
// bytes of Shift-JIS are text.
TEST(LoadCityTable, BytesThatAreNoTextEndTheTableAndTheirLineIsNoted) {
  std::string forty;
  for (int i = 1; i <= 40; ++i) forty += "S" + std::to_string(i) + ",1,1,0,0\n";
  // Strings with a NUL inside are built with an explicit length, since a string made from a bare
  // literal ends at its first NUL. A damagedLine of 0 means that no line is noted.
  struct Case {
    const char* what;
    std::string file;
    int sites;
    int damagedLine;
  } cases[] = {
      {"a NUL in the third line", std::string("A,1,2,0,0\nB,3,4,0,0\nC\0,5,6\nD,7,8,0,0\n", 31), 2, 3},
      {"a binary file", std::string("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0", 20), 0, 1},
      {"an escape byte in a comment", ";x\x1b[0m\r\nA,1,2,0,0\r\n", 0, 1},
      {"a DEL after the numbers", "A,1,2,0,0\rB,1,2,0,0\x7f\rC,1,1,0,0\r", 1, 2},
      {"a form feed", "A,1,2,0,0\n\f\n", 1, 2},
      {"TAB and Shift-JIS are text", "\t\x93\x8c\x8b\x9e\t,139.7,35.7,0,0\n", 1, 0},
      {"after the fortieth site nothing is read", forty + std::string("x\0y\n", 4), 40, 0},
      {"a Ctrl-Z ends the file before binary bytes", std::string("A,1,2,0,0\n\x1a\0\0", 13), 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The load must return 1 with no message here too: damaged bytes shorten the table but do not
    // make the read fail. The whole line goes, so the DEL behind B's complete numbers costs B its
    // place and leaves one site.
    const CityTable table = loaded(c.file);
    EXPECT_EQ(table.count, c.sites);
    EXPECT_EQ(table.damagedLine, c.damagedLine);
    if (c.damagedLine != 0) {
      EXPECT_EQ(damagedSitesNote(table), "location.jpn damaged at line " +
                                             std::to_string(c.damagedLine) +
                                             ": bytes that are no text, read as ended");
    } else {
      EXPECT_EQ(damagedSitesNote(table), "");
    }
  }
}

TEST(LoadCityTable, StopsAtFortyEntries) {
  std::string file = ";header\n";
  for (int i = 1; i <= 45; ++i) {
    // The number of the site is also its longitude, so name and number together show which line
    // became the fortieth entry. Were the two comment lines counted, the last one would be S38.
    file += "S" + std::to_string(i) + "," + std::to_string(i) + ",0,0,0\n";
    if (i == 20) file += ";comments do not count\n";
  }
  const CityTable table = loaded(file);
  ASSERT_EQ(table.count, 40);
  ASSERT_EQ(table.entries.size(), 40u);
  EXPECT_EQ(table.entries[39].rawName, "S40");
  EXPECT_DOUBLE_EQ(table.entries[39].eastLongitude, 40);
}

TEST(LoadCityTable, ShiftJisNamesAreShownInUtf8) {
  // 東京 and half-width katakana ﾅﾗ, then bytes that are no Shift-JIS: a lone 0xFF, 0x80, a
  // lead byte followed by a blank, and a lead byte right before the comma.
  SiteFile f(std::string("\x93\x8c\x8b\x9e,139.7,35.7,0,0\r\n") + "\xC5\xD7,135.8,34.7,0,0\r\n" +
             "A\xFF\x80" "B\x81 C\x93,1,2,3,4\r\n");
  CityTable table;
  std::string message;
  ASSERT_EQ(loadCityTable(f.path(), table, message), 1);
  ASSERT_EQ(table.count, 3);
  EXPECT_EQ(table.entries[0].name, "東京");
  EXPECT_EQ(table.entries[0].rawName, "\x93\x8c\x8b\x9e");
  EXPECT_EQ(table.entries[1].name, "ﾅﾗ");
  // Each stray byte becomes one replacement character. The blank after 0x81 is kept, as is the
  // comma after 0x93, so neither lead byte swallows what follows it.
  EXPECT_EQ(table.entries[2].name, "A\uFFFD\uFFFDB\uFFFD C\uFFFD");
  EXPECT_EQ(table.entries[2].rawName, "A\xFF\x80" "B\x81 C\x93");
  // A longitude of 1 shows that the comma behind the broken lead byte still separated the fields.
  EXPECT_DOUBLE_EQ(table.entries[2].eastLongitude, 1);
  EXPECT_DOUBLE_EQ(table.entries[2].toYear, 4);
}

TEST(LoadCityTable, MissingFileGivesTheMessagesAndLeavesTheTable) {
  CityTable table;
  table.count = 1;
  // An entry put in beforehand shows that a failed load neither empties the table nor adds to it.
  table.entries.push_back(CityEntry{"kept", "kept", 1, 2, 3, 4});
  std::string message;
  const fs::path missing = fs::temp_directory_path() / "saku_no_such_dir" / "location.jpn";
  EXPECT_EQ(loadCityTable(missing.string(), table, message), -1);
  EXPECT_EQ(message,
            "\n\n  都市情報ファイルがありません！　　　\n"
            "  LOCATION.JPNファイルのあるディレクトリで起動して下さい。\n");
  EXPECT_EQ(table.count, 1);
  ASSERT_EQ(table.entries.size(), 1u);

  // A folder of that name cannot be read as the file either.
  const fs::path dir = fs::temp_directory_path() / ("saku_dir_" + std::to_string(::getpid()));
  // On Linux a folder can be opened for reading and only the read itself fails, so testing the
  // open alone would not catch this.
  fs::create_directories(dir / "location.jpn");
  // Cleared so that the text found below can only come from the second call.
  message.clear();
  EXPECT_EQ(loadCityTable((dir / "location.jpn").string(), table, message), -1);
  EXPECT_FALSE(message.empty());
  fs::remove_all(dir);
}

// The bundled site file: within the table's limits, every name readable, sane coordinates.
TEST(LoadCityTable, BundledSiteFile) {
  const std::string path = SAKU_SOURCE_DIR "/data/location.jpn";
  {
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in);
    std::string line;
    // getline removes the LF only, so a correct line still ends in CR. That byte is taken off
    // before the length is compared with 78.
    while (std::getline(in, line)) {
      // This has to stop the test, as back() on an empty string is undefined. A blank CR LF line
      // gets through here as a lone CR, but the table then holds an entry with an empty name,
      // which fails below.
      ASSERT_FALSE(line.empty());
      EXPECT_EQ(line.back(), '\r') << "CR LF line ends";
      EXPECT_LE(line.size() - 1, 78u) << line;
    }
  }
  CityTable table;
  std::string message;
  ASSERT_EQ(loadCityTable(path, table, message), 1);
  EXPECT_GT(table.count, 20);  // the list uses both columns
  EXPECT_LE(table.count, 40);
  for (const CityEntry& e : table.entries) {
    SCOPED_TRACE(e.name);
    EXPECT_FALSE(e.name.empty());
    EXPECT_EQ(e.name.find("\uFFFD"), std::string::npos);
    // The raw name is measured because in Shift-JIS a full-width character has two bytes and fills
    // two cells. In UTF-8 the same character has three bytes.
    EXPECT_LE(e.rawName.size(), 16u);  // fits a column of the two-column list
    EXPECT_GE(e.eastLongitude, -180);
    EXPECT_LE(e.eastLongitude, 180);
    EXPECT_GE(e.latitude, -90);
    EXPECT_LE(e.latitude, 90);
    EXPECT_LT(e.fromYear, e.toYear);
    EXPECT_GE(e.fromYear, -3000);
    EXPECT_LE(e.toYear, 4000);
  }
  EXPECT_EQ(table.entries[5].name, "東京");
}

TEST(GeocentricTerms, KnownLatitudes) {
  struct Case {
    // At sea level the terms are 0.99664719 sin u and cos u, with tan u = 0.99664719
    // tan(latitude). Height is in metres: 63781.4 is a hundredth of 6378140, hence 1.01 on the
    // equator.
    double lat, height, rhoSin, rhoCos, tol;
  };
  const Case cases[] = {
      {0, 0, 0, 1, 1e-15},
      {90, 0, 0.99664719, 0, 1e-12},
      {-90, 0, -0.99664719, 0, 1e-12},
      // 1 % of the equatorial radius above the equator
      {0, 63781.4, 0, 1.01, 1e-15},
      // 45 degrees: u = atan(0.99664719), independent closed form
      {45, 0, 0.99664719 * std::sin(std::atan(0.99664719)), std::cos(std::atan(0.99664719)), 1e-15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lat);
    // No case expects -5, so an output that is never written shows up as a failure.
    double s = -5, k = -5;
    geocentricTerms(c.lat, c.height, s, k);
    EXPECT_NEAR(s, c.rhoSin, c.tol);
    EXPECT_NEAR(k, c.rhoCos, c.tol);
  }
  // At sea level the point lies on the ellipsoid: (rho cos)^2 + (rho sin / 0.99664719)^2 = 1.
  for (double lat = -89.5; lat < 90; lat += 7.25) {
    double s, k;
    geocentricTerms(lat, 0, s, k);
    EXPECT_NEAR(k * k + (s / 0.99664719) * (s / 0.99664719), 1.0, 1e-14) << lat;
    // The factor turns degrees into radians. At 45 degrees the geocentric latitude is about 44.81,
    // and the small allowance covers rounding only.
    EXPECT_LT(std::fabs(std::atan2(s, k)), std::fabs(lat) * 0.017453292519943295 + 1e-15)
        << "geocentric latitude is nearer the equator";
  }
}

TEST(RestoreObserver, BringsBackTheChosenSite) {
  SiteSelection site;
  site.observer.cityNumber = 3;
  // West is positive in the selection, so this is 139.69 degrees east.
  site.observer.westLongitude = -139.69;
  site.observer.latitude = 35.69;
  geocentricTerms(35.69, 0, site.observer.rhoSinPhi, site.observer.rhoCosPhi);
  // The central line table moves the ground point along another meridian.
  site.ground.westLongitude = 20;
  // Both ground coordinates and both terms are moved away from the site, so a value that is not
  // restored cannot pass by chance.
  site.ground.latitude = -12;
  geocentricTerms(-12, 0, site.ground.rhoSinPhi, site.ground.rhoCosPhi);
  restoreObserver(site);
  EXPECT_EQ(site.ground.westLongitude, -139.69);
  EXPECT_EQ(site.ground.latitude, 35.69);
  double s, k;
  geocentricTerms(35.69, 0, s, k);
  // Exact comparison holds because the same function with the same arguments gives the same bits,
  // whether the terms are copied or worked out again.
  EXPECT_EQ(site.ground.rhoSinPhi, s);
  EXPECT_EQ(site.ground.rhoCosPhi, k);
  EXPECT_EQ(site.ground.height, 0);
}

}  // namespace
}  // namespace saku
