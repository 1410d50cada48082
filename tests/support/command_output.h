// What a shell command writes on its standard output, for tests that ask outside tools
// (GDAL's ogrinfo) about the files the program wrote.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace saku {

// The whole standard output of `command` run by the shell ("" when it could not be started).
inline std::string commandOutput(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
  return out;
}

// Whether GDAL's ogrinfo can be run.
inline bool haveOgrinfo() { return std::system("ogrinfo --version > /dev/null 2>&1") == 0; }

}  // namespace saku
