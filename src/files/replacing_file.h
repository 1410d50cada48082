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
//     reader went away, EISDIR) are reported like any other. A regular file reached through
//     a descriptor link is appended to (its opener may have written to it already).
//
// A new file is made with mode 0666 less the umask.
//
// The temporary name is NAME.PID.tmp in the target's directory (NAME.PID-N.tmp, N up to 99,
// when that name is taken), with NAME shortened (on a UTF-8 character boundary) where the whole
// would not fit the file system's longest name. It is removed when the run ends early: on a
// failure, when the object is destroyed unfinished, and when the process is ended by SIGINT,
// SIGTERM or SIGHUP while the file is open (for up to 64 temporary files open at once whose
// paths fit PATH_MAX; beyond that a signal leaves the file behind, every other ending still
// removes it). The handler removes the files and raises the signal again, so the process
// ends with the status the signal gives. A file-size
// limit (RLIMIT_FSIZE) makes the write fail with EFBIG rather than end the process with SIGXFSZ.
// Those signals are only taken over where their disposition is still the default one, so a
// front end's own handlers stay as they are; the list of open temporary files the handler
// reads is the one process-wide state this needs, as a signal reaches the whole process.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace saku {

// Given:    fd  an open descriptor; pieces  bytes to write at its position, one piece after the
//           other
// Returned: 0 once all are written (a short write is continued, an interrupted one retried);
//           else the errno of the failing write (EIO where there was none).
int writePieces(int fd, const std::vector<std::string_view>& pieces);

class ReplacingFile {
 public:
  // Given:     path  the file to write or replace (see above).
  // Returned:  open() true when writing may begin; else error() is the errno of the failure
  //            (ELOOP past 40 links, EISDIR for a path ending in "/", the errors of lstat,
  //            readlink, open and fchmod), and nothing is left on the disk.
  // Notes:     a FIFO named by it is opened here, so this waits for its reader as a shell does.
  explicit ReplacingFile(std::string path);
  // A file never finished is removed (the file it was to replace stays as it was); a file
  // written in place is closed as it stands.
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // True from a successful construction until finish().
  bool open() const { return file_ != nullptr; }

  // Given:     bytes  written as they are (no line-end conversion).
  // Notes:     buffered: a failure may show only at a later write or at finish(). After the
  //            first failure nothing more is written; error() keeps its errno (EIO when the C
  //            library gave none).
  void write(std::string_view bytes);
  // The same for pieces written one after the other: what is buffered first, then the pieces
  // with as few system calls as may be (writev), not copied through the buffer.
  void write(const std::vector<std::string_view>& pieces);

  // Returned:  0 when the file is complete and in place (renamed over the old one, or written
  //            in place); else the errno of the first failure, of the writes, the flush, the
  //            close or the rename: the temporary file is then removed and the old file stays.
  // Notes:     closes the file; a second call, or a call after a failed construction, returns
  //            error() again and does nothing. Nothing is synced to the disk.
  int finish();

  // Returned:  the errno of the first failure, 0 while there is none.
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
