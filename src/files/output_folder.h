// The output folder that `saku --output-default` uses, where SAVE and LINE write their files
// when the program is started from a desktop menu: a folder "saku" in the user's documents
// folder, as the XDG user directories name it.
#pragma once

#include <string>

namespace saku {

// What the lookup reads of the environment, passed in so that it can be given.
struct UserFolders {
  std::string home;             // HOME
  std::string configHome;       // XDG_CONFIG_HOME (empty: HOME/.config)
  std::string documentsFolder;  // XDG_DOCUMENTS_DIR, when set in the environment
};

// Given:     folders  the values above.
// Returned:  the folder, an absolute path: <documents>/saku, where <documents> is, in this
//            order, XDG_DOCUMENTS_DIR of the environment, the XDG_DOCUMENTS_DIR line of
//            <configHome>/user-dirs.dirs (with "$HOME" at its front replaced), or HOME itself
//            (as xdg-user-dir answers where none is named). Empty when HOME is empty or not
//            absolute. Nothing is made here.
std::string defaultOutputFolder(const UserFolders& folders);

// Makes the folder and any missing folder above it (mode 0777 less the umask). Returns an
// empty text, or why it could not be made.
std::string makeOutputFolder(const std::string& folder);

}  // namespace saku
