/*
 * Checks, byte for byte, the text of a path export: curve files with points in degrees and
 * minutes, then one combined file. An export runs in a fixed order on one PathExport:
 * openCurveFiles, the appendCurvePoint calls, closeCurveFiles, then writeLlmFile, which joins the
 * north, central and south curves under a header and a label line and removes the curve files once
 * it succeeds. The PathExport carries the error text and the combined file's path from call to
 * call; opening and joining return 1 on success and -1 on failure. Tests that touch the disk work
 * in a TempDir.
 */
#include "eclipse_path/path_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "files/file_paths.h"
#include "temp_dir.h"

namespace saku {
namespace {

// Both lines already end in CRLF, so the combined file must repeat them byte for byte.
const char* const kHeader = "; header line 1\r\n; header line 2\r\n";

// Decimal degrees, longitude first, in the order appendCurvePoint takes them.
struct Pt {
  double lon, lat;
};

// Writes the given central-line points (north and south empty) and returns center.prn.
std::string centralFileOf(const TempDir& dir, const std::vector<Pt>& points) {
  // EXPECT rather than ASSERT, because a fatal gtest assertion can only stand in a function
  // returning void. The file is read only after closeCurveFiles, when its text is complete.
  PathExport ex;
  EXPECT_EQ(openCurveFiles(ex, dir.path()), 1);
  for (const Pt& p : points) appendCurvePoint(ex, CurveFile::kCentral, p.lon, p.lat);
  closeCurveFiles(ex);
  EXPECT_TRUE(ex.error.empty()) << ex.error;
  return readWhole(dir.file("center.prn"));
}

// The digits after the point are minutes, not hundredths: -135.5 is 135 deg 30 min and prints as
// -135.30, and 89.75 prints as 89.45. The sign belongs to the whole value, so -0.5 becomes -0.30.
TEST(PathExport, PointsAreDegreesAndMinutesFourToALine) {
  TempDir dir;
  const std::string four =
      centralFileOf(dir, {{-135.5, -35.2}, {-0.5, 89.75}, {35.999, 0.25}, {135.5, 35.2}});
  EXPECT_EQ(four,
            "poly 91 * * \r\n"
            "  -135.30   -35.12 "
            "    -0.30    89.45 "
            "    36.00     0.15 "  // 35 deg 59.94 min: the whole minutes carry, never 35.60
            "   135.30    35.12 \r\n");

  // Same directory as before, so this also shows that opening starts the file afresh. The line
  // break comes with the fourth point; the fifth leaves its line open, and closing adds nothing to
  // it.
  const std::string five =
      centralFileOf(dir, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}});
  EXPECT_EQ(five,
            "poly 91 * * \r\n"
            "     1.00     1.00      2.00     2.00      3.00     3.00      4.00     4.00 \r\n"
            "     5.00     5.00 ");
}

// A point far out (a damaged record) prints whole, however many digits it takes, and the
// stream writer gives the same text as the curve files.
TEST(PathExport, APointOfHundredsOfDigitsIsWrittenWhole) {
  TempDir dir;
  const std::string file = centralFileOf(dir, {{1e300, -2.5}});
  // 1e300 has 301 digits before the point, hence the large buffer; the size check below proves
  // that the expected text was not itself cut short. The latitude is given as -2.3 because -2.5
  // degrees is 2 deg 30 min.
  char expected[1024];
  std::snprintf(expected, sizeof expected, "poly 91 * * \r\n %8.2f %8.2f ", 1e300, -2.3);
  EXPECT_GT(std::string(expected).size(), 300u);
  EXPECT_EQ(file, expected);

  PathCurves curves;
  PathInstant instant;
  instant.central.found = true;
  instant.central.point = GeoPoint{1e300, -2.5};
  curves.instants.push_back(instant);
  std::ostringstream out;
  writeLlm(out, "", curves, 2024, 4, 8);
  // The curve file stops after its last point; the semicolon that ends a block is added when the
  // curves are joined, so it is appended to the expected text here.
  EXPECT_NE(out.str().find(std::string(expected) + ";\r\n"), std::string::npos) << out.str();
}

// What counts is the change in longitude from one point to the next. From 179.5 to -179.5 it is
// -359, which starts a new block; from 179 to 29 it is exactly -150, which does not, so the limit
// itself is excluded.
TEST(PathExport, AWestwardJumpAcrossTheDateLineStartsANewBlock) {
  TempDir dir;
  // Two points, then the shadow crosses 180: the block is closed on the same line.
  EXPECT_EQ(centralFileOf(dir, {{178.0, 10.0}, {179.5, 10.5}, {-179.5, 11.0}, {-178.0, 11.5}}),
            "poly 91 * * \r\n"
            "   178.00    10.00    179.30    10.30 ; \r\n"
            "poly 91 * * \r\n"
            "  -179.30    11.00   -178.00    11.30 ");
  // A full line before the crossing: the "; " stands on a line of its own.
  EXPECT_EQ(centralFileOf(dir, {{176, 0}, {177, 0}, {178, 0}, {179, 0}, {-179, 0}}),
            "poly 91 * * \r\n"
            "   176.00     0.00    177.00     0.00    178.00     0.00    179.00     0.00 \r\n"
            "; \r\n"
            "poly 91 * * \r\n"
            "  -179.00     0.00 ");
  // Eastward jumps, and westward ones of 150 degrees or less, stay in the block.
  EXPECT_EQ(centralFileOf(dir, {{-179, 0}, {179, 0}, {29, 0}}),
            "poly 91 * * \r\n"
            "  -179.00     0.00    179.00     0.00     29.00     0.00 ");
}

