#include "screen/sdl/window_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "catalogue/data_directory.h"
#include "screen/sdl/window_module.h"

#ifndef SAKU_WINDOW_MODULE_RELATIVE
#define SAKU_WINDOW_MODULE_RELATIVE "../lib/saku"
#endif

namespace saku {

namespace fs = std::filesystem;

std::vector<std::string> windowModulePlaces(const std::string& executable) {
  if (executable.empty()) return {};
  const fs::path bin = fs::path(executable).parent_path();
  return {(bin / kWindowModuleName).string(),
          (bin / SAKU_WINDOW_MODULE_RELATIVE / kWindowModuleName).lexically_normal().string()};
}

OpenedWindow openWindow(int scale) {
  OpenedWindow r;
  r.noDisplay = true;  // until the module is loaded
  const std::vector<std::string> places = windowModulePlaces(runningExecutablePath());
  std::string tried;
  WindowEntry entry = nullptr;
  for (const std::string& place : places) {
    std::error_code ec;
    if (!fs::is_regular_file(place, ec)) {
      tried += (tried.empty() ? "" : ", ") + place;
      continue;
    }
    // The module is never unloaded: the window's code lives in it until the program ends.
    void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      r.error = dlerror();
      return r;
    }
    entry = reinterpret_cast<WindowEntry>(dlsym(module, kWindowEntryName));
    if (!entry) {
      r.error = place + " is not the window module of this saku";
      return r;
    }
    break;
  }
  if (!entry) {
    r.error = std::string("the window module ") + kWindowModuleName + " is not installed" +
              (tried.empty() ? std::string(" (the program's own folder is unknown)")
                             : " (looked for " + tried + ")");
    return r;
  }
  WindowOpening opening;
  entry(scale, &opening);
  r.platform.reset(opening.platform);
  r.noDisplay = opening.noDisplay;
  r.error = opening.error;
  return r;
}

}  // namespace saku
