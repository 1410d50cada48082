// saku path as a whole process: the path table against the GeoJSON central line, greatest
// duration against every vertex of it, the isolines against `saku local`, the options, and
// the outline polygons of the files read back by GDAL.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "../batch/batch_run.h"
#include "../support/command_output.h"

namespace saku::batch_test {
namespace {

// Runs the saku program as a separate process and checks what it prints or writes, so the tests
// meet the same options, exit status and text that a user does. Small text scanners pull numbers
// and instants out of single GeoJSON feature lines, and a CSV reader turns tables into rows keyed
// by column name. The tests then set one output against another: table rows against line vertices,
// isoline vertices against local circumstances, outlines against GDAL's validity check. Numbers
// and instants from one feature are paired purely by position, so the scanners must not drop or
// reorder entries.
std::string data() { return " --data '" + dataDir() + "'"; }


// The numbers of a property's (nested) array, or of the coordinates, in order.
std::vector<double> numbersOf(const std::string& feature, const std::string& key) {
  std::vector<double> v;
  std::size_t at = feature.find("\"" + key + "\":");
  if (at == std::string::npos) return v;
  // Steps over the key, its two quotes and the colon, so that the scan starts on the value itself.
  // An absent key has already returned an empty vector, on which a caller's at(0) throws.
  at += key.size() + 3;
  int depth = 0;
  std::size_t end = at;
  // An array ends at the bracket that closes the outermost one, so nested parts come out flattened
  // into one run. A plain number never raises the depth and ends at the next comma or closing
  // brace.
  for (; end < feature.size(); ++end) {
    if (feature[end] == '[') ++depth;
    if (feature[end] == ']' && --depth == 0) break;
    if (depth == 0 && (feature[end] == ',' || feature[end] == '}')) break;
  }
  const std::string text = feature.substr(at, end - at + 1);
  // null is matched as well and becomes NaN, which keeps one entry for each vertex; skipping it
  // would shift the later values against their instants.
  static const std::regex number(R"(-?[0-9]+(\.[0-9]+)?(e[-+]?[0-9]+)?|null)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it)
    v.push_back(it->str() == "null" ? std::nan("") : std::atof(it->str().c_str()));
  return v;
}

// Collects the quoted instants of times_ut in file order, without their quotes. The feature must
// have that property: if it is missing, substr is given npos and throws.
std::vector<std::string> timesOf(const std::string& feature) {
  std::vector<std::string> v;
  const std::size_t at = feature.find("\"times_ut\":");
  // The array ends where a closing bracket is followed by a comma and the next key's quote. The
  // break between nested parts has a bracket after its comma, so it does not end the search early.
  const std::size_t end = feature.find("],\"", at);
  const std::string text = feature.substr(at, end == std::string::npos ? std::string::npos : end - at);
  static const std::regex instant("\"(-?[0-9]{4}-[0-9:T.-]+Z)\"");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), instant); it != std::sregex_iterator(); ++it)
    v.push_back((*it)[1]);
  return v;
}

// Haversine distance on a sphere of radius r. The longitude difference enters only through a
// squared sine, so a full turn does not matter: 179.99 against -179.99 counts as 0.02 degrees,
// which a line over the antimeridian needs.
double km(double lon1, double lat1, double lon2, double lat2) {
  const double k = M_PI / 180, r = 6371.0088;
  const double h = std::pow(std::sin((lat2 - lat1) * k / 2), 2) +
                   std::cos(lat1 * k) * std::cos(lat2 * k) * std::pow(std::sin((lon2 - lon1) * k / 2), 2);
  return 2 * r * std::asin(std::sqrt(h));
}