// Even with no points each curve keeps its block, an opening poly line and a closing semicolon, in
// the order north (90), central (91), south (90). The label stands 5 degrees north of the given
// place, 34 + 5 = 39.
TEST(PathExport, CombinedFileWithoutUmbralPoints) {
  TempDir dir;
  writeWhole(dir.file("echead.prn"), kHeader);
  PathExport ex;
  ASSERT_EQ(openCurveFiles(ex, dir.path()), 1);
  closeCurveFiles(ex);
  ASSERT_EQ(writeLlmFile(ex, dir.file("echead.prn"), 1999, 8, 11, GeoPoint{135.5, 34.0}), 1)
      << ex.error;
  EXPECT_EQ(ex.llmPath, dir.file("199908.llm"));
  EXPECT_EQ(readWhole(dir.file("199908.llm")),
            std::string(kHeader) +
                "   135.50  39.00   1999. 8.11 ;\r\n"
                "poly 90 * * \r\n;\r\n"
                "poly 91 * * \r\n;\r\n"
                "poly 90 * * \r\n;\r\n");
  // The curve files are gone, and so is the temporary file; the header stays.
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"199908.llm", "echead.prn"}));
}

TEST(PathExport, CombinedFileJoinsTheThreeCurves) {
  TempDir dir;
  writeWhole(dir.file("echead.prn"), "; unix header\n");
  PathExport ex;
  ASSERT_EQ(openCurveFiles(ex, dir.path() + "/"), 1);
  appendCurvePoint(ex, CurveFile::kNorth, 10.5, 1.5);
  appendCurvePoint(ex, CurveFile::kCentral, 10.0, 1.0);
  appendCurvePoint(ex, CurveFile::kSouth, 9.5, 0.5);
  closeCurveFiles(ex);
  // The label stays in decimal degrees, so -10.25 prints as -10.25, while the curve point 10.5
  // becomes 10.30.
  ASSERT_EQ(writeLlmFile(ex, dir.file("echead.prn"), -584, 5, 28, GeoPoint{-10.25, 86.0}), 1)
      << ex.error;
  EXPECT_EQ(readWhole(dir.file("-58405.llm")),
            "; unix header\r\n"              // a bare LF gains its CR
            "   -10.25  86.00   -584. 5.28 ;\r\n"  // 86 + 5 would pass 90: no shift
            "poly 90 * * \r\n    10.30     1.30 ;\r\n"
            "poly 91 * * \r\n    10.00     1.00 ;\r\n"
            "poly 90 * * \r\n     9.30     0.30 ;\r\n");
}

// The 5 degrees are added only while the sum stays below 90: 84.99 moves to 89.99, but 85 would
// reach 90 exactly and stays. The shift is northward in the southern hemisphere too, -40 to -35.
TEST(PathExport, LabelLatitudeShiftStopsShortOfThePole) {
  const struct { double lat; const char* label; } cases[] = {
      {84.99, "     0.00  89.99      5. 3. 1 ;\r\n"},
      {85.0, "     0.00  85.00      5. 3. 1 ;\r\n"},
      {-40.0, "     0.00 -35.00      5. 3. 1 ;\r\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    writeWhole(dir.file("echead.prn"), "");
    PathExport ex;
    ASSERT_EQ(openCurveFiles(ex, dir.path()), 1);
    closeCurveFiles(ex);
    ASSERT_EQ(writeLlmFile(ex, dir.file("echead.prn"), 5, 3, 1, GeoPoint{0.0, c.lat}), 1);
    const std::string text = readWhole(dir.file("503.llm"));
    // With an empty header the label is the first line, so the text up to the first line feed is
    // compared.
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), c.label) << c.lat;
  }
}

// The month takes two digits after the year without its leading zeros, so year 5 month 3 gives 503
// and year 0 month 12 just 12. For a negative year the sign goes in front of the joined digits:
// -584 and 5 give -58405, not -584 * 100 + 5 = -58395.
TEST(PathExport, FileNameFromYearAndMonth) {
  EXPECT_EQ(llmFileName(1999, 8), "199908.llm");
  EXPECT_EQ(llmFileName(-584, 5), "-58405.llm");
  EXPECT_EQ(llmFileName(5, 3), "503.llm");
  EXPECT_EQ(llmFileName(0, 12), "12.llm");
  EXPECT_EQ(llmFileName(-3000, 1), "-300001.llm");
  EXPECT_EQ(llmFileName(2024, 4), "202404.llm");
  EXPECT_EQ(joinPath("", "north.prn"), "north.prn");
  EXPECT_EQ(joinPath("out", "north.prn"), "out/north.prn");
  EXPECT_EQ(joinPath("out/", "north.prn"), "out/north.prn");
}

