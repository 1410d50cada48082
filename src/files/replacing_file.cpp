#include "files/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/vfs.h>
#include <unistd.h>
#if __has_include(<linux/magic.h>)
#include <linux/magic.h>
#endif
#ifndef PROC_SUPER_MAGIC
#define PROC_SUPER_MAGIC 0x9fa0  // the type of the proc file system (a C library without linux/)
#endif

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <mutex>

namespace saku {

namespace {

// The temporary files open in this process, for the signal handler: a slot is written while
// it is free and then marked used, so the handler only ever reads whole names.
constexpr int kSlots = 64;
struct PendingTemporaries {
  std::atomic<bool> claimed[kSlots];  // taken by a writer
  std::atomic<bool> used[kSlots];     // its name complete, for the handler to remove
  char path[kSlots][PATH_MAX];
};
PendingTemporaries pending;

// The signals that end a run and are worth cleaning up after, and what they did before.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct SignalTakeover {
  std::mutex lock;
  int openFiles = 0;
  bool taken[NSIG] = {};
  struct sigaction before[NSIG];
};
SignalTakeover takeover;

void removePendingAndEnd(int signal) {
  for (int i = 0; i < kSlots; ++i)
    if (pending.used[i].load(std::memory_order_acquire)) ::unlink(pending.path[i]);
  // The handler was reset to the default on entry (SA_RESETHAND), so this ends the process
  // as the signal would have, with the same status.
  ::raise(signal);
}

// Nothing: with the signal caught, a write beyond the file-size limit fails with EFBIG, which
// the writer reports and cleans up after, instead of the process being ended.
void keepGoingPastFileSizeLimit(int) {}

void takeSignal(int signal, void (*handler)(int), int flags) {
  struct sigaction now {};
  if (::sigaction(signal, nullptr, &now) != 0 || now.sa_handler != SIG_DFL ||
      (now.sa_flags & SA_SIGINFO) != 0)
    return;
  struct sigaction mine {};
  mine.sa_handler = handler;
  sigemptyset(&mine.sa_mask);
  mine.sa_flags = flags;
  if (::sigaction(signal, &mine, &takeover.before[signal]) == 0) takeover.taken[signal] = true;
}

void firstFileOpened() {
  std::lock_guard<std::mutex> guard(takeover.lock);
  if (takeover.openFiles++ > 0) return;
  for (int s : kEndingSignals) takeSignal(s, removePendingAndEnd, SA_RESETHAND | SA_NODEFER);
  takeSignal(SIGXFSZ, keepGoingPastFileSizeLimit, SA_RESTART);
}

void lastFileClosed() {
  std::lock_guard<std::mutex> guard(takeover.lock);
  if (--takeover.openFiles > 0) return;
  for (int s = 1; s < NSIG; ++s) {
    if (!takeover.taken[s]) continue;
    ::sigaction(s, &takeover.before[s], nullptr);
    takeover.taken[s] = false;
  }
}

// Returns the slot of the name, or -1 when there is none free or the name does not fit (the
// file is then still removed on every ending but a signal).
int notePending(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    bool expected = false;
    if (!pending.claimed[i].compare_exchange_strong(expected, true)) continue;
    std::memcpy(pending.path[i], path.c_str(), path.size() + 1);
    pending.used[i].store(true, std::memory_order_release);
    firstFileOpened();
    return i;
  }
  return -1;
}

void forgetPending(int slot) {
  if (slot < 0) return;
  pending.used[slot].store(false, std::memory_order_release);
  pending.claimed[slot].store(false, std::memory_order_release);
  lastFileClosed();
}

