// Opens the window through the window module (window_module.h), which is looked for beside
// the running program (the build folder) and in the installed module folder relative to the
// program's bin/ folder (../lib/saku, or the folder the installation chose).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "screen/platform.h"

namespace saku {

// The result of openWindow(): the window, or why there is none.
struct OpenedWindow {
  std::unique_ptr<Platform> platform;  // null when no window could be opened
  // True when the display cannot be opened, or the module (or SDL) cannot be loaded; false
  // when the display was there but the window failed.
  bool noDisplay = false;
  std::string error;  // why platform is null
};

// The paths tried for the module, in order, for the program at executable (its full path).
// Empty when executable is empty.
std::vector<std::string> windowModulePlaces(const std::string& executable);

// Loads the module (once; it stays loaded) and opens a window of 640 x 400 pixels times scale.
OpenedWindow openWindow(int scale);

}  // namespace saku