// Two nested names of 60 characters push the path well past 120. The header lies in another
// directory, and the combined file goes where the curve files were opened.
TEST(PathExport, LongDirectoryNamesWork) {
  TempDir dir;
  const std::string deep = dir.path() + "/" + std::string(60, 'd') + "/" + std::string(60, 'e');
  std::filesystem::create_directories(deep);
  writeWhole(dir.file("echead.prn"), kHeader);
  PathExport ex;
  ASSERT_EQ(openCurveFiles(ex, deep), 1) << ex.error;
  appendCurvePoint(ex, CurveFile::kCentral, 1, 2);
  closeCurveFiles(ex);
  ASSERT_EQ(writeLlmFile(ex, dir.file("echead.prn"), 2024, 4, 8, GeoPoint{}), 1) << ex.error;
  EXPECT_TRUE(exists(deep + "/202404.llm"));
}

TEST(PathExport, UnwritableDirectoryGivesAMessageAndNoCombinedFile) {
  TempDir dir;
  writeWhole(dir.file("echead.prn"), kHeader);
  writeWhole(dir.file("plain"), "not a directory");
  // Two ways to fail: a directory that does not exist, and a plain file in its place. The message
  // names north.prn in both.
  for (const std::string& bad : {dir.file("missing"), dir.file("plain")}) {
    PathExport ex;
    EXPECT_EQ(openCurveFiles(ex, bad), -1);
    EXPECT_NE(ex.error.find(bad + "/north.prn"), std::string::npos) << ex.error;
    appendCurvePoint(ex, CurveFile::kCentral, 1, 2);  // harmless after the failure
    closeCurveFiles(ex);
    // Copied before writeLlmFile runs, so that a later message overwriting the first would show
    // up.
    const std::string message = ex.error;
    EXPECT_EQ(writeLlmFile(ex, dir.file("echead.prn"), 1999, 8, 11, GeoPoint{}), -1);
    EXPECT_EQ(ex.error, message);  // the first failure is the one reported
    EXPECT_TRUE(ex.llmPath.empty());
  }
  // A failed open must not create the missing directory.
  EXPECT_FALSE(exists(dir.file("missing")));
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 2u);  // echead.prn and plain: no .llm anywhere
}

TEST(PathExport, MissingHeaderKeepsTheCurvesAndTheOldCombinedFile) {
  TempDir dir;
  writeWhole(dir.file("199908.llm"), "an earlier export");
  PathExport ex;
  ASSERT_EQ(openCurveFiles(ex, dir.path()), 1);
  appendCurvePoint(ex, CurveFile::kCentral, 10, 20);
  closeCurveFiles(ex);
  // The data directory does not exist either, so the header cannot be read and the join fails with
  // the curves already complete on disk.
  const std::string header = dir.file("data/echead.prn");
  EXPECT_EQ(writeLlmFile(ex, header, 1999, 8, 11, GeoPoint{}), -1);
  EXPECT_NE(ex.error.find(header), std::string::npos) << ex.error;
  EXPECT_EQ(readWhole(dir.file("199908.llm")), "an earlier export");
  EXPECT_FALSE(exists(dir.file("199908.llm.tmp")));
  // Nothing written is lost: the curve files stay for a second attempt.
  EXPECT_EQ(readWhole(dir.file("center.prn")), "poly 91 * * \r\n    10.00    20.00 ");
  EXPECT_TRUE(exists(dir.file("north.prn")));
  EXPECT_TRUE(exists(dir.file("south.prn")));
}

// Leftovers under the same names must neither block an export nor be appended to: the old combined
// file is replaced whole, and the old north.prn is taken over and then removed with the other
// curve files.
TEST(PathExport, ASecondExportReplacesTheFirst) {
  TempDir dir;
  writeWhole(dir.file("echead.prn"), kHeader);
  writeWhole(dir.file("north.prn"), "left over from an older run");
  writeWhole(dir.file("199908.llm"), "older");
  PathExport ex;
  ASSERT_EQ(openCurveFiles(ex, dir.path()), 1);
  closeCurveFiles(ex);
  ASSERT_EQ(writeLlmFile(ex, dir.file("echead.prn"), 1999, 8, 11, GeoPoint{}), 1);
  const std::string text = readWhole(dir.file("199908.llm"));
  EXPECT_EQ(text.find("older"), std::string::npos);
  EXPECT_NE(text.find("poly 90 * * \r\n;\r\n"), std::string::npos);
  EXPECT_FALSE(exists(dir.file("north.prn")));
}

}  // namespace
}  // namespace saku
