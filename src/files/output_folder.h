// The output folder that `saku --output-default` uses, where SAVE and LINE write their files
// when the program is started from a desktop menu: a folder "saku" in the user's documents
// folder, as the XDG user directories name it.
#pragma once

#include <string>

namespace saku {

// What the lookup reads of the environment, passed in so that it can be given.
// Each field is the environment variable's value as it stands, empty when it is not set.
struct UserFolders {
  std::string home;             // HOME
  std::string configHome;       // XDG_CONFIG_HOME (empty or relative: HOME/.config)
  std::string documentsFolder;  // XDG_DOCUMENTS_DIR, when set in the environment (ignored
                                // unless absolute)
};

// Given:     folders  the values above.
// Returned:  the folder, an absolute path: <documents>/saku, where <documents> is, in this
//            order, XDG_DOCUMENTS_DIR of the environment, the XDG_DOCUMENTS_DIR line of
//            <configHome>/user-dirs.dirs (with "$HOME" at its front replaced), or HOME itself
//            (as xdg-user-dir answers where none is named). Empty when HOME is empty or not
//            absolute.
// Notes:     nothing is made here. Only absolute documents folders count; of several
//            XDG_DOCUMENTS_DIR lines the last one counts, as the shell would read the file;
//            "$HOME" is replaced only as a whole first word ("$HOME" or "$HOME/..."). Trailing
//            slashes of the documents folder are dropped ("/" gives "/saku").
std::string defaultOutputFolder(const UserFolders& folders);

// Given:     folder  the folder to make (defaultOutputFolder's answer).
// Returned:  an empty text when the folder is there afterwards (made now, or already
//            there); else why not: the system's message (a file of that name gives "Not a
//            directory"), or "it is not a folder" when the name is still no folder afterwards.
// Notes:     makes any missing folder above it too (mode 0777 less the umask).
std::string makeOutputFolder(const std::string& folder);

}  // namespace saku
