// Damaged element files at the reader and in the search across files: numbers no eclipse
// has count as damage, and a damaged file whose entries carry wrong years neither loops the
// search nor ends the catalogue early.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/run_state.h"
#include "catalogue/element_file.h"
#include "catalogue/selection.h"
#include "hardening_support.h"

namespace saku::hardening {
namespace {

// One eclipse with the given identity numbers and a fixed plausible geometry.
std::string entry(const std::string& year, const std::string& month, const std::string& saros,
                  const std::string& t0 = "12", const std::string& tanF2 = "0.00458") {
  return year + " " + month + " 10 2 1.02 0.3 2451545.0 0 " + saros + " " + t0 + "\r\n" +
         "0.1 0.55 0 -0.000008 0.25 -0.15 -0.0001 0.000002 20 0.004 0\r\n"
         "100 15.004 0.54 0.0001 -0.00001 -0.006 0.0001 -0.00001 0.0046 " + tanF2 + "\r\n";
}

class ElementSearch : public ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    reader.directory = root().string();
  }
  void write(const std::string& name, const std::string& text) { spit(root() / name, text); }
  // The start of a search as the main loop makes it (every eclipse, method 0).
  void start(double year) {
    run.searchYear = year;
    run.searchMonth = 1;
    run.selectionStartYear = year;
    ASSERT_EQ(findFirstEclipse(reader, record, year, 1), 1);
    run.searchYear = record.year;
    run.searchMonth = record.month;
    passesSelection(ctx);
  }
  // NEXT until the search ends, at most `limit` times: the Saros numbers shown, then the end.
  std::vector<std::string> walk(int limit = 20) {
    std::vector<std::string> seen;
    for (int i = 0; i < limit; ++i) {
      const SearchResult r = nextSelectedEclipse(ctx);
      if (r == SearchResult::kFound) {
        seen.push_back(std::to_string(static_cast<int>(record.saros)));
        continue;
      }
      seen.push_back(r == SearchResult::kMissingFile ? "missing" : "end");
      return seen;
    }
    seen.push_back("no end");
    return seen;
  }

  ElementReader reader;
  EclipseRecord record;
  RunSettings settings;
  RunState run;
  SelectionContext ctx{reader, record, settings, run, nullptr, SiteMagnitude{}};
};

TEST_F(ElementSearch, NumbersNoEclipseHasAreDamage) {
  struct Case {
    const char* what;
    std::string second;  // the second entry of the file
  } cases[] = {
      {"nan in the year", entry("nan", "6", "2")},
      {"infinity in t0", entry("2002", "6", "2", "inf")},
      {"-infinity in the last number", entry("2002", "6", "2", "12", "-inf")},
      {"a number too large for a double", entry("2002", "6", "2", "12", "1e999")},
      {"a year far beyond any integer", entry("1e12", "6", "2")},
      {"a Saros number beyond 1e7", entry("2002", "6", "123456789")},
      {"a Saros number no series has", entry("2002", "6", "9999999")},
      {"a year of no calendar", entry("-29999", "6", "2")},
      {"a t0 two days on", entry("2002", "6", "2", "49")},
      {"a cone half-angle of 45 degrees", entry("2002", "6", "2", "12", "1")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write("ecad22.PRN", entry("2001", "6", "1") + c.second + entry("2003", "1", "3"));
    ASSERT_EQ(findFirstEclipse(reader, record, 2001, 1), 1);
    EXPECT_EQ(record.saros, 1);
    EXPECT_EQ(readNextEclipse(reader, record), -1);
    EXPECT_EQ(record.saros, 1);  // the last good eclipse stays current
    EXPECT_NE(reader.damage.find("ecad22.PRN"), std::string::npos) << reader.damage;
    EXPECT_NE(reader.damage.find("entry 2 "), std::string::npos) << reader.damage;
  }
  // Large but real values are no damage.
  write("ecad22.PRN", entry("2001", "6", "1") + entry("-2999", "12", "-999", "23.99"));
  ASSERT_EQ(findFirstEclipse(reader, record, 2001, 1), 1);
  EXPECT_EQ(readNextEclipse(reader, record), 1);
  EXPECT_EQ(record.saros, -999);
  EXPECT_TRUE(reader.damage.empty());
}

TEST_F(ElementSearch, AnEntryWithAnEarlierYearDoesNotSendTheSearchRoundForEver) {
  // The last entry of ecad30.PRN says 2700, a year of ecad28.PRN, whose following file is
  // ecad30.PRN again.
  write("ecad30.PRN", entry("2801", "3", "30") + entry("2700", "5", "31"));
  write("ecad32.PRN", entry("3001", "2", "32"));
  start(2801);
  EXPECT_EQ(record.saros, 30);
  EXPECT_EQ(walk(), (std::vector<std::string>{"31", "32", "missing"}));
}

TEST_F(ElementSearch, AnEntryWithALateYearDoesNotEndTheCatalogueEarly) {
  write("ecad30.PRN", entry("2801", "3", "30") + entry("3900", "5", "31"));
  write("ecad32.PRN", entry("3001", "2", "32"));
  start(2801);
  EXPECT_EQ(walk(), (std::vector<std::string>{"31", "32", "missing"}));
}

TEST_F(ElementSearch, DamagedAndEmptyFilesOnTheWayAreStepsNotEnds) {
  write("ecad34.PRN", entry("3201", "3", "34"));
  write("ecad36.PRN", "");                                  // empty
  write("ecad38.PRN", "3601 4 x\r\n");                      // damaged at its first entry
  write("ecad40.PRN", entry("3801", "1", "40") + entry("3802", "7", "41"));
  start(3201);
  EXPECT_EQ(record.saros, 34);
  EXPECT_EQ(walk(), (std::vector<std::string>{"40", "41", "end"}));
  EXPECT_EQ(nextSelectedEclipse(ctx), SearchResult::kEndOfCatalogue);  // NEXT repeats it
}

}  // namespace
}  // namespace saku::hardening
