// saku path through the real binary: the llm format is the file SAVE writes, byte for byte;
// GeoJSON and KML reach GDAL whole; the step and a missing header.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "../e2e/saku_run.h"
#include "batch_run.h"

namespace saku::batch_test {
namespace {

class BatchPath : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!catalogueBundled()) GTEST_SKIP() << "no element catalogue in data/";
  }
};

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

// SAVE on the interactive program (headless) after the path map of a month, against
// `saku path DATE --format llm` at the same step.
TEST_F(BatchPath, LlmIsTheFileSaveWrites) {
  const struct {
    const char* month;  // Year/Month dialog answer
    const char* date;   // DATE of the same eclipse
    const char* step;   // minutes
    const char* file;
  } cases[] = {
      {"2024 4", "2024-04-08", "1", "202404.llm"},
      {"2012 5", "2012-05-20", "2", "201205.llm"},   // across the date line
      {"-584 5", "-0584-05-28", "3", "-58405.llm"},  // Julian calendar, negative year
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    const auto out = std::filesystem::temp_directory_path() /
                     ("saku-path-save-" + std::to_string(::getpid()));
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    const e2e::SakuRun save = e2e::runSaku(std::string("0 ") + c.step + " 0 0\n" + c.month +
                                               "\nF4\nF10\n",
                                           "'" + out.string() + "'");
    ASSERT_EQ(save.status, 0) << save.err;
    const std::string saved = slurpFile(out / c.file);
    ASSERT_FALSE(saved.empty()) << "SAVE wrote no " << c.file;
    // SAVE writes under the screens' Delta T, which the batch gives with classic.
    const BatchRun path = runBatch(std::string("path ") + c.date + " --format llm --step " +
                                   c.step + " --delta-t classic --data '" + dataDir() + "'");
    EXPECT_EQ(path.status, 0) << path.err;
    EXPECT_EQ(path.out.size(), saved.size());
    EXPECT_TRUE(path.out == saved) << "saku path differs from SAVE";
    std::filesystem::remove_all(out);
  }
}

