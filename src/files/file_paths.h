// File paths of the platform: a directory and a file name joined with "/". An empty
// directory means the working directory (the bare name).
#pragma once

#include <string>

namespace saku {

inline std::string joinPath(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  if (directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

}  // namespace saku
