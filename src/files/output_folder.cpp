/*
 * Works out, as text, where output files go by default, and makes that folder in a separate step.
 * The documents folder is sought in the environment, then in the user's directories file, and
 * falls back to the home folder. Failure is told through the returned strings: an empty one from
 * the first step, a non-empty one from the second.
 */
#include "files/output_folder.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace saku {
namespace {

constexpr const char* kFolderName = "saku";

// The value of the XDG_DOCUMENTS_DIR="..." line of user-dirs.dirs, "$HOME" replaced; empty
// when there is no such line or its value is no absolute path.
std::string documentsFromUserDirs(const std::string& file, const std::string& home) {
  // A file that cannot be opened yields no lines, so the result is empty and the caller falls back
  // to HOME.
  std::ifstream in(file);
  std::string found;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string key = "XDG_DOCUMENTS_DIR=\"";
    if (line.rfind(key, 0) != 0) continue;
    const std::size_t end = line.find('"', key.size());
    if (end == std::string::npos) continue;
    std::string value = line.substr(key.size(), end - key.size());
    // With home "/home/u", "$HOME/Papers" becomes "/home/u/Papers", while "$HOMES/x" stays as it
    // is and fails the absolute test below.
    if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/'))
      value = home + value.substr(5);
    if (!value.empty() && value[0] == '/') found = value;  // the last line counts, as in sh
  }
  return found;
}

}  // namespace

std::string defaultOutputFolder(const UserFolders& folders) {
  if (folders.home.empty() || folders.home[0] != '/') return "";
  std::string documents;
  if (!folders.documentsFolder.empty() && folders.documentsFolder[0] == '/')
    documents = folders.documentsFolder;
  if (documents.empty()) {
    const std::string config = !folders.configHome.empty() && folders.configHome[0] == '/'
                                   ? folders.configHome
                                   : folders.home + "/.config";
    documents = documentsFromUserDirs(config + "/user-dirs.dirs", folders.home);
  }
  if (documents.empty()) documents = folders.home;
  while (documents.size() > 1 && documents.back() == '/') documents.pop_back();
  // A bare "/" is emptied first, so that the result does not begin with two slashes.
  return (documents == "/" ? "" : documents) + "/" + kFolderName;
}

std::string makeOutputFolder(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return ec.message();
  if (!std::filesystem::is_directory(folder, ec)) return "it is not a folder";
  return "";
}

}  // namespace saku
