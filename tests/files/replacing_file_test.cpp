// The file that replaces another once complete: what it does with each kind of thing a path
// can name (nothing, a file with its mode, links, FIFOs, device nodes, descriptor links), its
// temporary name on a file system's longest name, and that no temporary file outlives a run
// ended by a signal or by a file-size limit.
#include "files/replacing_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace saku {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// The names in a folder, sorted.
std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> v;
  for (const auto& e : fs::directory_iterator(dir)) v.push_back(e.path().filename().string());
  std::sort(v.begin(), v.end());
  return v;
}

int writeWhole(const std::string& path, const std::string& text) {
  ReplacingFile file(path);
  file.write(text);
  return file.finish();
}

class ReplacingFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/saku-replacing-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  fs::path dir_;
};

TEST_F(ReplacingFileTest, AFileThatWasThereKeepsItsModeAndANewOneFollowsTheUmask) {
  const mode_t oldMask = ::umask(022);
  struct Case { const char* name; int before; mode_t expected; };
  const Case cases[] = {
      {"private.csv", 0600, 0600}, {"script.sh", 0755, 0755}, {"shared.csv", 0664, 0664},
      {"read-only.csv", 0444, 0444}, {"new.csv", -1, 0644},
  };
  for (const Case& c : cases) {
    const fs::path p = dir_ / c.name;
    if (c.before >= 0) {
      put(p, "old contents\n");
      ASSERT_EQ(::chmod(p.c_str(), static_cast<mode_t>(c.before)), 0);
    }
    EXPECT_EQ(writeWhole(p, "new contents\n"), 0) << c.name;
    struct stat st {};
    ASSERT_EQ(::lstat(p.c_str(), &st), 0) << c.name;
    EXPECT_TRUE(S_ISREG(st.st_mode)) << c.name;
    EXPECT_EQ(st.st_mode & 07777, c.expected) << c.name << ": " << std::oct << (st.st_mode & 07777);
    EXPECT_EQ(slurp(p), "new contents\n") << c.name;
  }
  ::umask(oldMask);
  EXPECT_EQ(namesIn(dir_).size(), std::size(cases)) << "a temporary file is left";
}

