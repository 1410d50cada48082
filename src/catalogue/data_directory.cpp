#include "catalogue/data_directory.h"

#include <filesystem>
#include <system_error>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <unistd.h>
#define SAKU_HAS_PROC_SELF_EXE 1
#endif

#include "catalogue/element_file.h"

#ifndef SAKU_INSTALLED_DATA_RELATIVE
#define SAKU_INSTALLED_DATA_RELATIVE "../share/saku"
#endif

namespace saku {

namespace fs = std::filesystem;

bool holdsElementFiles(const std::string& directory) {
  const fs::path base = directory.empty() ? fs::path(".") : fs::path(directory);
  std::error_code ec;
  for (const ElementFileSpan& span : kElementFiles)
    if (fs::is_regular_file(base / span.name, ec)) return true;
  return false;
}

std::string installedDataDirectory(const std::string& executable) {
  if (executable.empty()) return "";
  const fs::path bin = fs::path(executable).parent_path();
  return (bin / SAKU_INSTALLED_DATA_RELATIVE).lexically_normal().string();
}

std::string runningExecutablePath() {
#ifdef SAKU_HAS_PROC_SELF_EXE
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) return exe.string();
#endif
  return "";
}

DataLookup findDataDirectory(const std::string& dataOption, const std::string& workingDirectory,
                             const std::string& executable) {
  DataLookup r;
  if (!dataOption.empty()) {
    // A folder named by the user is used as it stands, even when it lacks a file: the
    // message then says which.
    r.directory = dataOption;
    r.found = holdsElementFiles(dataOption);
    r.places.push_back({dataOption, "--data", r.found});
    return r;
  }
  const std::string here = workingDirectory.empty() ? "." : workingDirectory;
  const bool hereHolds = holdsElementFiles(here);
  r.places.push_back({here, "working directory", hereHolds});
  if (hereHolds) {
    r.found = true;
    return r;
  }
  const std::string installed = installedDataDirectory(executable);
  if (!installed.empty()) {
    const bool installedHolds = holdsElementFiles(installed);
    r.places.push_back({installed, "installed data", installedHolds});
    if (installedHolds) {
      r.directory = installed;
      r.found = true;
    }
  }
  return r;
}

DataLookup findDataDirectory(const std::string& dataOption) {
  std::error_code ec;
  const fs::path cwd = fs::current_path(ec);
  return findDataDirectory(dataOption, ec ? std::string() : cwd.string(), runningExecutablePath());
}

namespace {

// What became of each place: "used", "used, holds no element file" or "no element file". The
// place read from is the first that holds element files, or the one given with --data.
std::vector<std::string> placeStates(const DataLookup& lookup) {
  std::vector<std::string> states;
  bool used = false;
  for (const DataPlace& p : lookup.places) {
    const bool isUsed = !used && (p.holdsElementFiles || p.role == "--data");
    used = used || isUsed;
    states.push_back(!isUsed ? "no element file"
                             : p.holdsElementFiles ? "used" : "used, holds no element file");
  }
  return states;
}

}  // namespace

std::string describeDataLookup(const DataLookup& lookup) {
  std::string s = "saku: places looked at for the data files:\n";
  const std::vector<std::string> states = placeStates(lookup);
  for (std::size_t i = 0; i < lookup.places.size(); ++i)
    s += "saku:   " + lookup.places[i].directory + " (" + lookup.places[i].role + "): " +
         states[i] + "\n";
  if (!lookup.found && !lookup.places.empty() && lookup.places[0].role == "--data") {
    s += "saku: the folder named with --data holds no element file\n";
  } else if (!lookup.found) {
    s += "saku: no place held the element files; start saku in their folder or name it with "
         "--data DIR\n";
  }
  return s;
}

std::string describeDataPlaces(const DataLookup& lookup) {
  std::string s = "looked in";
  const std::vector<std::string> states = placeStates(lookup);
  for (std::size_t i = 0; i < lookup.places.size(); ++i)
    s += std::string(i ? ", " : " ") + lookup.places[i].directory + " (" +
         lookup.places[i].role + ": " + states[i] + ")";
  return s;
}

}  // namespace saku