// Rows hold the fields as text under their header names, so the tests do not depend on column
// positions.
struct Table {
  std::vector<std::string> header;
  std::vector<std::map<std::string, std::string>> rows;
};
Table csv(const std::string& text) {
  Table t;
  const auto ls = lines(text);
  if (ls.empty()) return t;
  t.header = csvFields(ls[0]);
  for (std::size_t i = 1; i < ls.size(); ++i) {
    const auto f = csvFields(ls[i]);
    std::map<std::string, std::string> row;
    // A row shorter than the header simply lacks the last keys, and a test that reads one of them
    // with at() gets an exception instead of an empty value.
    for (std::size_t c = 0; c < t.header.size() && c < f.size(); ++c) row[t.header[c]] = f[c];
    t.rows.push_back(row);
  }
  return t;
}

// Each date must give exactly one central line, as the tests that loop over this list assert it.
const char* const kDates[] = {"2024-04-08", "2026-08-12", "2021-06-10", "2023-04-20", "2012-05-20"};

TEST(PathTable, CentralPointsAreTheGeoJsonCentralLineAtTheSameInstants) {
  if (!catalogueBundled()) GTEST_SKIP() << "no element catalogue in data/";
  double worst = 0;
  std::string worstAt;
  for (const char* date : kDates) {
    const BatchRun g = runBatch(std::string("path ") + date + " --isolines none --outline-step none" + data());
    const BatchRun t = runBatch(std::string("path ") + date + " --format csv" + data());
    ASSERT_EQ(g.status, 0) << g.err;
    ASSERT_EQ(t.status, 0) << t.err;
    const auto central = featureLines(g.out, "central_line");
    ASSERT_EQ(central.size(), 1u) << date;
    const auto times = timesOf(central[0]);
    const auto xy = numbersOf(central[0], "coordinates");
    // One longitude and latitude pair for each instant; the indexing below rests on this.
    ASSERT_EQ(xy.size(), 2 * times.size()) << date;
    // Instants are matched as text, so the table and the GeoJSON must write the same moment with
    // the same characters; a row that is merely close to a vertex fails.
    std::map<std::string, std::size_t> vertexAt;
    for (std::size_t i = 0; i < times.size(); ++i) vertexAt[times[i]] = i;
    const Table table = csv(t.out);
    ASSERT_GE(table.rows.size(), 10u) << date;
    for (const auto& row : table.rows) {
      const auto v = vertexAt.find(row.at("ut"));
      ASSERT_NE(v, vertexAt.end()) << date << " row " << row.at("ut") << " is no vertex";
      // Coordinates are stored longitude first: vertex 3 has its longitude at xy[6] and its
      // latitude at xy[7].
      const double d = km(std::atof(row.at("central_lon").c_str()), std::atof(row.at("central_lat").c_str()),
                          xy[2 * v->second], xy[2 * v->second + 1]);
      if (d > worst) worst = d, worstAt = std::string(date) + " " + row.at("ut");
      EXPECT_LT(d, 0.02) << date << " " << row.at("ut");
    }
    // The first and last rows are the ends of the line.
    EXPECT_EQ(table.rows.front().at("ut"), times.front()) << date;
    EXPECT_EQ(table.rows.back().at("ut"), times.back()) << date;
  }
  std::printf("  path table against the GeoJSON central line: worst %.6f km (tolerance 0.02) at %s\n",
              worst, worstAt.c_str());
}

TEST(GreatestDuration, NoVertexOfTheCentralLineLastsLonger) {
  if (!catalogueBundled()) GTEST_SKIP() << "no element catalogue in data/";
  // Starts above any real margin so the first vertex replaces it. It would go negative if some
  // vertex lasted longer than the greatest duration.
  double least = 1e9;
  std::string at;
  for (const char* date : kDates) {
    const BatchRun g = runBatch(std::string("path ") + date + " --isolines none --outline-step none" + data());
    ASSERT_EQ(g.status, 0) << g.err;
    const auto central = featureLines(g.out, "central_line");
    const auto point = featureLines(g.out, "greatest_duration");
    ASSERT_EQ(central.size(), 1u);
    ASSERT_EQ(point.size(), 1u);
    const auto durations = numbersOf(central[0], "duration_s");
    const auto times = timesOf(central[0]);
    ASSERT_EQ(durations.size(), times.size()) << date;
    for (const char* key : {"width_km", "sun_altitude", "sun_azimuth"})
      EXPECT_EQ(numbersOf(central[0], key).size(), times.size()) << date << " " << key;
    const double longest = numbersOf(point[0], "duration_s").at(0);
    for (std::size_t i = 0; i < durations.size(); ++i) {
      // A null duration arrives here as NaN, for which the comparison is false, so it fails the
      // test too.
      EXPECT_GE(longest, durations[i]) << date << " vertex " << times[i];
      if (longest - durations[i] < least) least = longest - durations[i], at = std::string(date) + " " + times[i];
    }
  }
  std::printf("  greatest duration less the longest vertex of the central line: least %.2f s "
              "(tolerance 0, both to 0.01 s) at %s\n", least, at.c_str());
}

