// A file that replaces another only once it is complete: written under a temporary name in
// the same directory and renamed over the old file at the end, so that a failed run never
// leaves half a file behind (and an earlier file stays as it was).
//
// What the path names decides how it is written:
//   - nothing, or a regular file: a temporary file beside it, renamed over it at the end; a file
//     that was there keeps its permission bits (and, where the process may, its owner);
//   - a symbolic link: followed, link after link, and the file it ends at is replaced as above
//     (the link stays a link and shows the new contents);
//   - anything else that exists (a character or block device, a FIFO, a socket, a directory)
//     and a descriptor link such as /dev/stdout or /dev/fd/N (links of /proc): opened and
//     written in place, as a shell's `>` would; there is no earlier contents to keep and no
//     file to rename. Errors of that writing (ENOSPC of a full device, EPIPE of a FIFO whose
//     reader went away, EISDIR) are reported like any other.
//
// The temporary name is NAME.PID.tmp in the target's directory, with NAME shortened (on a
// UTF-8 character boundary) where the whole would not fit the file system's longest name. It is
// removed when the run ends early: on a failure, when the object is destroyed unfinished, and
// when the process is ended by SIGINT, SIGTERM or SIGHUP while the file is open. A file-size
// limit (RLIMIT_FSIZE) makes the write fail with EFBIG rather than end the process with SIGXFSZ.
// Those signals are only taken over where their disposition is still the default one, so a
// front end's own handlers stay as they are; the list of open temporary files the handler
// reads is the one process-wide state this needs, as a signal reaches the whole process.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace saku {

class ReplacingFile {
 public:
  // path: the file to write or replace (see above). A FIFO named by it is opened here, so this
  // waits for its reader as a shell does.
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
  void discardTemporary();

  std::string path_;  // the file renamed over at the end (the symbolic links' target)
  std::string temp_;  // empty when the file is written in place
  int slot_ = -1;     // the temporary name's entry in the list that the signal handler removes
  std::FILE* file_ = nullptr;
  int error_ = 0;
};

}  // namespace saku
