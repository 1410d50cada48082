// Runs a program as a whole process for the benchmarks that time saku from start to end: its
// standard input an empty file, its output and errors into a null device made in a scratch
// folder of its own (where no such node can be made, a file there, emptied at each start).
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace saku::bench {

// The scratch folder with the processes' input and output, removed when the program ends.
class ScratchStreams {
 public:
  ScratchStreams() {
    const char* tmp = std::getenv("TMPDIR");
    folder_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/saku-bench-XXXXXX";
    if (mkdtemp(folder_.data()) == nullptr) folder_ = ".";
    input_ = folder_ + "/input";
    if (FILE* f = std::fopen(input_.c_str(), "w")) std::fclose(f);
    output_ = folder_ + "/null";
    // A character device 1,3 where one may be made (as root); else a plain file.
    isDevice_ = mknod(output_.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    if (!isDevice_) output_ = folder_ + "/output";
  }
  ~ScratchStreams() {
    unlink(input_.c_str());
    unlink(output_.c_str());
    if (folder_ != ".") rmdir(folder_.c_str());
  }
  ScratchStreams(const ScratchStreams&) = delete;
  ScratchStreams& operator=(const ScratchStreams&) = delete;

  // The three standard streams of a process about to be started.
  void addTo(posix_spawn_file_actions_t& actions) const {
    const int flags = isDevice_ ? O_WRONLY : O_WRONLY | O_CREAT | O_TRUNC;
    posix_spawn_file_actions_addopen(&actions, 0, input_.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output_.c_str(), flags, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, output_.c_str(), O_WRONLY | O_APPEND, 0644);
  }

 private:
  std::string folder_, input_, output_;
  bool isDevice_ = false;
};

inline const ScratchStreams& scratchStreams() {
  static const ScratchStreams streams;
  return streams;
}

// Starts args[0] with the arguments and waits for it. True when it ended with status 0;
// peakKilobytes is the process's peak resident set size (0 when it could not be started).
inline bool runMeasured(std::vector<std::string> args, long& peakKilobytes) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  scratchStreams().addTo(actions);
  pid_t pid;
  const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  peakKilobytes = 0;
  if (!started) return false;
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  peakKilobytes = usage.ru_maxrss;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The same, the peak left aside.
inline bool runQuietly(std::vector<std::string> args) {
  long peakKilobytes = 0;
  return runMeasured(std::move(args), peakKilobytes);
}

}  // namespace saku::bench