TEST(MagnitudeIsolines, SakuLocalGivesTheValueAtTheirVertices) {
  if (!catalogueBundled()) GTEST_SKIP() << "no element catalogue in data/";
  const BatchRun g = runBatch("path 2024-04-08 --outline-step none" + data());
  ASSERT_EQ(g.status, 0) << g.err;
  const auto isolines = featureLines(g.out, "magnitude_isoline");
  ASSERT_EQ(isolines.size(), 4u);
  double worst = 0;
  std::string worstAt;
  int checked = 0;
  for (const std::string& f : isolines) {
    const double value = numbersOf(f, "magnitude").at(0);
    const auto xy = numbersOf(f, "coordinates");
    ASSERT_GE(xy.size(), 20u);
    // Five vertices spread along each.
    for (int k = 0; k < 5; ++k) {
      // Picks vertices at even fractions from first to last, then doubles to reach the longitude.
      // With 41 vertices these are 0, 10, 20, 30 and 40; with the 10 that the check above
      // guarantees they are 0, 2, 4, 6 and 9, still five different ones.
      const std::size_t i = 2 * ((xy.size() / 2 - 1) * k / 4);
      char site[64];
      std::snprintf(site, sizeof site, "%.6f,%.6f", xy[i], xy[i + 1]);
      const BatchRun l = runBatch(std::string("local 2024-04-08 --format csv --site ") + site + data());
      ASSERT_EQ(l.status, 0) << l.err;
      const Table t = csv(l.out);
      // Without this flag, a site whose table has no maximum row would pass with nothing compared.
      bool found = false;
      for (const auto& row : t.rows) {
        if (row.at("event") != "maximum") continue;
        found = true;
        const double m = std::atof(row.at("magnitude").c_str());
        // The sizes are compared but the signed difference is kept; the sign is dropped only when
        // printing.
        if (std::fabs(m - value) > std::fabs(worst)) worst = m - value, worstAt = site;
        EXPECT_NEAR(m, value, 0.002) << site;
        ++checked;
      }
      EXPECT_TRUE(found) << site << "\n" << l.out;
    }
  }
  std::printf("  saku local's magnitude at %d isoline vertices less the isoline's: worst %.6f "
              "(tolerance 0.002) at %s\n", checked, std::fabs(worst), worstAt.c_str());
}

