// --sites: many sites in one run give the rows each site gives alone; the list may come on
// standard input; a list with bad rows is refused with each named by its line, and nothing is
// written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "batch_run.h"

namespace saku::batch_test {
namespace {

using Row = std::map<std::string, std::string>;

std::vector<Row> readCsv(const std::string& text) {
  std::vector<Row> rows;
  const auto ls = lines(text);
  if (ls.empty()) return rows;
  // Fields with a comma come quoted here: read them whole.
  auto fields = [](const std::string& line) {
    std::vector<std::string> v(1);
    bool quoted = false;
    for (char c : line) {
      if (c == '"') quoted = !quoted;
      else if (c == ',' && !quoted) v.emplace_back();
      else v.back() += c;
    }
    return v;
  };
  const auto header = fields(ls[0]);
  for (std::size_t i = 1; i < ls.size(); ++i) {
    const auto f = fields(ls[i]);
    EXPECT_EQ(f.size(), header.size()) << ls[i];
    Row row;
    for (std::size_t c = 0; c < header.size() && c < f.size(); ++c) row[header[c]] = f[c];
    rows.push_back(row);
  }
  return rows;
}

class BatchSites : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!catalogueBundled()) GTEST_SKIP() << "no element catalogue in data/";
    dir = std::filesystem::temp_directory_path() / ("saku-sites-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  }
  std::string data() const { return " --data '" + dataDir() + "'"; }
  // The binary with `args`, its standard input the file `input`.
  BatchRun withInput(const std::string& args, const std::string& input) {
    const std::string out = (dir / "run.out").string(), err = (dir / "run.err").string();
    const std::string cmd = "timeout 120 '" SAKU_BINARY "' " + args + " < '" + input + "' > '" +
                            out + "' 2> '" + err + "'";
    const int raw = std::system(cmd.c_str());
    BatchRun r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = slurpFile(out);
    r.err = slurpFile(err);
    return r;
  }
  std::filesystem::path dir;
};

struct Site {
  const char* name;
  const char* lat;
  const char* lon;
  const char* elevation;
  const char* tz;
};
const Site kSites[] = {
    {"Burgos", "42.34", "-3.70", "860", "Europe/Madrid"},
    {"Palma, Mallorca", "39.57N", "2.65E", "", ""},
    {"Tokyo", "35.68", "139.77", "40", "Asia/Tokyo"},  // sees nothing of 2026-08-12
    {"Reykjavik", "64.15", "-21.94", "", "Atlantic/Reykjavik"},
};

std::string siteList() {
  std::string text = "# sites for the test\nname,lat,lon,elevation,tz\n";
  for (const Site& s : kSites)
    text += std::string(std::string(s.name).find(',') != std::string::npos ? "\"" : "") + s.name +
            (std::string(s.name).find(',') != std::string::npos ? "\"" : "") + "," + s.lat + "," +
            s.lon + "," + s.elevation + "," + s.tz + "\r\n";  // CR LF lines are read as well
  return text;
}

std::string alone(const Site& s) {
  std::string args = std::string(" --lat ") + s.lat + " --lon " + s.lon;
  if (*s.elevation) args += std::string(" --elevation ") + s.elevation;
  if (*s.tz) args += std::string(" --tz ") + s.tz;
  return args;
}

// The rows of each site in the list are the rows of that site alone, column by column.
TEST_F(BatchSites, LocalRowsOfEachSiteAreItsRowsAlone) {
  const std::string list = write("sites.csv", siteList());
  const BatchRun many = runBatch("local 2026-08-12 --sites '" + list + "' --format csv" + data());
  ASSERT_EQ(many.status, 0) << many.err;
  const auto rows = readCsv(many.out);
  std::size_t at = 0;
  for (const Site& s : kSites) {
    SCOPED_TRACE(s.name);
    const BatchRun one = runBatch("local 2026-08-12" + alone(s) + " --format csv" + data());
    ASSERT_EQ(one.status, 0) << one.err;
    const auto own = readCsv(one.out);
    ASSERT_FALSE(own.empty());
    for (const Row& r : own) {
      ASSERT_LT(at, rows.size());
      const Row& m = rows[at++];
      EXPECT_EQ(m.at("site"), s.name);
      for (const auto& [column, value] : r) EXPECT_EQ(m.at(column), value) << column;
      if (!*s.tz) {
        EXPECT_EQ(m.at("civil_time"), "");
      }
    }
  }
  EXPECT_EQ(at, rows.size());
  // Standard input gives the same bytes.
  EXPECT_EQ(withInput("local 2026-08-12 --sites - --format csv" + data(), list).out, many.out);
}


// eclipses --sites: per site the rows of eclipses --site for it, the site's columns first.
TEST_F(BatchSites, EclipsesRowsOfEachSiteAreItsRowsAlone) {
  const std::string list = write("two.csv", "name,lon,lat\nBurgos,3.70W,42.34N\nDallas,-96.80,32.78\n");
  const std::string span = " --from 2020 --to 2030 --min-magnitude 0.3 --format csv";
  const BatchRun many = runBatch("eclipses --sites '" + list + "'" + span + data());
  ASSERT_EQ(many.status, 0) << many.err;
  const auto rows = readCsv(many.out);
  std::size_t at = 0;
  for (const char* site : {"Burgos", "Dallas"}) {
    const std::string where = std::string(site) == "Burgos" ? "-3.70,42.34" : "-96.80,32.78";
    const auto own = readCsv(runBatch("eclipses --site " + where + span + data()).out);
    ASSERT_GE(own.size(), 3u) << site;
    for (const Row& r : own) {
      ASSERT_LT(at, rows.size());
      const Row& m = rows[at++];
      EXPECT_EQ(m.at("site"), site);
      for (const auto& [column, value] : r) EXPECT_EQ(m.at(column), value) << site << " " << column;
    }
  }
  EXPECT_EQ(at, rows.size());
}

// A list with bad rows: every bad row named by its line, status 2, nothing written; an earlier
// output file stays as it was.
TEST_F(BatchSites, BadRowsAreNamedByLineAndNothingIsWritten) {
  const std::string list = write("bad.csv",
                                 "name,lat,lon,tz\n"
                                 "good,42.34,-3.70,Europe/Madrid\n"
                                 "far north,95,0,\n"            // line 3
                                 "no number,4x,0,\n"            // line 4
                                 "\n"
                                 "zone,10,10,Europe/Nowhere\n"  // line 6
                                 "wide,1,2,UTC,extra\n"         // line 7
                                 "letters,42.34E,3.70W,\n");    // line 8
  const std::string output = (dir / "kept.csv").string();
  write("kept.csv", "earlier\n");
  for (const char* command : {"local 2026-08-12", "eclipses --from 2026 --to 2026"}) {
    SCOPED_TRACE(command);
    const BatchRun r = runBatch(std::string(command) + " --sites '" + list + "' --format csv -o '" +
                                output + "'" + data());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    for (const char* says : {"line 3: latitude", "line 4: lat \"4x\" is not a number",
                             "line 6: unknown time zone \"Europe/Nowhere\"",
                             "line 7: more fields than the header names", "line 8: lat takes N or S"})
      EXPECT_NE(r.err.find(says), std::string::npos) << says << "\n" << r.err;
    EXPECT_EQ(r.err.find("line 2"), std::string::npos) << r.err;
    EXPECT_EQ(slurpFile(output), "earlier\n");
    const BatchRun piped = withInput(std::string(command) + " --sites - --format csv" + data(), list);
    EXPECT_EQ(piped.status, 2);
    EXPECT_EQ(piped.out, "");
    EXPECT_NE(piped.err.find("--sites standard input refused"), std::string::npos) << piped.err;
  }
  for (const auto& [text, says] : std::vector<std::pair<std::string, std::string>>{
           {"lat,lon\n1,2\n", "the header lacks the column name"},
           {"name,lat,lon,height\n", "unknown column \"height\""},
           {"# nothing\n", "no header line"},
           {"name,lat,lon\n", "no site"}}) {
    const BatchRun r = runBatch("local 2026-08-12 --sites '" + write("h.csv", text) + "'" + data());
    EXPECT_EQ(r.status, 2) << text;
    EXPECT_NE(r.err.find(says), std::string::npos) << text << ": " << r.err;
  }
  const BatchRun both = runBatch("local 2026-08-12 --site 0,0 --sites '" + list + "'" + data());
  EXPECT_EQ(both.status, 2);
  EXPECT_NE(both.err.find("not both"), std::string::npos) << both.err;
}

// The JSON of many sites: the eclipse and Delta T once, then per site its object, its
// circumstances and rows.
TEST_F(BatchSites, JsonOfManySites) {
  const std::string list = write("sites.csv", siteList());
  const BatchRun r = runBatch("local 2026-08-12 --sites '" + list + "' --format json" + data());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("{\"eclipse\": {\"date\": \"2026-08-12\", \"type\": \"total\", \"saros\": 126", 0), 0u)
      << r.out.substr(0, 200);
  EXPECT_NE(r.out.find("\"site\": {\"name\": \"Palma, Mallorca\", \"lat\": 39.57, \"lon\": 2.65, "
                       "\"elevation_m\": 0, \"tz\": null}"), std::string::npos);
  EXPECT_NE(r.out.find("\"site\": {\"name\": \"Tokyo\""), std::string::npos);
  std::size_t sites = 0;
  for (std::size_t p = 0; (p = r.out.find("\"circumstances\": ", p)) != std::string::npos; ++p) ++sites;
  EXPECT_EQ(sites, std::size(kSites));
  EXPECT_EQ(r.out.substr(r.out.size() - 5), "\n ]}\n");
}

}  // namespace
}  // namespace saku::batch_test
