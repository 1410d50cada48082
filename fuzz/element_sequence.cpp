// A run of element files: the input is split at '@' into pieces that become consecutive
// files of the table, starting at one of the last seven (ecad28 ... ecad40, chosen by the
// input's length) so that the end of the catalogue is reachable. A piece that is exactly "!"
// leaves its file missing. Then the search of the main loop with every eclipse selected
// (method 0): findFirstEclipse, passesSelection, and nextSelectedEclipse until the catalogue
// ends or a file is missing.
//
// Checks: the walk ends, and within a bound; every find moves forward (a later file, or
// further into the same one); a missing file is reported only for a file that is missing;
// after the end of the catalogue NEXT gives the end again.
#include <filesystem>
#include <string_view>
#include <vector>

#include "common/run_state.h"
#include "catalogue/element_file.h"
#include "catalogue/selection.h"
#include "fuzz_support.h"

using namespace saku;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const int first = kElementFileCount - 7 + static_cast<int>(size % 7);

  ElementReader reader;
  reader.directory = fuzz::scratchDirectory();
  for (int i = 0; i < kElementFileCount; ++i) {
    std::error_code ec;
    std::filesystem::remove(elementFilePath(reader, i), ec);
  }
  std::vector<bool> present(kElementFileCount, false);
  std::size_t start = 0;
  for (int i = first; i < kElementFileCount && start <= input.size(); ++i) {
    std::size_t end = input.find('@', start);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view piece = input.substr(start, end - start);
    start = end + 1;
    if (piece == "!") continue;
    fuzz::writeFile(elementFilePath(reader, i), piece);
    present[i] = true;
  }

  RunSettings settings;
  settings.selectionMethod = 0;
  RunState run;
  run.searchYear = kElementFiles[first].lower + 1.0;
  run.searchMonth = 1;
  run.selectionStartYear = run.searchYear;
  EclipseRecord record;
  SelectionContext ctx{reader, record, settings, run, nullptr, SiteMagnitude{}};

  if (findFirstEclipse(reader, record, run.searchYear, run.searchMonth) != 1) {
    FUZZ_CHECK(!present[first]);
    return 0;
  }
  FUZZ_CHECK(present[first]);
  if (reader.eclipsesRead > 0) {
    run.searchYear = record.year;
    run.searchMonth = record.month;
  }
  passesSelection(ctx);

  // Every eclipse takes at least 31 bytes and every file is left at most once.
  const int bound = static_cast<int>(size / 31) + kElementFileCount + 2;
  int lastFile = reader.fileIndex;
  std::size_t lastOffset = reader.offset;
  for (int step = 0;; ++step) {
    FUZZ_CHECK(step <= bound);
    const SearchResult r = nextSelectedEclipse(ctx);
    if (r == SearchResult::kMissingFile) {
      // A file after the last one shown is missing, and the files before it are there
      // (they held no eclipse that could be read).
      int k = lastFile + 1;
      while (k < kElementFileCount && present[k]) ++k;
      FUZZ_CHECK(k < kElementFileCount);
      break;
    }
    if (r == SearchResult::kEndOfCatalogue) {
      FUZZ_CHECK(reader.fileIndex == kElementFileCount - 1);
      FUZZ_CHECK(nextSelectedEclipse(ctx) == SearchResult::kEndOfCatalogue);
      break;
    }
    FUZZ_CHECK(r == SearchResult::kFound);
    FUZZ_CHECK(reader.fileIndex > lastFile ||
               (reader.fileIndex == lastFile && reader.offset > lastOffset));
    FUZZ_CHECK(run.searchYear == record.year && run.searchMonth == record.month);
    lastFile = reader.fileIndex;
    lastOffset = reader.offset;
  }
  closeElementFile(reader);
  return 0;
}