TEST(PathOptions, IsolinesAndOutlinesAsAsked) {
  if (!catalogueBundled()) GTEST_SKIP() << "no element catalogue in data/";
  const BatchRun none = runBatch("path 2024-04-08 --isolines none --outline-step none" + data());
  ASSERT_EQ(none.status, 0) << none.err;
  EXPECT_TRUE(featureLines(none.out, "magnitude_isoline").empty());
  EXPECT_TRUE(featureLines(none.out, "umbral_outline").empty());
  EXPECT_TRUE(featureLines(none.out, "penumbral_outline").empty());
  const BatchRun two = runBatch("path 2024-04-08 --isolines 0.5,0.7 --outline-step 30" + data());
  ASSERT_EQ(two.status, 0) << two.err;
  const auto iso = featureLines(two.out, "magnitude_isoline");
  ASSERT_EQ(iso.size(), 2u);
  // The isolines must come in the order in which the levels were given.
  EXPECT_NE(iso[0].find("\"magnitude\":0.5"), std::string::npos);
  EXPECT_NE(iso[1].find("\"magnitude\":0.7"), std::string::npos);
  const auto penumbral = featureLines(two.out, "penumbral_outline");
  ASSERT_GE(penumbral.size(), 8u);
  for (const std::string& f : penumbral) {
    const auto t = timesOf(f);
    ASSERT_EQ(t.size(), 1u);
    // In 2024-04-08T17:30:00.0Z the seven characters from position 14 are 30:00.0, the minutes and
    // seconds. With a step of 30 they can only be the hour or the half hour.
    EXPECT_TRUE(t[0].substr(14, 7) == "00:00.0" || t[0].substr(14, 7) == "30:00.0") << t[0];
  }
  // Each default outline at a whole ten minutes; the umbra's only while it is on the Earth.
  const BatchRun all = runBatch("path 2024-04-08 --isolines none" + data());
  ASSERT_EQ(all.status, 0) << all.err;
  const auto umbral = featureLines(all.out, "umbral_outline");
  // Outlines ten minutes apart: 18 of them span 170 minutes and 21 span 200, which brackets the
  // time the umbra is on the Earth.
  EXPECT_GE(umbral.size(), 18u);
  EXPECT_LE(umbral.size(), 21u);
  EXPECT_GE(featureLines(all.out, "penumbral_outline").size(), 29u);
  const BatchRun obscured = runBatch("path 2024-04-08 --obscuration --isolines 0.5 --outline-step none" + data());
  ASSERT_EQ(obscured.status, 0) << obscured.err;
  ASSERT_EQ(featureLines(obscured.out, "magnitude_isoline").size(), 1u);
  // With obscuration asked for, the feature kind stays magnitude_isoline and only the property
  // that holds the level changes its name.
  EXPECT_NE(featureLines(obscured.out, "magnitude_isoline")[0].find("\"obscuration\":0.5"), std::string::npos);
  for (const char* bad : {"--isolines 1.2", "--isolines 0", "--isolines 0.2,,0.4", "--isolines x",
                          "--outline-step 0.5", "--outline-step 2000", "--outline-step x"}) {
    // A refused option must end with status 2 and leave standard output empty, so no partial file
    // reaches a pipe.
    const BatchRun r = runBatch(std::string("path 2024-04-08 ") + bad + data());
    EXPECT_EQ(r.status, 2) << bad << ": " << r.err;
    EXPECT_EQ(r.out, "") << bad;
  }
  // The KML names each isoline by its value and times each outline.
  const BatchRun kml = runBatch("path 2024-04-08 --format kml --isolines 0.4" + data());
  ASSERT_EQ(kml.status, 0) << kml.err;
  EXPECT_NE(kml.out.find("<name>Magnitude 0.4</name>"), std::string::npos);
  EXPECT_NE(kml.out.find("<name>Outline of the penumbra</name><TimeStamp><when>2024-04-08T17:00:00.0Z"),
            std::string::npos);
  EXPECT_NE(kml.out.find("<name>Greatest duration</name>"), std::string::npos);
}

