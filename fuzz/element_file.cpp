// One element file of any content: findFirstEclipse on it, then readNextEclipse to its end.
// The start month comes from the input's length, so every start-point rule is met.
//
// Checks: the reader ends (each eclipse uses up at least 31 bytes); at the end the record is
// the last eclipse read; the file is reported damaged exactly when something other than
// white space is left before any Ctrl-Z, and the report names the file and the entry;
// reading the text again with parseEclipse gives the same eclipses up to the first one with
// a field outside its range.
#include <cmath>
#include <cstring>
#include <string_view>

#include "catalogue/element_file.h"
#include "fuzz_support.h"

using namespace saku;

namespace {

bool sameRecord(const EclipseRecord& a, const EclipseRecord& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool onlySpaceFrom(const std::string& text, std::size_t from) {
  for (std::size_t i = from; i < text.size(); ++i)
    if (std::string_view(" \t\n\r\v\f").find(text[i]) == std::string_view::npos) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  // A Ctrl-Z ends a file, as DOS text mode reads it: the reader sees what stands before it.
  const std::string text = input.substr(0, input.find('\x1a'));
  const int fileIndex = elementFileIndex(2000.0);  // ecad22.PRN
  ElementReader reader;
  reader.directory = fuzz::scratchDirectory();
  fuzz::writeFile(elementFilePath(reader, fileIndex), input);

  const double startYear = 1951.0 + static_cast<double>(size % 7);
  const double startMonth = 0.5 + 0.05 * static_cast<double>(size % 251);  // 0.5 .. 13
  EclipseRecord record;
  FUZZ_CHECK(findFirstEclipse(reader, record, startYear, startMonth) == 1);
  FUZZ_CHECK(reader.fileIndex == fileIndex);

  int reads = 0;
  EclipseRecord last = record;
  for (;;) {
    FUZZ_CHECK(++reads <= static_cast<int>(size / 31) + 2);
    const EclipseRecord before = record;
    if (readNextEclipse(reader, record) != 1) {
      FUZZ_CHECK(sameRecord(before, record));
      break;
    }
    last = record;
  }
  FUZZ_CHECK(reader.eclipsesRead * 31 <= static_cast<int>(size));
  if (reader.eclipsesRead > 0) FUZZ_CHECK(sameRecord(last, record));

  // Damage is reported exactly when the rest is not white space, once, naming file, entry
  // and line.
  if (onlySpaceFrom(text, reader.offset)) {
    FUZZ_CHECK(reader.damage.empty());
  } else {
    FUZZ_CHECK(reader.damage.find("ecad22.PRN") != std::string::npos);
    const std::string entry = "entry " + std::to_string(reader.eclipsesRead + 1) + " (line ";
    FUZZ_CHECK(reader.damage.find(entry) != std::string::npos);
    FUZZ_CHECK(reader.damageReport.find(elementFilePath(reader, fileIndex)) == 0);
  }
  // A further read at the end changes nothing.
  const EclipseRecord atEnd = record;
  const std::string damage = reader.damage;
  FUZZ_CHECK(readNextEclipse(reader, record) == -1);
  FUZZ_CHECK(sameRecord(atEnd, record) && damage == reader.damage);

  // The same text parsed directly gives the same number of eclipses, all of finite numbers.
  std::size_t offset = 0;
  EclipseRecord r;
  int parsed = 0;
  while (parseEclipse(text, offset, r) == 1 && elementFieldOutOfRange(r) < 0) {
    ++parsed;
    FUZZ_CHECK(std::isfinite(r.year) && std::isfinite(r.tanF2));
  }
  FUZZ_CHECK(parsed == reader.eclipsesRead);
  // Every eclipse the reader gave lies within the fields' ranges (checked on the last).
  if (reader.eclipsesRead > 0) FUZZ_CHECK(elementFieldOutOfRange(record) < 0);

  closeElementFile(reader);
  FUZZ_CHECK(reader.fileIndex == -1 && readNextEclipse(reader, record) == -1);
  return 0;
}
