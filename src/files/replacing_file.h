// A file that replaces another only once it is complete: written under a temporary name in
// the same directory and renamed over the old file at the end, so that a failed run never
// leaves half a file behind (and an earlier file stays as it was).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace saku {

class ReplacingFile {
 public:
  // path: the file to write or replace. The temporary file is path + "." + pid + ".tmp",
  // never opened over an existing file of that name.
  explicit ReplacingFile(std::string path);
  // A file never finished is removed.
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  bool open() const { return file_ != nullptr; }

  // Writes the bytes as they are; after the first failure nothing more is written.
  void write(std::string_view bytes);

  // Closes the file and puts it in place. Returns 0, or the errno of the first failure (the
  // temporary file is then removed).
  int finish();

  // The errno of the first failure, 0 while there is none.
  int error() const { return error_; }

 private:
  std::string path_;
  std::string temp_;
  std::FILE* file_ = nullptr;
  int error_ = 0;
};

}  // namespace saku