TEST(PathTable, ColumnsAndRowsOfCsvAndJson) {
  if (!catalogueBundled()) GTEST_SKIP() << "no element catalogue in data/";
  const BatchRun c = runBatch("path 2024-04-08 --format csv --step 10" + data());
  ASSERT_EQ(c.status, 0) << c.err;
  const Table t = csv(c.out);
  EXPECT_EQ(t.header, (std::vector<std::string>{"ut", "ut_hours", "north_lat", "north_lon",
                                                 "central_lat", "central_lon", "south_lat",
                                                 "south_lon", "sun_altitude", "sun_azimuth",
                                                 "width_km", "duration_s", "delta_t_model",
                                                 "delta_t_s"}));
  // The two ends and every whole ten minutes between.
  ASSERT_GE(t.rows.size(), 3u);
  const double first = std::atof(t.rows.front().at("ut_hours").c_str());
  const double last = std::atof(t.rows.back().at("ut_hours").c_str());
  // Counts the whole ten minutes strictly between the ends, in units of a sixth of an hour. For
  // ends at 16.65 and 19.92 hours, 99.9 and 119.52 give 120 - 99 - 1 = 20 rows, numbers 100 to
  // 119. The 1e-9 keeps an end that itself falls on a whole ten minutes from being counted twice
  // through rounding.
  const double inside = std::ceil(last * 6 - 1e-9) - std::floor(first * 6 + 1e-9) - 1;
  EXPECT_EQ(static_cast<double>(t.rows.size()), inside + 2);
  for (std::size_t i = 1; i + 1 < t.rows.size(); ++i) {
    const std::string ut = t.rows[i].at("ut");
    // Position 15 is the last digit of the minutes, so any multiple of ten passes, with zero
    // seconds.
    EXPECT_EQ(ut.substr(15), "0:00.0Z") << ut;
    const double h = std::atof(t.rows[i].at("ut_hours").c_str());
    // The expected value reduces to (floor(first * 6) + i) / 6: with a start at 16.65 hours, row 1
    // belongs at 100 / 6 = 16.6667. This catches a skipped or repeated row that the count alone
    // could miss.
    EXPECT_NEAR(h, first + (std::floor(first * 6 + 1e-9) + i - first * 6) / 6, 1e-9) << ut;
  }
  const BatchRun j = runBatch("path 2024-04-08 --format json --step 10" + data());
  ASSERT_EQ(j.status, 0) << j.err;
  EXPECT_EQ(lines(j.out).size(), t.rows.size() + 2);  // the array's brackets
  EXPECT_NE(j.out.find("\"ut\": \"" + t.rows[1].at("ut") + "\""), std::string::npos);
  // A partial eclipse has no central line: the header alone.
  const BatchRun p = runBatch("path 2022-10-25 --format csv" + data());
  // Having no central line is a valid answer, not an error, so the status stays 0.
  ASSERT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(lines(p.out).size(), 1u);
}

TEST(ShadowOutlines, ValidInTheFilesAsGdalReadsThem) {
  if (!haveOgrinfo()) GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
  if (!catalogueBundled()) GTEST_SKIP() << "no element catalogue in data/";
  // The process id in the name keeps test processes running at the same time out of each other's
  // files.
  const auto dir = std::filesystem::temp_directory_path() / ("saku-outline-gdal-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (const char* date : kDates) {
    const BatchRun r = runBatch(std::string("path ") + date + " -o path.geojson --isolines none" + data(), dir);
    ASSERT_EQ(r.status, 0) << r.err;
    // ogrinfo's error output is joined to its results, so that a failed query shows up in the
    // message of the check on the count below.
    const std::string cmd =
        "ogrinfo -q -dialect SQLite -sql \"SELECT kind, times_ut, ST_IsValid(geometry) AS valid FROM "
        "eclipse_path WHERE kind IN ('umbral_outline', 'penumbral_outline')\" '" +
        (dir / "path.geojson").string() + "' 2>&1";
    std::string seen;
    if (FILE* p = popen(cmd.c_str(), "r")) {
      char buffer[4096];
      std::size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) seen.append(buffer, n);
      pclose(p);
    }
    int valid = 0, invalid = 0;
    for (const std::string& l : lines(seen)) {
      if (l.find("valid (Integer) = 1") != std::string::npos) ++valid;
      if (l.find("valid (Integer) = 0") != std::string::npos) ++invalid;
    }
    std::printf("  %s: %d outline polygons valid, %d invalid (tolerance 0)\n", date, valid, invalid);
    // This lower bound gives the next check its meaning: if ogrinfo does not start or the query
    // fails, no line matches and the invalid count is 0 as well.
    EXPECT_GT(valid, 20) << date << "\n" << seen.substr(0, 2000);
    EXPECT_EQ(invalid, 0) << date;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace saku::batch_test
