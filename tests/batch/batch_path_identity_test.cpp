// The outputs of `saku path` for dates spread over the catalogue (every type: total, annular,
// hybrid, partial, non-central; paths near the poles and across the antimeridian), in every
// format and with the isolines' and outlines' options, are the bytes the program wrote before
// its path was made faster: each output is compared, 64 KiB at a time, with the digests in
// data/path_digests.txt, made by the binary of that earlier program.
//
// To remake the digests (only when a change of the output is meant), run the test program with
// SAKU_WRITE_PATH_DIGESTS set:
//     SAKU_WRITE_PATH_DIGESTS=1 build-test/test_batch --gtest_filter='PathIdentity.*'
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

const std::string kDigestFile = std::string(SAKU_SOURCE_DIR) + "/tests/batch/data/path_digests.txt";
constexpr std::size_t kChunkBytes = 64 * 1024;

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

struct Case {
  std::string name;
  std::string args;
};

std::vector<Case> cases() {
  const char* const dates[] = {
      "-1999-06-11",  // total, far in the past (Delta T of half a day)
      "-1953-06-13",  // partial, high latitude
      "-1534-01-04",  // partial
      "-1480-12-27",  // annular, gamma 0.98
      "-1424-07-13",  // total
      "-0783-02-09",  // hybrid
      "-0085-02-03",  // annular across the antimeridian
      "0527-03-18",   // hybrid near the antimeridian
      "0843-08-29",   // total, gamma -0.96
      "1372-04-04",   // hybrid
      "1742-06-03",
      "2021-06-10",   // annular round the north pole
      "2021-12-04",   // total over Antarctica
      "2022-10-25",   // partial
      "2023-04-20",   // hybrid
      "2024-04-08",   // total
      "2026-08-12",   // total, Arctic and Spain
      "2417-02-17",   // annular across the antimeridian
      "2999-05-06",   // total, Arctic, across the antimeridian
      "2999-10-30",   // annular, not central
  };
  const std::pair<const char*, const char*> outputs[] = {
      {"geojson", ""},
      {"kml", "--format kml"},
      {"llm", "--format llm"},
      {"csv", "--format csv"},
      {"geojson-obscuration", "--obscuration --isolines 0.1,0.5,0.9 --outline-step 30"},
      {"kml-curves", "--format kml --isolines none --outline-step none"},
  };
  std::vector<Case> v;
  for (const char* date : dates)
    for (const auto& [name, options] : outputs)
      v.push_back({std::string(date) + "/" + name, std::string("path ") + date + " " + options});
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

TEST(PathIdentity, OutputsAreTheBytesOfTheEarlierProgram) {
  if (!catalogueBundled()) GTEST_SKIP() << "no element catalogue in data/";
  const bool write = std::getenv("SAKU_WRITE_PATH_DIGESTS") != nullptr;
  const auto known = readDigests();
  std::ostringstream made;
  made << "# Digests of saku path outputs (tests/batch/batch_path_identity_test.cpp):\n"
       << "# case, bytes, then FNV-1a 64 of each " << kChunkBytes << " bytes.\n";
  int compared = 0;
  for (const Case& c : cases()) {
    const BatchRun r = runBatch(c.args + " --data '" + dataDir() + "'");
    ASSERT_EQ(r.status, 0) << c.args << "\n" << r.err;
    std::vector<std::string> mine{std::to_string(r.out.size())};
    for (std::size_t at = 0; at < r.out.size(); at += kChunkBytes)
      mine.push_back(digest(r.out.substr(at, kChunkBytes)));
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
    // Name the first chunk that differs and show the start of it as written now.
    std::size_t k = 0;
    while (k + 1 < mine.size() && k + 1 < ref.size() && mine[k + 1] == ref[k + 1]) ++k;
    ADD_FAILURE() << c.name << " (saku " << c.args << "): " << r.out.size() << " bytes, were "
                  << ref[0] << "; bytes from " << k * kChunkBytes << " differ; now:\n"
                  << r.out.substr(std::min(r.out.size(), k * kChunkBytes), 2000);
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
