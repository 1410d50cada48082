#include "files/replacing_file.h"

#include <unistd.h>

#include <cerrno>

namespace saku {

ReplacingFile::ReplacingFile(std::string path) : path_(std::move(path)) {
  temp_ = path_ + "." + std::to_string(static_cast<long>(::getpid())) + ".tmp";
  file_ = std::fopen(temp_.c_str(), "wbx");
  if (file_ == nullptr) error_ = errno;
}

ReplacingFile::~ReplacingFile() {
  if (file_ != nullptr) {
    std::fclose(file_);
    std::remove(temp_.c_str());
  }
}

void ReplacingFile::write(std::string_view bytes) {
  if (file_ == nullptr || error_ != 0 || bytes.empty()) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
    error_ = errno != 0 ? errno : EIO;
}

int ReplacingFile::finish() {
  if (file_ == nullptr) return error_;
  if (std::fflush(file_) != 0 && error_ == 0) error_ = errno;
  if (std::fclose(file_) != 0 && error_ == 0) error_ = errno;
  file_ = nullptr;
  if (error_ == 0 && std::rename(temp_.c_str(), path_.c_str()) != 0) error_ = errno;
  if (error_ != 0) std::remove(temp_.c_str());
  return error_;
}

}  // namespace saku
