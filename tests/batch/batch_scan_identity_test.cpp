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

#include "output_digests.h"

namespace saku::batch_test {
namespace {

const std::string kDigestFile = std::string(SAKU_SOURCE_DIR) + "/tests/batch/data/scan_digests.txt";
constexpr std::size_t kLinesPerChunk = 200;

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

std::vector<DigestCase> cases() {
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
  std::vector<DigestCase> v;
  for (const auto& [spanName, span] : spans)
    for (const auto& [selName, sel] : selections)
      for (const char* format : {"table", "csv", "json"})
        v.push_back({std::string(spanName) + "/" + selName + "/" + format,
                     std::string("eclipses ") + span + " " + sel + " --format " + format});
  return v;
}

TEST(ScanIdentity, RowsAreTheBytesOfTheEarlierProgram) {
  if (!catalogueBundled()) GTEST_SKIP() << "no element catalogue in data/";
  const bool write = std::getenv("SAKU_WRITE_SCAN_DIGESTS") != nullptr;
  std::ostringstream header;
  header << "# Digests of saku eclipses outputs (tests/batch/batch_scan_identity_test.cpp):\n"
         << "# case, bytes, then FNV-1a 64 of each " << kLinesPerChunk << " lines.\n";
  compareWithDigests(
      cases(), kDigestFile, header.str(), write, chunks,
      // The lines of the first chunk that differs, as written now.
      [](std::size_t k, const std::string&, const std::vector<std::string>& parts) {
        return "lines " + std::to_string(k * kLinesPerChunk + 1) + " to " +
               std::to_string((k + 1) * kLinesPerChunk) + " differ; now:\n" +
               (k < parts.size() ? parts[k] : std::string("(none)"));
      });
}

}  // namespace
}  // namespace saku::batch_test
