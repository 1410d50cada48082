/*
 * Reads a file's bytes into a string, 4096 at a time.
 */
#include "files/whole_file.h"

#include <cstdio>

namespace saku {

bool readWholeFile(const std::string& path, std::string& text) {
  text.clear();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char chunk[4096];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
  // A zero from fread means end or error; ferror, asked before fclose, tells which.
  const bool failed = std::ferror(file) != 0;  // e.g. a folder of that name
  std::fclose(file);
  return !failed;
}

}  // namespace saku
