// `saku path 2024-04-08 --step 1/600` (a tenth of a second, the finest step it takes) as a
// whole process, its output into a scratch file: the time and the peak resident memory of
// the run (the counter peak_rss_MB, the largest of the repetitions). Targets: under 3 s and
// under 400 MB for each format (0.0001 minutes once took 21 s and 2.6 GB).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs args[0] with its output into `out`; true on status 0, and the child's peak memory.
bool runMeasured(std::vector<std::string> args, const std::string& out, long& peakKilobytes) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid;
  const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!started) return false;
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  peakKilobytes = usage.ru_maxrss;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void runFinest(benchmark::State& state, const char* format) {
  const std::string data = std::string(SAKU_SOURCE_DIR) + "/data";
  const std::string out = (std::filesystem::temp_directory_path() /
                           ("saku-bench-finest-" + std::to_string(::getpid()) + "." + format))
                              .string();
  long peak = 0;
  for (auto _ : state) {
    long kilobytes = 0;
    if (!runMeasured({SAKU_BINARY, "path", "2024-04-08", "--format", format, "--step",
                      "0.0016666666666666667", "--data", data},
                     out, kilobytes)) {
      state.SkipWithError("saku path did not end cleanly (no element files in data/?)");
      break;
    }
    peak = std::max(peak, kilobytes);
  }
  std::error_code ignored;
  state.counters["output_MB"] = static_cast<double>(std::filesystem::file_size(out, ignored)) / 1e6;
  state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1024.0;
  std::filesystem::remove(out, ignored);
}

void BM_PathFinestStepGeoJson(benchmark::State& s) { runFinest(s, "geojson"); }
void BM_PathFinestStepLlm(benchmark::State& s) { runFinest(s, "llm"); }
BENCHMARK(BM_PathFinestStepGeoJson)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PathFinestStepLlm)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
