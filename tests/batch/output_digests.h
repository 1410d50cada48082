// Outputs of saku compared with digests of the outputs of an earlier program, kept in a file of
// the tests: each output is cut into chunks, and the size and the FNV-1a 64 of every chunk are
// compared; a mismatch names the case and shows the first chunk that differs as written now.
// With `write` the file is made anew from the program itself (only when a change of the output
// is meant).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "batch_run.h"

namespace saku::batch_test {

struct DigestCase {
  std::string name;  // as the digest file names it
  std::string args;  // saku's arguments (the data folder is added)
};

// 64-bit FNV-1a of a text, as 16 hexadecimal digits.
inline std::string digest(const std::string& text) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

// name -> the rest of its line of the digest file: "<bytes> <chunk digest> ...".
inline std::map<std::string, std::vector<std::string>> readDigests(const std::string& file) {
  std::map<std::string, std::vector<std::string>> known;
  std::ifstream in(file);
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

// Given:    cases   the runs; file  the digest file; header  its comment lines (made anew);
//           write   make the file anew instead of comparing;
//           split   an output's chunks;
//           where   for chunk k of an output and its chunks, where it lies and its text
// Returned: through GoogleTest's failures; prints how many outputs were compared.
inline void compareWithDigests(
    const std::vector<DigestCase>& cases, const std::string& file, const std::string& header,
    bool write, const std::function<std::vector<std::string>(const std::string&)>& split,
    const std::function<std::string(std::size_t, const std::string&,
                                    const std::vector<std::string>&)>& where) {
  const auto known = readDigests(file);
  std::ostringstream made;
  made << header;
  int compared = 0;
  for (const DigestCase& c : cases) {
    const BatchRun r = runBatch(c.args + " --data '" + dataDir() + "'");
    ASSERT_EQ(r.status, 0) << c.args << "\n" << r.err;
    const std::vector<std::string> parts = split(r.out);
    std::vector<std::string> mine{std::to_string(r.out.size())};
    for (const std::string& p : parts) mine.push_back(digest(p));
    if (write) {
      made << c.name;
      for (const std::string& w : mine) made << ' ' << w;
      made << '\n';
      continue;
    }
    const auto it = known.find(c.name);
    ASSERT_NE(it, known.end()) << "no digest for " << c.name << " in " << file;
    const std::vector<std::string>& ref = it->second;
    ++compared;
    if (mine == ref) continue;
    std::size_t k = 0;
    while (k + 1 < mine.size() && k + 1 < ref.size() && mine[k + 1] == ref[k + 1]) ++k;
    ADD_FAILURE() << c.name << " (saku " << c.args << "): " << r.out.size() << " bytes, were "
                  << ref[0] << "; " << where(k, r.out, parts);
  }
  if (write) {
    std::ofstream out(file, std::ios::binary);
    out << made.str();
    ASSERT_TRUE(out.good()) << "cannot write " << file;
    std::printf("wrote %s\n", file.c_str());
    return;
  }
  std::printf("%d outputs compared with %s\n", compared, file.c_str());
}

}  // namespace saku::batch_test
