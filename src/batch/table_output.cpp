#include "batch/table_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "batch/command_line.h"
#include "files/replacing_file.h"

namespace saku::batch {
namespace {

void deliver(const std::vector<std::string_view>& pieces, const std::string& outputPath) {
  if (outputPath.empty()) {
    bool written = true;
    for (std::string_view p : pieces)
      written = written && std::fwrite(p.data(), 1, p.size(), stdout) == p.size();
    if (!written || std::fflush(stdout) != 0)
      throw BatchError(kMissingData, std::string("standard output could not be written (") +
                                         std::strerror(errno) + ")");
    return;
  }
  ReplacingFile file(outputPath);
  for (std::string_view p : pieces) file.write(p);
  if (const int error = file.finish(); error != 0)
    throw BatchError(kMissingData,
                     outputPath + " could not be written (" + std::strerror(error) + ")");
}

}  // namespace

void deliver(const std::string& text, const std::string& outputPath) {
  deliver(std::vector<std::string_view>{text}, outputPath);
}

void deliver(const std::vector<std::string>& pieces, const std::string& outputPath) {
  deliver(std::vector<std::string_view>(pieces.begin(), pieces.end()), outputPath);
}

}  // namespace saku::batch
