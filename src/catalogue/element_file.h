// The element files: 35 text files of Besselian elements, one per span of about two
// centuries, together covering the year numbers -3000 to 4000 (astronomical numbering).
// At most one is open at a time; the reader fills the one current EclipseRecord.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/eclipse_record.h"

namespace saku {

class DataFileSource;

// One row of the file table: the file holds the years Y with lower < Y <= upper.
struct ElementFileSpan {
  const char* name;
  double lower;
  double upper;
  double followingStart;  // first year of the following file (meaningless for the last row)
};

constexpr int kElementFileCount = 35;
extern const ElementFileSpan kElementFiles[kElementFileCount];

// Index into kElementFiles of the file that holds startYear, or -1 when no file does
// (startYear <= -3001 or > 4000).
int elementFileIndex(double startYear);

// One element file read ahead and its eclipses parsed, so that a reader takes its entries
// without reading or parsing the file again (see ElementReader::preparedFiles).
struct PreparedElementFile {
  bool ready = false;    // false: not prepared; the reader reads the file itself
  std::vector<EclipseRecord> records;  // the entries readNextEclipse gave, in file order
                                       // (deltaT as the reader left it: 0)
  // True when the file ended after the last record; false when readNextEclipse found damage
  // there, and `text` then holds the whole file, `damageOffset` where the damaged entry is
  // looked for, so that the reader meets it as it would have.
  bool endedCleanly = true;
  std::string text;
  std::size_t damageOffset = 0;
};

struct ElementReader {
  std::string directory;   // where the files are read ("" = the working directory)
  DataFileSource* source = nullptr;  // brings a file in before it is opened (the web page)
  int fileIndex = -1;      // the open file, -1 when none is open
  std::string text;        // the whole open file
  std::size_t offset = 0;  // where the next eclipse starts in `text`
  int eclipsesRead = 0;    // eclipses read from the open file so far
  // True when findFirstEclipse found an eclipse at or after its start point in the file; false
  // when the file ended first (the record then holds an eclipse before the start, or none).
  bool startReached = false;
  // Set when the open file held something that is not an eclipse (a word that is not a
  // number, or an end inside an eclipse): the file is treated as ended there and this says
  // which file and which entry, for the console and standard error.
  std::string damage;
  // The same in short, for the console: kept across files (closing a file leaves it) until
  // the main loop has shown it.
  std::string damageNotice;
  // The whole report of the first damage met since the caller last emptied it (the file's
  // path, entry and line): kept across files, for callers that stop at any damage.
  std::string damageReport;
  // False: the report is not written to standard error (the caller names the damage itself).
  bool reportDamageOnStandardError = true;
  // Files read ahead, indexed like kElementFiles (empty, or an entry not ready: the file is
  // read from the directory). The owner keeps them unchanged while the reader uses them.
  const std::vector<PreparedElementFile>* preparedFiles = nullptr;
  // Called with a file's index before its entry of preparedFiles is looked at, where files
  // are still being read ahead (on other threads): it returns once that entry is final.
  // Empty: every entry is final.
  std::function<void(int)> awaitPrepared;
  const PreparedElementFile* prepared = nullptr;  // the open file's, when it was read ahead
};

// Reads every entry of the file of the table at fileIndex in the directory as
// findFirstEclipse and readNextEclipse read them (a reader of its own, nothing written to
// standard error; `source` brings the file in first, may be null). `buffer` holds the file's
// text while it is read: the caller keeps it from file to file, so that its memory is reused.
// A file that cannot be opened gives ready = false.
PreparedElementFile prepareElementFile(const std::string& directory, DataFileSource* source,
                                       int fileIndex, std::string& buffer);

// What an entry may hold: every field of an eclipse lies within [low, high], a span that
// no eclipse of the catalogue's seven millennia comes near (the Moon's shadow crosses the
// fundamental plane at 0.44-0.59 Earth radii an hour, its cones open at tan f of 0.0046-
// 0.0048, the shadow axis declination follows the Sun's within the obliquity, ...). A value
// outside is a damaged entry, never an eclipse to compute.
struct ElementFieldRange {
  const char* name;  // the field as the catalogue names it: "l1_0" is l1's constant term
  double low;
  double high;
};
extern const ElementFieldRange kElementFieldRanges[31];

// The 31 fields of a record in file order (fields 1-31).
double elementField(const EclipseRecord& record, int index);

// Index (0-30, file order) of the first field of the record outside its range, or -1.
int elementFieldOutOfRange(const EclipseRecord& record);

// The path of a file of the table in the reader's directory.
std::string elementFilePath(const ElementReader& reader, int fileIndex);

// Opens the file chosen by startYear and reads eclipses until one lies at or after the start
// point: the first of the month for a whole startMonth, the 16th for a month with a fraction
// (a fraction of exactly 0.05 takes neither). Returns 1 with that eclipse in `record`, or -1
// when no file could be opened (the record is then unchanged; a file that exists in the table
// but cannot be opened is named on standard error). When the file ends before any
// eclipse is taken, the result is still 1 with the file's last eclipse in `record`, and
// reader.startReached is false: that eclipse lies before the start and is not to be shown.
// Any file still open is closed first.
int16_t findFirstEclipse(ElementReader& reader, EclipseRecord& record, double startYear,
                         double startMonth);

// Reads the eclipse after the current one. Returns 1 with it in `record`, or -1 at the end
// of the file (the record then still holds the file's last eclipse). An entry that cannot be
// read (parseEclipse gives -1) or that holds a field outside kElementFieldRanges is damage:
// the file is taken as ending before it, and reader.damage, damageNotice and damageReport
// name the file, the entry and the line of the fault.
int16_t readNextEclipse(ElementReader& reader, EclipseRecord& record);

void closeElementFile(ElementReader& reader);

// Parses one eclipse (31 numbers separated by any white space) from text at offset.
// Returns 1 and advances offset; 0 at the end of the text (only white space left; nothing
// changes); -1 when the numbers cannot all be read, or one is infinite or undefined, or one
// of the ten identity fields (fields 1-10) exceeds 1e7 in magnitude (record and offset
// unchanged).
int parseEclipse(const std::string& text, std::size_t& offset, EclipseRecord& record);

}  // namespace saku
