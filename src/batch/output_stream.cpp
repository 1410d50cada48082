/*
 * Sends text to standard output, or to a ReplacingFile when the constructor is given a path;
 * finish() has to follow the last write(), since it flushes standard output or completes the file
 * and raises a late failure as BatchError.
 */
#include "batch/output_stream.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "batch/command_line.h"
#include "files/replacing_file.h"

namespace saku::batch {

OutputStream::OutputStream(const std::string& outputPath) : path_(outputPath) {
  if (!path_.empty()) file_ = std::make_unique<ReplacingFile>(path_);
}

// Defined here because unique_ptr needs the complete ReplacingFile to delete it, and the header
// only declares that class.
OutputStream::~OutputStream() = default;

void OutputStream::write(const std::string& text) {
  if (file_) {
    file_->write(text);
    return;
  }
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
    throw BatchError(kMissingData, std::string("standard output could not be written (") +
                                       std::strerror(errno) + ")");
}

void OutputStream::finish() {
  if (!file_) {
    if (std::fflush(stdout) != 0)
      throw BatchError(kMissingData, std::string("standard output could not be written (") +
                                         std::strerror(errno) + ")");
    return;
  }
  if (const int error = file_->finish(); error != 0)
    throw BatchError(kMissingData, path_ + " could not be written (" + std::strerror(error) + ")");
}

}  // namespace saku::batch
