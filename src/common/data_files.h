// Where the program's data files come from. On a machine they are simply on the disk; a
// platform whose files are not all at hand before the run (the web page fetches each
// element file the first time the search needs it) sets a source, which is asked to bring
// a file in just before it is opened for reading.
#pragma once

#include <string>

namespace saku {

class DataFileSource {
 public:
  virtual ~DataFileSource() = default;
  // Makes the file at path ready to be opened, if it can be had; may take time (and wait).
  // A file that cannot be had is left missing, so that opening it fails as on a disk.
  virtual void bringIn(const std::string& path) = 0;
};

// The source in use for the run; nullptr (the default): every file is at hand already.
inline DataFileSource*& dataFileSource() {
  static DataFileSource* source = nullptr;
  return source;
}

// Called by the readers just before they open a data file.
inline void bringInDataFile(const std::string& path) {
  if (DataFileSource* source = dataFileSource()) source->bringIn(path);
}

}  // namespace saku
