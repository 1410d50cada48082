// Damaged data files through the real binary: a subcommand that meets one names the file and
// the line on standard error and ends with status 1, writing nothing, where the screens read
// on (a table that silently lacks rows, or rows of absurd numbers, would pass for a result).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "batch_run.h"

namespace saku::batch_test {
namespace {

namespace fs = std::filesystem;

// The lines of a text file, each with its own line end kept.
std::vector<std::string> linesWithEnds(const std::string& text) {
  std::vector<std::string> v;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    v.push_back(text.substr(start, end - start));
    start = end;
  }
  return v;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l;
  return s;
}

// Line `number` (from 1) with its numbers from `first` to `last` (0-based) replaced by value.
std::string withNumbers(const std::string& text, int number, int first, int last,
                        const std::string& value) {
  std::vector<std::string> lines = linesWithEnds(text);
  std::istringstream in(lines.at(number - 1));
  std::string out, word;
  for (int i = 0; in >> word; ++i) out += (i ? " " : "") + (i >= first && i <= last ? value : word);
  lines[number - 1] = out + "\r\n";
  return joined(lines);
}

class BatchDamagedData : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!catalogueBundled()) GTEST_SKIP() << "no element catalogue in data/";
    dir_ = fs::temp_directory_path() / ("saku-batch-damaged-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A fresh copy of the files the subcommands read, with `name` replaced by `damage` of its
  // bundled text.
  void copyData(const std::string& name, const std::function<std::string(const std::string&)>& damage) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const char* f : {"ecad20.PRN", "ecad22.PRN", "ecad24.PRN", "location.jpn", "echead.prn",
                          "deltat.tab"})
      fs::copy_file(dataDir() + "/" + f, dir_ / f);
    const std::string text = slurpFile(dataDir() + "/" + name);
    std::ofstream(dir_ / name, std::ios::binary | std::ios::trunc) << damage(text);
  }

  fs::path dir_;
};

TEST_F(BatchDamagedData, IsNamedWithItsLineAndEndsWithStatusOne) {
  // In ecad22.PRN the eclipse of 2024-04-08 is entry 162, lines 484-486.
  const std::string deltaT = slurpFile(dataDir() + "/deltat.tab");
  const std::size_t row2024 = deltaT.find("\n2024.00 ");
  ASSERT_NE(row2024, std::string::npos);
  const long line2024 = 2 + static_cast<long>(std::count(deltaT.begin(), deltaT.begin() + row2024, '\n'));
  const long lastLine = static_cast<long>(std::count(deltaT.begin(), deltaT.end(), '\n'));
  struct Case {
    const char* what;
    const char* file;
    std::function<std::string(const std::string&)> damage;
    std::string args;
    std::string says;  // a part of the message, which starts with the file's path
  } cases[] = {
      {"a penumbral radius of a million Earth radii", "ecad22.PRN",
       [](const std::string& t) { return withNumbers(t, 486, 2, 2, "1e6"); }, "path 2024-04-08",
       ": damaged element file, entry 162 (line 486) holds l1_0 = 1000000, which no eclipse "
       "has (0.4 to 0.7); the file is taken as ending before it"},
      {"the same in the file SAVE writes", "ecad22.PRN",
       [](const std::string& t) { return withNumbers(t, 486, 2, 2, "1e6"); },
       "path 2024-04 --format llm", "entry 162 (line 486) holds l1_0"},
      {"every Besselian number 1e300", "ecad22.PRN",
       [](const std::string& t) {
         return withNumbers(withNumbers(t, 485, 0, 10, "1e300"), 486, 0, 9, "1e300");
       },
       "local 2024-04-08 --site 0,0", "entry 162 (line 485) holds x0 = 1e+300"},
      {"cut inside the ninth eclipse", "ecad22.PRN",
       [](const std::string& t) {
         const std::vector<std::string> lines = linesWithEnds(t);
         std::string cut = joined(std::vector<std::string>(lines.begin(), lines.begin() + 25));
         return cut + lines[25].substr(0, lines[25].size() / 2);
       },
       "eclipses --from 1951 --to 1960", "entry 9 (line 26) cannot be read"},
      {"cut inside an eclipse, searched by magnitude at a site", "ecad22.PRN",
       [](const std::string& t) {
         const std::vector<std::string> lines = linesWithEnds(t);
         return joined(std::vector<std::string>(lines.begin(), lines.begin() + 25));
       },
       "eclipses --from 1951 --to 1960 --site 139.77,35.68", "entry 9 (line 25) cannot be read"},
      {"an absurd Delta T", "deltat.tab",
       [&](const std::string& t) {
         std::vector<std::string> lines = linesWithEnds(t);
         lines[line2024 - 1] = "2024.00 1e300\r\n";
         return joined(lines);
       },
       "eclipses --from 2024 --to 2024 --delta-t modern",
       " damaged at line " + std::to_string(line2024) + ": a Delta T the Earth's rotation never gives"},
      {"Delta T cut inside its last number", "deltat.tab",
       [](const std::string& t) { return t.substr(0, t.size() - 4); },
       "local 2024-04-08 --site 0,0 --delta-t modern",
       " damaged at line " + std::to_string(lastLine) + ": its last row has no line end"},
      {"binary bytes in location.jpn", "location.jpn",
       [](const std::string& t) {
         std::vector<std::string> lines = linesWithEnds(t);
         lines[6] = std::string("\x7f" "ELF\x02\x01\0\0\r\n", 9);
         return joined(lines);
       },
       "eclipses --from 2024 --to 2024 --site 札幌", " damaged at line 7: bytes that are no text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    copyData(c.file, c.damage);
    const BatchRun r = runBatch(c.args + " --data '" + dir_.string() + "'");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err.find("saku " + c.args.substr(0, c.args.find(' ')) + ": " +
                         (dir_ / c.file).string()),
              0u)
        << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // The undamaged copy gives its rows, the 9th entry of the file among them: the faults above
  // are the damage's, not the copy's.
  copyData("ecad22.PRN", [](const std::string& t) { return t; });
  const BatchRun good = runBatch("eclipses --from 1951 --to 1960 --format csv --data '" + dir_.string() + "'");
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_EQ(lines(good.out).size(), 1u + 22u);
  EXPECT_EQ(good.err, "");
}

}  // namespace
}  // namespace saku::batch_test
