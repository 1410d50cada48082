// Where the data files are read: the element files, location.jpn, echead.prn (and any other
// table shipped beside them). Every front end asks here, so they all look in the same places
// in the same order:
//   1. the folder given on the command line (--data DIR), taken as it is;
//   2. else the working directory, when it holds an element file of the table (the way the
//      program was always used: started in the folder of its files);
//   3. else the installed data folder, found from the running executable: <bin>/../share/saku
//      (the relative path is fixed when the program is built), so an installation under any
//      prefix, moved or not, finds its own files;
//   4. else none: the working directory is used, and the missing-file messages follow.
#pragma once

#include <string>
#include <vector>

namespace saku {

// One place looked at, in the order they were tried.
struct DataPlace {
  std::string directory;  // as looked at: --data's value as given, the absolute working
                          // directory ("." when it is unknown), the installed folder; never ""
  std::string role;       // "--data", "working directory" or "installed data"
  bool holdsElementFiles = false;
};

struct DataLookup {
  // The folder to read from: "" for the working directory (the files are then opened by their
  // bare names, as they always were), else the folder given or found.
  std::string directory;
  bool found = false;             // false when no place held an element file
  std::vector<DataPlace> places;  // every place looked at
};

// Given:    directory  a folder ("" = the working directory).
// Returned: true when it holds at least one element file of the table (kElementFiles) as a
//           regular file, or a link to one; false otherwise, also when it cannot be read.
bool holdsElementFiles(const std::string& directory);

// Given:    dataOption        --data's value ("" when not given);
//           workingDirectory  the absolute working directory (named in the messages; "" when
//                             unknown: "." is looked at);
//           executable        the path of the running program ("" when unknown: the
//                             installed folder is then not looked at).
// Returned: the lookup by the order above. With --data its folder is the directory as it
//           stands, even when it holds no element file (found is then false). Without it,
//           directory is "" for the working directory and when nothing was found, else the
//           installed folder.
// Notes:    reads the folders only; nothing is opened or made.
DataLookup findDataDirectory(const std::string& dataOption, const std::string& workingDirectory,
                             const std::string& executable);

// The same for the running program: its working directory and its executable
// (runningExecutablePath).
DataLookup findDataDirectory(const std::string& dataOption);

// Given:    executable  a program's path ("" when unknown).
// Returned: the installed data folder for it: its folder, then the path from the binary folder
//           to the data folder of the installation ("../share/saku" by default), normalised as
//           text (links are not followed); "" for an empty executable.
std::string installedDataDirectory(const std::string& executable);

// Returned: the running executable's path with links resolved, from /proc/self/exe; "" where
//           there is no such file (other systems, a browser build).
std::string runningExecutablePath();

// Given:    lookup  a finished lookup.
// Returned: lines for standard error after a missing-file message: every place looked at,
//           its role and what became of it ("used", "used, holds no element file" or "no
//           element file"), then, when nothing was found, how to name another. Each line
//           starts with "saku: " and ends with '\n'.
std::string describeDataLookup(const DataLookup& lookup);

// The same in one line for a one-line message, without "saku: " or a line end:
// "looked in /home/me (working directory: no element file), /usr/share/saku (installed
// data: used)".
std::string describeDataPlaces(const DataLookup& lookup);

}  // namespace saku