TEST_F(BatchPath, GeoJsonAndKmlFilesReadBackByGdal) {
  if (std::system("ogrinfo --version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
  const auto dir = std::filesystem::temp_directory_path() /
                   ("saku-path-gdal-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  for (const char* format : {"geojson", "kml"}) {
    SCOPED_TRACE(format);
    const std::string file = std::string("path.") + format;
    // The curves, polygons and points without the isolines and outlines.
    const BatchRun r = runBatch(std::string("path 2024-04 --format ") + format + " -o " + file +
                                    " --isolines none --outline-step none --data '" + dataDir() + "'",
                                dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    const std::string cmd = "ogrinfo -ro -al -geom=SUMMARY '" + (dir / file).string() + "' 2>&1";
    std::string seen;
    if (FILE* p = popen(cmd.c_str(), "r")) {
      char buffer[4096];
      std::size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) seen.append(buffer, n);
      pclose(p);
    }
    EXPECT_EQ(count(seen, "Feature Count: 12"), 1u) << seen.substr(0, 1500);
    EXPECT_EQ(count(seen, "kind (String) = central_line"), 1u);
    EXPECT_EQ(count(seen, "kind (String) = greatest_eclipse"), 1u);
    EXPECT_EQ(count(seen, "kind (String) = greatest_duration"), 1u);
    // The umbral path, and the partial zone (around the North Pole, closed along the date
    // line).
    EXPECT_EQ(count(seen, "  POLYGON"), 2u);
  }
  std::filesystem::remove_all(dir);
}

// --step is the plotting step of the .llm file; GeoJSON places its vertices along the curves,
// whatever the step.
TEST_F(BatchPath, StepSetsTheInstantsOfTheLlmOnly) {
  const std::string d = " --data '" + dataDir() + "'";
  const BatchRun one = runBatch("path 2024-04-08" + d);
  const BatchRun three = runBatch("path 2024-04-08 --step 3" + d);
  ASSERT_EQ(one.status, 0) << one.err;
  ASSERT_EQ(three.status, 0) << three.err;
  EXPECT_GT(count(one.out, "Z\""), 1500u);
  EXPECT_EQ(one.out, three.out);
  EXPECT_NE(one.out.find("\"times_ut\":\"2024-04-08T18:17:"), std::string::npos);  // greatest
  const BatchRun llmOne = runBatch("path 2024-04-08 --format llm" + d);
  const BatchRun llmThree = runBatch("path 2024-04-08 --format llm --step 3" + d);
  ASSERT_EQ(llmOne.status, 0) << llmOne.err;
  ASSERT_EQ(llmThree.status, 0) << llmThree.err;
  const double a = static_cast<double>(llmOne.out.size()), b = llmThree.out.size();
  const double header = static_cast<double>(llmOne.out.find(" ;\r\n"));
  EXPECT_NEAR(b - header, (a - header) / 3.0, (a - header) * 0.03);
}

// The instants of GeoJSON and KML are ISO 8601 in the proleptic Gregorian calendar (before
// 1582 the shown date is a Julian one, days away), the far past with ISO's expanded year in
// GeoJSON and as xsd:dateTime in KML; the date as the program shows it stands beside them.
TEST_F(BatchPath, InstantsAreProlepticGregorianBesideTheShownDate) {
  const std::string d = " --data '" + dataDir() + "'";
  const struct {
    const char* date;
    const char* greatestJson;  // beginning of greatest eclipse's times_ut
    const char* greatestKml;   // beginning of its KML <when>
  } cases[] = {
      {"2024-04-08", "2024-04-08T18:17:", "2024-04-08T18:17:"},
      {"1348-07-26", "1348-08-03T22:27:", "1348-08-03T22:27:"},   // 8 days apart then
      {"-0584-05-28", "-000584-05-22T", "-0584-05-22T"},           // Thales' eclipse: 6 days
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    const BatchRun json = runBatch(std::string("path ") + c.date + d);
    const BatchRun kml = runBatch(std::string("path ") + c.date + " --format kml" + d);
    ASSERT_EQ(json.status, 0) << json.err;
    ASSERT_EQ(kml.status, 0) << kml.err;
    EXPECT_NE(json.out.find(std::string("\"kind\":\"greatest_eclipse\",\"date\":\"") + c.date +
                            "\",\"times_ut\":\"" + c.greatestJson),
              std::string::npos)
        << json.out.substr(json.out.find("greatest_eclipse"), 200);
    EXPECT_NE(kml.out.find(std::string("<TimeStamp><when>") + c.greatestKml), std::string::npos);
    EXPECT_NE(kml.out.find(std::string("<Data name=\"date\"><value>") + c.date + "</value>"),
              std::string::npos);
  }
}

// Greatest eclipse of an eclipse without a central phase has no duration and no width (null,
// not 0); the KML description gives a longitude within 180 degrees and carries 60 seconds into
// the minutes.
TEST_F(BatchPath, GreatestEclipseFieldsAreWhatTheyMean) {
  const std::string d = " --data '" + dataDir() + "'";
  const BatchRun partial = runBatch("path 2022-10-25" + d);
  ASSERT_EQ(partial.status, 0) << partial.err;
  EXPECT_NE(partial.out.find("\"duration_s\":null,\"width_km\":null"), std::string::npos);
  const BatchRun total = runBatch("path 2024-04-08" + d);
  EXPECT_NE(total.out.find("\"duration_s\":268."), std::string::npos);
  const BatchRun kml = runBatch("path 1742-06-03 --format kml" + d);  // 299.96 s
  ASSERT_EQ(kml.status, 0) << kml.err;
  EXPECT_NE(kml.out.find("Duration: 5m00.0s"), std::string::npos);
}

// Every exchange format names the Delta T its instants are under: the model and its value in
// seconds, as the path map's panel shows it (2024-04-08: classic 87.8 s, modern 69.1 s).
TEST_F(BatchPath, EveryExchangeFormatNamesItsDeltaT) {
  const std::string d = " --data '" + dataDir() + "'";
  struct Case {
    const char* option;
    const char* model;
    const char* seconds;     // as GeoJSON and KML write it, to a tenth
    const char* fullSeconds;  // the start of the table's exact value
  } cases[] = {{"", "modern", "69.1", "69.07"}, {" --delta-t classic", "classic", "87.8", "87.79"}};
  for (const Case& c : cases) {
    const BatchRun geojson = runBatch(std::string("path 2024-04-08") + c.option + d);
    ASSERT_EQ(geojson.status, 0) << geojson.err;
    EXPECT_NE(geojson.out.find(std::string("\"delta_t_model\":\"") + c.model +
                               "\",\"delta_t_s\":" + c.seconds + ","),
              std::string::npos)
        << geojson.out.substr(0, 200);
    const BatchRun kml = runBatch(std::string("path 2024-04-08 --format kml") + c.option + d);
    EXPECT_NE(kml.out.find(std::string("<Data name=\"delta_t_model\"><value>") + c.model +
                           "</value></Data><Data name=\"delta_t_s\"><value>" + c.seconds +
                           "</value>"),
              std::string::npos);
    const BatchRun table = runBatch(std::string("path 2024-04-08 --format csv") + c.option + d);
    ASSERT_EQ(table.status, 0) << table.err;
    const std::string header = table.out.substr(0, table.out.find('\n'));
    EXPECT_EQ(header.substr(header.size() - 24), ",delta_t_model,delta_t_s") << header;
    const std::string row = table.out.substr(header.size() + 1, table.out.find('\n', header.size() + 1) - header.size() - 1);
    EXPECT_NE(row.find(std::string(",") + c.model + "," + c.fullSeconds), std::string::npos) << row;
  }
}

TEST_F(BatchPath, LlmWithoutTheHeaderFileNamesItWithStatusOne) {
  const auto data = std::filesystem::temp_directory_path() /
                    ("saku-path-nohead-" + std::to_string(::getpid()));
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);
  std::filesystem::copy_file(dataDir() + "/ecad22.PRN", data / "ecad22.PRN");
  std::filesystem::copy_file(dataDir() + "/deltat.tab", data / "deltat.tab");
  const BatchRun r = runBatch("path 2024-04-08 --format llm --data '" + data.string() + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find((data / "echead.prn").string()), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace saku::batch_test
