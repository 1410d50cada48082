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

#include "output_digests.h"

namespace saku::batch_test {
namespace {

const std::string kDigestFile = std::string(SAKU_SOURCE_DIR) + "/tests/batch/data/path_digests.txt";
constexpr std::size_t kChunkBytes = 64 * 1024;

std::vector<DigestCase> cases() {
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
  std::vector<DigestCase> v;
  for (const char* date : dates)
    for (const auto& [name, options] : outputs)
      v.push_back({std::string(date) + "/" + name, std::string("path ") + date + " " + options});
  return v;
}

TEST(PathIdentity, OutputsAreTheBytesOfTheEarlierProgram) {
  if (!catalogueBundled()) GTEST_SKIP() << "no element catalogue in data/";
  const bool write = std::getenv("SAKU_WRITE_PATH_DIGESTS") != nullptr;
  std::ostringstream header;
  header << "# Digests of saku path outputs (tests/batch/batch_path_identity_test.cpp):\n"
         << "# case, bytes, then FNV-1a 64 of each " << kChunkBytes << " bytes.\n";
  compareWithDigests(
      cases(), kDigestFile, header.str(), write,
      [](const std::string& out) {
        std::vector<std::string> parts;
        for (std::size_t at = 0; at < out.size(); at += kChunkBytes)
          parts.push_back(out.substr(at, kChunkBytes));
        return parts;
      },
      // The first chunk that differs, from its start as written now.
      [](std::size_t k, const std::string& out, const std::vector<std::string>&) {
        return "bytes from " + std::to_string(k * kChunkBytes) + " differ; now:\n" +
               out.substr(std::min(out.size(), k * kChunkBytes), 2000);
      });
}

}  // namespace
}  // namespace saku::batch_test