TEST_F(ReplacingFileTest, ALinkIsFollowedAndTheFileItEndsAtReplaced) {
  fs::create_directories(dir_ / "real");
  put(dir_ / "real" / "table.csv", "stale\n");
  ASSERT_EQ(::chmod((dir_ / "real" / "table.csv").c_str(), 0600), 0);
  // direct: relative link in the same folder; chain: a link to that link from another folder;
  // absolute: an absolute link; dangling: a link to a file not yet there.
  fs::create_symlink("real/table.csv", dir_ / "direct");
  fs::create_directories(dir_ / "other");
  fs::create_symlink("../direct", dir_ / "other" / "chain");
  fs::create_symlink(dir_ / "real" / "table.csv", dir_ / "absolute");
  fs::create_symlink("real/later.csv", dir_ / "dangling");
  struct Case { fs::path link; fs::path target; };
  const Case cases[] = {
      {dir_ / "direct", dir_ / "real" / "table.csv"},
      {dir_ / "other" / "chain", dir_ / "real" / "table.csv"},
      {dir_ / "absolute", dir_ / "real" / "table.csv"},
      {dir_ / "dangling", dir_ / "real" / "later.csv"},
  };
  for (const Case& c : cases) {
    const std::string text = "through " + c.link.filename().string() + "\n";
    EXPECT_EQ(writeWhole(c.link, text), 0) << c.link;
    EXPECT_TRUE(fs::is_symlink(c.link)) << c.link << " is no longer a link";
    EXPECT_EQ(slurp(c.target), text) << c.link;
  }
  struct stat st {};
  ASSERT_EQ(::stat((dir_ / "real" / "table.csv").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(namesIn(dir_ / "real"), (std::vector<std::string>{"later.csv", "table.csv"}));

  fs::create_symlink("loop-b", dir_ / "loop-a");
  fs::create_symlink("loop-a", dir_ / "loop-b");
  EXPECT_EQ(writeWhole(dir_ / "loop-a", "x"), ELOOP);
}

TEST_F(ReplacingFileTest, TheTemporaryNameFitsTheLongestNameOfTheFileSystem) {
  const long nameMax = ::pathconf(dir_.c_str(), _PC_NAME_MAX);
  ASSERT_GT(nameMax, 200);
  // ASCII names up to the longest, and a UTF-8 one whose cut falls inside a character.
  std::string kanji;
  while (kanji.size() + 3 <= static_cast<std::size_t>(nameMax) - 4) kanji += "\xe6\x97\xa5";
  const std::string names[] = {std::string(250, 'n'), std::string(nameMax, 'm'),
                               std::string(nameMax - 4, 'k') + ".csv", kanji + ".csv"};
  for (const std::string& name : names) {
    SCOPED_TRACE(std::to_string(name.size()) + "-byte name");
    const fs::path p = dir_ / name;
    put(p, "old\n");
    {
      ReplacingFile file(p);
      ASSERT_TRUE(file.open()) << std::strerror(file.error());
      file.write("new\n");
      // While it is written the temporary file stands beside the old one, in a name that fits
      // and that is valid UTF-8 where the name was.
      const std::vector<std::string> present = namesIn(dir_);
      ASSERT_EQ(present.size(), 2u);
      const std::string temp = present[0] == name ? present[1] : present[0];
      EXPECT_LE(temp.size(), static_cast<std::size_t>(nameMax));
      EXPECT_EQ(temp.substr(temp.size() - 4), ".tmp") << temp;
      EXPECT_EQ(temp.substr(0, 20), name.substr(0, 20)) << temp;
      EXPECT_EQ(file.finish(), 0);
    }
    EXPECT_EQ(slurp(p), "new\n");
    EXPECT_EQ(namesIn(dir_), std::vector<std::string>{name});
    fs::remove(p);
  }
}

TEST_F(ReplacingFileTest, AFifoIsWrittenInPlaceForItsReader) {
  const fs::path fifo = dir_ / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string text = std::string(200000, 'f') + "end\n";  // more than a pipe holds
  std::string got;
  std::thread reader([&] { got = slurp(fifo); });
  const int error = writeWhole(fifo, text);
  reader.join();
  EXPECT_EQ(error, 0) << std::strerror(error);
  EXPECT_EQ(got.size(), text.size());
  EXPECT_TRUE(got == text);
  struct stat st {};
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced by a file";
  EXPECT_EQ(namesIn(dir_), std::vector<std::string>{"pipe"});
}

TEST_F(ReplacingFileTest, ADescriptorLinkIsWrittenThroughInPlace) {
  // A pipe: /proc/self/fd/N names it though it has no path.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  EXPECT_EQ(writeWhole("/proc/self/fd/" + std::to_string(ends[1]), "through the pipe\n"), 0);
  ::close(ends[1]);
  std::string got;
  char buffer[256];
  for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) got.append(buffer, n);
  ::close(ends[0]);
  EXPECT_EQ(got, "through the pipe\n");

  // A file opened by someone else (as a shell opens standard output): the same file, with what
  // was written to it before kept.
  const fs::path p = dir_ / "standard-output";
  const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "header\n", 7), 7);
  struct stat before {};
  ASSERT_EQ(::fstat(fd, &before), 0);
  EXPECT_EQ(writeWhole("/proc/self/fd/" + std::to_string(fd), "table\n"), 0);
  struct stat after {};
  ASSERT_EQ(::fstat(fd, &after), 0);
  ::close(fd);
  EXPECT_EQ(after.st_nlink, 1u) << "the open file was replaced, not written";
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(slurp(p), "header\ntable\n");
  EXPECT_EQ(namesIn(dir_), std::vector<std::string>{"standard-output"});
}

// Runs `job` in a child process and returns its status as waitpid gives it.
int inChild(const std::function<int()>& job) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(job());
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

// A device node in the folder, or the reason there can be none. Where the folder's file system
// refuses device nodes (no CAP_MKNOD, mounted nodev) the caller runs in a child with a private
// mount namespace and a fresh tmpfs over the folder.
std::string makeDeviceNode(const fs::path& p, unsigned major, unsigned minor) {
  if (::mknod(p.c_str(), S_IFCHR | 0666, makedev(major, minor)) != 0)
    return std::string("mknod: ") + std::strerror(errno);
  const int fd = ::open(p.c_str(), O_WRONLY);
  if (fd < 0) {
    const std::string why = std::string("open: ") + std::strerror(errno);
    ::unlink(p.c_str());
    return why;
  }
  ::close(fd);
  return "";
}