std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The longest prefix of a name that is at most `room` bytes and ends on a UTF-8 character.
std::string cutName(const std::string& name, std::size_t room) {
  if (name.size() <= room) return name;
  std::size_t end = room;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

bool onProcFileSystem(const std::string& directory) {
  struct statfs fs {};
  return ::statfs(directory.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// What the path names once its symbolic links are followed.
struct Target {
  std::string path;  // the last link's target (or the path itself)
  bool exists = false;
  bool inPlace = false;  // not a regular file, or reached through a descriptor link
  struct stat status {};
  int error = 0;
};

Target resolve(const std::string& given) {
  Target t;
  t.path = given;
  constexpr int kMostLinks = 40;  // as the kernel's own limit
  for (int links = 0;; ++links) {
    if (::lstat(t.path.c_str(), &t.status) != 0) {
      if (errno != ENOENT) t.error = errno;
      return t;  // a new file (a dangling link's target is created, as a shell does)
    }
    t.exists = true;
    if (!S_ISLNK(t.status.st_mode)) {
      t.inPlace = !S_ISREG(t.status.st_mode);
      return t;
    }
    if (onProcFileSystem(directoryOf(t.path))) {
      // /proc/self/fd/N and the like name an open file, maybe a pipe with no path at all.
      if (::stat(t.path.c_str(), &t.status) != 0) t.error = errno;
      t.inPlace = true;
      return t;
    }
    if (links == kMostLinks) {
      t.error = ELOOP;
      return t;
    }
    std::string link(PATH_MAX, '\0');
    const ssize_t n = ::readlink(t.path.c_str(), link.data(), link.size());
    if (n < 0) {
      t.error = errno;
      return t;
    }
    if (static_cast<std::size_t>(n) >= link.size()) {
      t.error = ENAMETOOLONG;
      return t;
    }
    link.resize(static_cast<std::size_t>(n));
    if (link.empty()) {
      t.error = ENOENT;
      return t;
    }
    t.path = link[0] == '/' ? link : directoryOf(t.path) + "/" + link;
  }
}

}  // namespace

ReplacingFile::ReplacingFile(std::string path) {
  Target target = resolve(path);
  path_ = target.path;
  if (target.error != 0) {
    error_ = target.error;
    return;
  }

  if (target.inPlace) {
    // A regular file behind a descriptor link was opened by someone else, who may have written
    // to it already: add to it rather than overwrite it from its start.
    const int flags =
        O_WRONLY | O_NOCTTY | O_CLOEXEC | (S_ISREG(target.status.st_mode) ? O_APPEND : 0);
    const int fd = ::open(path_.c_str(), flags);
    if (fd < 0) {
      error_ = errno;
      return;
    }
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
      error_ = errno;
      ::close(fd);
    }
    return;
  }

  const std::string directory = directoryOf(path_);
  const std::size_t slash = path_.rfind('/');
  const std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  if (name.empty()) {
    error_ = EISDIR;
    return;
  }
  long nameMax = ::pathconf(directory.c_str(), _PC_NAME_MAX);
  if (nameMax <= 0) nameMax = NAME_MAX;
  const std::string prefix = slash == std::string::npos ? "" : path_.substr(0, slash + 1);
  const std::string pid = std::to_string(static_cast<long>(::getpid()));

  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    // NAME.PID.tmp, and NAME.PID-N.tmp beside a name already taken.
    std::string suffix = '.' + pid;
    if (attempt > 0) suffix += '-' + std::to_string(attempt);
    suffix += ".tmp";
    const std::size_t room =
        static_cast<std::size_t>(nameMax) > suffix.size() ? nameMax - suffix.size() : 0;
    temp_ = prefix + cutName(name, room) + suffix;
    fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error_ = errno;
    temp_.clear();
    return;
  }
  slot_ = notePending(temp_);
  if (target.exists) {
    // The replacement is the same file to everyone who used the old one: its owner where the
    // process may set it (before the mode: a change of owner clears set-user-ID bits), its mode.
    struct stat mine {};
    if (::fstat(fd, &mine) == 0 &&
        (mine.st_uid != target.status.st_uid || mine.st_gid != target.status.st_gid))
      static_cast<void>(::fchown(fd, target.status.st_uid, target.status.st_gid));
    if (::fchmod(fd, target.status.st_mode & 07777) != 0) error_ = errno;
  }
  file_ = ::fdopen(fd, "wb");
  if (file_ == nullptr) {
    if (error_ == 0) error_ = errno;
    ::close(fd);
  }
  if (error_ != 0) {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    discardTemporary();
  }
}

ReplacingFile::~ReplacingFile() {
  if (file_ != nullptr) {
    std::fclose(file_);
    discardTemporary();
  }
}

void ReplacingFile::discardTemporary() {
  if (temp_.empty()) return;
  ::unlink(temp_.c_str());
  forgetPending(slot_);
  slot_ = -1;
  temp_.clear();
}

int writePieces(int fd, const std::vector<std::string_view>& pieces) {
  constexpr std::size_t kMostAtOnce = 64;  // well within IOV_MAX
  std::size_t next = 0, offset = 0;        // the first byte not written yet
  while (next < pieces.size()) {
    iovec parts[kMostAtOnce];
    int count = 0;
    for (std::size_t i = next; i < pieces.size() && count < static_cast<int>(kMostAtOnce); ++i) {
      const std::size_t skip = i == next ? offset : 0;
      if (pieces[i].size() == skip) continue;
      parts[count].iov_base = const_cast<char*>(pieces[i].data() + skip);
      parts[count].iov_len = pieces[i].size() - skip;
      ++count;
    }
    if (count == 0) return 0;
    const ssize_t n = ::writev(fd, parts, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno != 0 ? errno : EIO;
    }
    if (n == 0) return EIO;
    // Past what was written.
    std::size_t left = static_cast<std::size_t>(n);
    while (next < pieces.size() && left >= pieces[next].size() - offset) {
      left -= pieces[next].size() - offset;
      offset = 0;
      ++next;
    }
    offset += left;
  }
  return 0;
}

void ReplacingFile::write(const std::vector<std::string_view>& pieces) {
  if (file_ == nullptr || error_ != 0) return;
  if (std::fflush(file_) != 0) {
    error_ = errno != 0 ? errno : EIO;
    return;
  }
  error_ = writePieces(fileno(file_), pieces);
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
  if (temp_.empty()) return error_;
  if (error_ == 0 && std::rename(temp_.c_str(), path_.c_str()) != 0) error_ = errno;
  if (error_ != 0) {
    discardTemporary();
  } else {
    forgetPending(slot_);
    slot_ = -1;
    temp_.clear();
  }
  return error_;
}

}  // namespace saku
