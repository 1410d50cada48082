// An element file read ahead (prepareElementFile) reads through a reader exactly as the file
// itself does: the same eclipses from the same start, the same end, the same damage named at
// the same entry, even once the file is gone from the disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/element_file.h"
#include "catalogue_fixture.h"

namespace saku {
namespace {

using testing::CatalogueDir;
using testing::eclipseText;

// What a reader gives from a start point until the file ends.
struct Reading {
  int first = 0;
  bool startReached = false;
  std::vector<std::vector<double>> records;  // year, month, day, saros, tanF2 of each
  int eclipsesRead = 0;
  std::string damage;
  std::string damageNotice;
  std::string damageReport;
};

Reading readFrom(ElementReader& reader, double year, double month) {
  Reading r;
  EclipseRecord record;
  record.deltaT = 12.5;  // not part of an entry: kept as it is
  r.first = findFirstEclipse(reader, record, year, month);
  r.startReached = reader.startReached;
  if (r.first == 1) {
    do {
      EXPECT_EQ(record.deltaT, 12.5);
      r.records.push_back({record.year, record.month, record.day, record.saros, record.tanF2});
    } while (readNextEclipse(reader, record) == 1);
  }
  r.eclipsesRead = reader.eclipsesRead;
  r.damage = reader.damage;
  r.damageNotice = reader.damageNotice;
  r.damageReport = reader.damageReport;
  closeElementFile(reader);
  return r;
}

class PreparedElementFileTest : public CatalogueDir {};

TEST_F(PreparedElementFileTest, ReadsAsTheFileItself) {
  const std::string good = eclipseText({1999, 2, 16, 3, 140}) + eclipseText({1999, 8, 11, 2, 145}) +
                           eclipseText({2000, 2, 5, 1, 150}) + eclipseText({2000, 7, 1, 1, 117});
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"sound file", good},
      {"word that is no number", good + "2002 12 4 2 1.02 0.3 x 0 142 8\r\n" + eclipseText({2003, 1, 1, 1, 1})},
      {"end inside an eclipse", good + "2002 12 4 2 1.02"},
      {"Ctrl-Z and garbage after it", good + "\x1a" + "garbage 1 2"},
      {"an entry of an earlier year", eclipseText({1940, 1, 1, 1, 99}) + good},
      {"empty file", ""},
      {"damage at the first entry", "nan " + good},
      {"a field no eclipse has", good + eclipseText({2002, 13, 4, 2, 142})},
  };
  const double starts[][2] = {{1951, 1}, {1999, 8}, {1999, 8.5}, {2000, 3}, {2000, 12}};
  for (const Case& c : cases) {
    writeRaw("ecad22.PRN", c.text);
    const int index = elementFileIndex(1999);
    std::vector<PreparedElementFile> prepared(kElementFileCount);
    std::string buffer = "what was read before";
    prepared[static_cast<std::size_t>(index)] = prepareElementFile(dir(), nullptr, index, buffer);
    ASSERT_TRUE(prepared[static_cast<std::size_t>(index)].ready) << c.what;
    std::vector<Reading> fromFile;
    for (const auto& s : starts) {
      ElementReader plain;
      plain.directory = dir();
      plain.reportDamageOnStandardError = false;
      fromFile.push_back(readFrom(plain, s[0], s[1]));
    }
    std::filesystem::remove(dir_ / "ecad22.PRN");  // what is read ahead needs no file
    for (std::size_t i = 0; i < std::size(starts); ++i) {
      ElementReader ahead;
      ahead.directory = dir();
      ahead.reportDamageOnStandardError = false;
      ahead.preparedFiles = &prepared;
      const Reading r = readFrom(ahead, starts[i][0], starts[i][1]);
      const Reading& want = fromFile[i];
      const std::string at = std::string(c.what) + ", from " + std::to_string(starts[i][0]) + " " +
                             std::to_string(starts[i][1]);
      EXPECT_EQ(r.first, want.first) << at;
      EXPECT_EQ(r.startReached, want.startReached) << at;
      EXPECT_EQ(r.records, want.records) << at;
      EXPECT_EQ(r.eclipsesRead, want.eclipsesRead) << at;
      EXPECT_EQ(r.damage, want.damage) << at;
      EXPECT_EQ(r.damageNotice, want.damageNotice) << at;
      EXPECT_EQ(r.damageReport, want.damageReport) << at;
    }
  }
}

TEST_F(PreparedElementFileTest, AFileThatCannotBeOpenedIsNotReadyAndIsLookedForAgain) {
  const int index = elementFileIndex(1999);
  std::vector<PreparedElementFile> prepared(kElementFileCount);
  std::string buffer;
  prepared[static_cast<std::size_t>(index)] = prepareElementFile(dir(), nullptr, index, buffer);
  EXPECT_FALSE(prepared[static_cast<std::size_t>(index)].ready);
  writeRaw("ecad22.PRN", eclipseText({1999, 8, 11, 2, 145}));  // there when the reader opens it
  ElementReader reader;
  reader.directory = dir();
  reader.preparedFiles = &prepared;
  const Reading r = readFrom(reader, 1999, 1);
  ASSERT_EQ(r.first, 1);
  ASSERT_EQ(r.records.size(), 1u);
  EXPECT_EQ(r.records[0][3], 145);
}

}  // namespace
}  // namespace saku