TEST_F(ReplacingFileTest, ADeviceNodeIsWrittenInPlaceAndItsErrorsReported) {
  if (::geteuid() != 0) GTEST_SKIP() << "device nodes are made by root only (mknod); run as root";
  // As the memory devices: 1,3 takes every byte, 1,7 is always full.
  struct Case { const char* name; unsigned minor; int error; };
  const Case cases[] = {{"null-like", 3, 0}, {"full-like", 7, ENOSPC}};
  // In a child: it may have to make its own mount namespace.
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const int status = inChild([&] {
    ::close(pipeEnds[0]);
    std::string report;
    auto say = [&](const std::string& s) { report += s + "\n"; };
    std::string why = makeDeviceNode(dir_ / "probe", 1, 3);
    if (!why.empty()) {
      if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, nullptr) != 0) {
        say("skip: no device node here (" + why + ") and no private mount namespace (" +
            std::strerror(errno) + ")");
        static_cast<void>(!::write(pipeEnds[1], report.data(), report.size()));
        return 0;
      }
      why = makeDeviceNode(dir_ / "probe", 1, 3);
      if (!why.empty()) say("fail: no device node even on a private tmpfs: " + why);
    }
    ::unlink((dir_ / "probe").c_str());
    for (const Case& c : cases) {
      const fs::path node = dir_ / c.name;
      if (!makeDeviceNode(node, 1, c.minor).empty()) continue;
      const int error = writeWhole(node, std::string(100000, 'd'));
      struct stat st {};
      ::lstat(node.c_str(), &st);
      say(std::string(c.name) + " error " + std::to_string(error) + " char " +
          std::to_string(S_ISCHR(st.st_mode) ? 1 : 0) + " rdev " + std::to_string(major(st.st_rdev)) +
          "," + std::to_string(minor(st.st_rdev)));
      ::unlink(node.c_str());
    }
    std::string left;
    for (const auto& name : namesIn(dir_)) left += " " + name;
    say("left:" + left);
    static_cast<void>(!::write(pipeEnds[1], report.data(), report.size()));
    return 0;
  });
  ::close(pipeEnds[1]);
  std::string report;
  char buffer[512];
  for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, n);
  ::close(pipeEnds[0]);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << report;
  if (report.rfind("skip: ", 0) == 0) GTEST_SKIP() << report.substr(6);
  EXPECT_EQ(report, "null-like error 0 char 1 rdev 1,3\n"
                    "full-like error " + std::to_string(ENOSPC) + " char 1 rdev 1,7\n"
                    "left:\n");
}

// The child writes the old file's replacement, says so on a pipe and waits to be ended.
TEST_F(ReplacingFileTest, NoTemporaryFileOutlivesARunEndedByASignal) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    const fs::path p = dir_ / "table.csv";
    put(p, "old\n");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      ReplacingFile file(p);
      file.write(std::string(4 << 20, 'x'));
      static_cast<void>(!::write(ready[1], "w", 1));
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(namesIn(dir_).size(), 2u) << "no temporary file while writing";
    ::kill(child, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
    EXPECT_EQ(namesIn(dir_), std::vector<std::string>{"table.csv"});
    EXPECT_EQ(slurp(p), "old\n");
  }
}

TEST_F(ReplacingFileTest, AFileSizeLimitIsAFailedWriteThatLeavesNothing) {
  const fs::path p = dir_ / "table.csv";
  put(p, "old\n");
  // Written at once and in pieces; the limit below, at and above the size of the old file.
  for (rlim_t limit : {rlim_t{0}, rlim_t{4}, rlim_t{100000}}) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    const int status = inChild([&] {
      rlimit r{limit, limit};
      if (::setrlimit(RLIMIT_FSIZE, &r) != 0) return 90;
      ReplacingFile file(p);
      for (int i = 0; i < 64; ++i) file.write(std::string(8192, 'x'));
      return file.finish() == EFBIG ? 0 : 91;
    });
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failure was not EFBIG";
    EXPECT_EQ(namesIn(dir_), std::vector<std::string>{"table.csv"});
    EXPECT_EQ(slurp(p), "old\n");
  }
}

