// Runs the real saku binary with a command line and collects what it wrote.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <map>
#include <string>

namespace saku::batch_test {

struct BatchRun {
  int status = -1;
  std::string out, err;
};

inline std::string slurpFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string dataDir() { return std::string(SAKU_SOURCE_DIR) + "/data"; }
inline bool catalogueBundled() { return std::filesystem::exists(dataDir() + "/ecad22.PRN"); }

// args are pasted into a shell command line after the binary (quote as needed); the run
// takes place in `workDir` (created), standard input empty.
inline BatchRun runBatch(const std::string& args, const std::filesystem::path& workDir =
                                                      std::filesystem::temp_directory_path()) {
  static int counter = 0;
  const auto base = std::filesystem::temp_directory_path() /
                    ("saku-batch-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
  std::filesystem::create_directories(workDir);
  const std::string cmd = "cd '" + workDir.string() + "' && timeout 120 '" SAKU_BINARY "' " +
                          args + " < /dev/null > '" + base.string() + ".out' 2> '" +
                          base.string() + ".err'";
  const int raw = std::system(cmd.c_str());
  BatchRun r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = slurpFile(base.string() + ".out");
  r.err = slurpFile(base.string() + ".err");
  std::filesystem::remove(base.string() + ".out");
  std::filesystem::remove(base.string() + ".err");
  return r;
}

// The lines of a text (without their LF).
inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

// The fields of one CSV line without quotes (the tables quote nothing with these values).
inline std::vector<std::string> csvFields(const std::string& line) {
  std::vector<std::string> v;
  std::string f;
  for (char c : line) {
    if (c == ',') {
      v.push_back(f);
      f.clear();
    } else {
      f += c;
    }
  }
  v.push_back(f);
  return v;
}

// The rows of a CSV table by column name (a field with a comma in it is not expected).
using Row = std::map<std::string, std::string>;
inline std::vector<Row> readCsv(const std::string& text) {
  const auto ls = lines(text);
  std::vector<Row> rows;
  if (ls.empty()) return rows;
  const auto header = csvFields(ls[0]);
  for (std::size_t i = 1; i < ls.size(); ++i) {
    const auto f = csvFields(ls[i]);
    Row row;
    for (std::size_t c = 0; c < header.size() && c < f.size(); ++c) row[header[c]] = f[c];
    rows.push_back(row);
  }
  return rows;
}

// The features of a GeoJSON file of saku path of one kind: the writer puts one on a line.
inline std::vector<std::string> featureLines(const std::string& geojson, const std::string& kind) {
  std::vector<std::string> out;
  for (const std::string& l : lines(geojson))
    if (l.find("\"kind\":\"" + kind + "\"") != std::string::npos) out.push_back(l);
  return out;
}

}  // namespace saku::batch_test
