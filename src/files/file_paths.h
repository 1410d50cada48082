// File paths of the platform: a directory and a file name joined with "/". An empty
// directory means the working directory (the bare name).
#pragma once

#include <string>

namespace saku {

// Given:     directory  a folder, "" for the working directory;
//            name       a file name (or a relative path).
// Returned:  name alone when directory is empty; else directory, one "/" (none added when it
//            ends with one already) and name.
inline std::string joinPath(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  if (directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

}  // namespace saku