// Pieces (many, of every size, some empty) written after bytes still in the buffer and before
// more: the file is the whole text in order.
TEST_F(ReplacingFileTest, PiecesFollowWhatIsBufferedInOrder) {
  std::vector<std::string> pieces;
  std::string whole = "head\n";
  for (int i = 0; i < 200; ++i) {
    pieces.push_back(std::string(static_cast<std::size_t>(i * 37 % 1500), static_cast<char>('a' + i % 26)));
    whole += pieces.back();
  }
  whole += "tail\n";
  const fs::path p = dir_ / "path.geojson";
  ReplacingFile file(p.string());
  file.write("head\n");
  file.write(std::vector<std::string_view>(pieces.begin(), pieces.end()));
  file.write("tail\n");
  EXPECT_EQ(file.finish(), 0);
  EXPECT_TRUE(slurp(p) == whole);
}

// A write cut short (by a signal while the pipe is full) goes on from the byte where it
// stopped, inside a piece or at its end; the reader gets every byte once, in order.
TEST_F(ReplacingFileTest, PiecesGoOnAfterAShortWrite) {
  const int status = inChild([&] {
    struct sigaction tick {};
    tick.sa_handler = [](int) {};
    sigemptyset(&tick.sa_mask);
    tick.sa_flags = 0;  // no SA_RESTART: a blocked write returns what it has written
    if (::sigaction(SIGALRM, &tick, nullptr) != 0) return 90;
    int ends[2];
    if (::pipe(ends) != 0) return 91;
    std::vector<std::string> pieces;
    std::string whole;
    for (int i = 0; i < 40; ++i) {
      pieces.push_back(std::string(static_cast<std::size_t>(1000 + i * 4099), static_cast<char>('A' + i % 26)));
      whole += pieces.back();
    }
    // The reader waits, so that the pipe fills and the writes block, then reads in small bites;
    // it never takes the signal.
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
    std::string got;
    std::thread reader([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      char bite[3000];
      for (ssize_t n; (n = ::read(ends[0], bite, sizeof bite)) > 0;) {
        got.append(bite, static_cast<std::size_t>(n));
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
    pthread_sigmask(SIG_UNBLOCK, &alarm, nullptr);
    itimerval every{{0, 7000}, {0, 7000}};
    ::setitimer(ITIMER_REAL, &every, nullptr);
    const int error = writePieces(ends[1], std::vector<std::string_view>(pieces.begin(), pieces.end()));
    itimerval off{};
    ::setitimer(ITIMER_REAL, &off, nullptr);
    ::close(ends[1]);
    reader.join();
    if (error != 0) return 92;
    return got == whole ? 0 : 93;
  });
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "90-91: no set-up; 92: an error; 93: bytes lost or repeated";
}

// A descriptor that cannot be written: its errno.
TEST_F(ReplacingFileTest, PiecesToAnUnwritableDescriptorGiveItsError) {
  const fs::path p = dir_ / "read-only";
  put(p, "x");
  const int fd = ::open(p.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  const std::string text = "never";
  EXPECT_EQ(writePieces(fd, {text, text}), EBADF);
  ::close(fd);
  EXPECT_EQ(slurp(p), "x");
}

TEST_F(ReplacingFileTest, AnUnfinishedFileLeavesTheOldOneAndTheSignalsAsTheyWere) {
  const fs::path p = dir_ / "table.csv";
  put(p, "old\n");
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGTERM, nullptr, &before), 0);
  {
    ReplacingFile file(p);
    file.write("half");
  }
  EXPECT_EQ(slurp(p), "old\n");
  EXPECT_EQ(namesIn(dir_), std::vector<std::string>{"table.csv"});
  struct sigaction after {};
  ASSERT_EQ(::sigaction(SIGTERM, nullptr, &after), 0);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
  // A directory is no file to write.
  fs::create_directories(dir_ / "folder");
  EXPECT_EQ(writeWhole(dir_ / "folder", "x"), EISDIR);
}

}  // namespace
}  // namespace saku
