/*
 * Sends finished text to standard output or a file. Both public overloads wrap their strings in
 * views, without copying the text, and pass them to the local deliver, which turns an error number
 * into a BatchError.
 */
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
    // The stdio buffer is flushed first because writePieces works on the descriptor; text buffered
    // earlier would otherwise come out after the pieces.
    int error = std::fflush(stdout) != 0 ? errno : 0;
    if (error == 0) error = writePieces(fileno(stdout), pieces);
    if (error != 0)
      throw BatchError(kMissingData, std::string("standard output could not be written (") +
                                         std::strerror(error) + ")");
    return;
  }
  ReplacingFile file(outputPath);
  file.write(pieces);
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
