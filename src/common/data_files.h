// Where the program's data files come from. On a machine they are simply on the disk; a
// platform whose files are not all at hand before the run (the web page fetches each
// element file the first time the search needs it) passes a source down to the readers (the run
// settings carry it), which is asked to bring a file in just before it is opened.
#pragma once

#include <string>

namespace saku {

class DataFileSource {
 public:
  virtual ~DataFileSource() = default;
  // Given:     path  the file about to be opened, as the reader will open it (the data
  //                  directory joined with the file name).
  // Notes:     makes the file ready to be opened, if it can be had; may take time (and wait).
  //            Reports nothing: a file that cannot be had is left missing, so that opening it
  //            fails as on a disk and the reader's own missing-file message follows.
  virtual void bringIn(const std::string& path) = 0;
};

// Given:     source  the run's source of data files; nullptr: every file is at hand already
//                    (nothing is done);
//            path    the file about to be opened.
// Notes:     called by the readers just before they open a data file.
inline void bringInDataFile(DataFileSource* source, const std::string& path) {
  if (source != nullptr) source->bringIn(path);
}

}  // namespace saku
