#include "batch/table_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "batch/command_line.h"
#include "files/replacing_file.h"

namespace saku::batch {

void deliver(const std::string& text, const std::string& outputPath) {
  if (outputPath.empty()) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
      throw BatchError(kMissingData, std::string("standard output could not be written (") +
                                         std::strerror(errno) + ")");
    return;
  }
  ReplacingFile file(outputPath);
  file.write(text);
  if (const int error = file.finish(); error != 0)
    throw BatchError(kMissingData,
                     outputPath + " could not be written (" + std::strerror(error) + ")");
}

}  // namespace saku::batch
