// Reading the element files: the 35 files of data/ (16 630 entries of 31 numbers) parsed from
// texts already in memory, and each file read from the disk and parsed as the scan's threads
// read it ahead (prepareElementFile, one thread here). Medians of 15 repetitions.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "catalogue/element_file.h"

namespace {

using namespace saku;

const std::string kData = std::string(SAKU_SOURCE_DIR) + "/data";

std::vector<std::string> catalogueTexts() {
  std::vector<std::string> texts;
  for (int f = 0; f < kElementFileCount; ++f) {
    const std::string path = kData + "/" + kElementFiles[f].name;
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
      char buf[65536];
      for (std::size_t got; (got = std::fread(buf, 1, sizeof buf, file)) > 0;) text.append(buf, got);
      std::fclose(file);
    }
    texts.push_back(text.substr(0, text.find('\x1a')));
  }
  return texts;
}

void BM_ParseCatalogueTexts(benchmark::State& state) {
  const std::vector<std::string> texts = catalogueTexts();
  long entries = 0;
  for (auto _ : state) {
    entries = 0;
    for (const std::string& text : texts) {
      std::size_t offset = 0;
      EclipseRecord record;
      while (parseEclipse(text, offset, record) == 1) ++entries;
      benchmark::DoNotOptimize(record);
    }
  }
  if (entries != 16630) state.SkipWithError("the catalogue does not read as 16630 entries");
  state.counters["numbers/s"] =
      benchmark::Counter(static_cast<double>(entries) * 31, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ParseCatalogueTexts)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);

void BM_PrepareElementFiles(benchmark::State& state) {
  std::string buffer;
  std::size_t entries = 0;
  for (auto _ : state) {
    entries = 0;
    for (int f = 0; f < kElementFileCount; ++f)
      entries += prepareElementFile(kData, nullptr, f, buffer).records.size();
  }
  if (entries != 16630) state.SkipWithError("the catalogue does not read as 16630 entries");
  state.counters["entries/s"] =
      benchmark::Counter(static_cast<double>(entries), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PrepareElementFiles)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
