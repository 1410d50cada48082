// The rows of `saku eclipses` over spans of 1, 10, 100, 1000 and 7000 years, with and without a
// site, in every format, are the bytes the program wrote before its scan was made faster: each
// output is compared, 200 lines at a time, with the digests in data/scan_digests.txt, which were
// made by the binary of that earlier program.
//
// To remake the digests (only when a change of the output is meant), run the test program with
// SAKU_WRITE_SCAN_DIGESTS set:
//     SAKU_WRITE_SCAN_DIGESTS=1 build-test/test_batch --gtest_filter='ScanIdentity.*'
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "batch_run.h"

namespace saku::batch_test {
namespace {

const std::string kDigestFile = std::string(SAKU_SOURCE_DIR) + "/tests/batch/data/scan_digests.txt";
constexpr std::size_t kLinesPerChunk = 200;

// 64-bit FNV-1a of a text, as 16 hexadecimal digits.
std::string digest(const std::string& text) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

// The output cut after every kLinesPerChunk line ends (the last chunk may be shorter).
std::vector<std::string> chunks(const std::string& text) {
  std::vector<std::string> v;
  std::size_t start = 0, count = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' && ++count == kLinesPerChunk) {
      v.push_back(text.substr(start, i + 1 - start));
      start = i + 1;
      count = 0;
    }
  if (start < text.size()) v.push_back(text.substr(start));
  return v;
}

struct Case {
  std::string name;
  std::string args;
};

std::vector<Case> cases() {
  const std::pair<const char*, const char*> spans[] = {
      {"1y", "--from 2024 --to 2024"},          {"10y", "--from 2020 --to 2029"},
      {"100y", "--from 1951 --to 2050"},        {"1000y", "--from -999 --to 0"},
      {"7000y", ""},  // the whole catalogue, -3000 to 4000
  };
  const std::pair<const char*, const char*> selections[] = {
      {"all", "--delta-t classic"},
      {"all-modern", "--delta-t modern"},
      {"tokyo", "--site 139.77,35.68 --min-magnitude 0.5 --delta-t classic"},
      {"tokyo-visible-modern", "--site 139.77,35.68 --min-magnitude 0.5 --visible --delta-t modern"},
      {"sydney-visible", "--site 151.21,-33.87 --visible --delta-t classic"},
  };
  std::vector<Case> v;
  for (const auto& [spanName, span] : spans)
    for (const auto& [selName, sel] : selections)
      for (const char* format : {"table", "csv", "json"})
        v.push_back({std::string(spanName) + "/" + selName + "/" + format,
                     std::string("eclipses ") + span + " " + sel + " --format " + format});
  return v;
}

// name -> line of the digest file: "<name> <bytes> <chunk digest> ...".
std::map<std::string, std::vector<std::string>> readDigests() {
  std::map<std::string, std::vector<std::string>> known;
  std::ifstream in(kDigestFile);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string name;
    words >> name;
    std::vector<std::string> rest;
    for (std::string w; words >> w;) rest.push_back(w);
    known[name] = rest;
  }
  return known;
}

TEST(ScanIdentity, RowsAreTheBytesOfTheEarlierProgram) {
  if (!catalogueBundled()) GTEST_SKIP() << "no element catalogue in data/";
  const bool write = std::getenv("SAKU_WRITE_SCAN_DIGESTS") != nullptr;
  const auto known = readDigests();
  std::ostringstream made;
  made << "# Digests of saku eclipses outputs (tests/batch/batch_scan_identity_test.cpp):\n"
       << "# case, bytes, then FNV-1a 64 of each " << kLinesPerChunk << " lines.\n";
  int compared = 0;
  for (const Case& c : cases()) {
    const BatchRun r = runBatch(c.args + " --data '" + dataDir() + "'");
    ASSERT_EQ(r.status, 0) << c.args << "\n" << r.err;
    const std::vector<std::string> parts = chunks(r.out);
    std::vector<std::string> mine{std::to_string(r.out.size())};
    for (const std::string& p : parts) mine.push_back(digest(p));
    if (write) {
      made << c.name;
      for (const std::string& w : mine) made << ' ' << w;
      made << '\n';
      continue;
    }
    const auto it = known.find(c.name);
    ASSERT_NE(it, known.end()) << "no digest for " << c.name << " in " << kDigestFile;
    const std::vector<std::string>& ref = it->second;
    ++compared;
    if (mine == ref) continue;
    // Name the first chunk that differs and show its lines as written now.
    std::size_t k = 0;
    while (k + 1 < mine.size() && k + 1 < ref.size() && mine[k + 1] == ref[k + 1]) ++k;
    ADD_FAILURE() << c.name << " (saku " << c.args << "): " << r.out.size() << " bytes, were "
                  << ref[0] << "; lines " << k * kLinesPerChunk + 1 << " to "
                  << (k + 1) * kLinesPerChunk << " differ; now:\n"
                  << (k < parts.size() ? parts[k] : std::string("(none)"));
  }
  if (write) {
    std::ofstream out(kDigestFile, std::ios::binary);
    out << made.str();
    ASSERT_TRUE(out.good()) << "cannot write " << kDigestFile;
    std::printf("wrote %s\n", kDigestFile.c_str());
    return;
  }
  std::printf("%d outputs compared with %s\n", compared, kDigestFile.c_str());
}

}  // namespace
}  // namespace saku::batch_test
