// The window module: the SDL2 window presenter as a shared object of its own
// (saku-window.so), which saku loads only when it opens a window. A subcommand, --help,
// --version and a headless run thus never load SDL or the libraries it brings.
//
// The module exports one C function, kWindowEntryName; saku and the module are built
// together from the same sources, and the name carries the version of this interface, so a
// module of another build is refused when it does not match.
#pragma once

#include <string>

namespace saku {

class Platform;

// What an attempt to open the window gives back.
struct WindowOpening {
  Platform* platform = nullptr;  // the window presenter (the caller owns it), or null
  bool noDisplay = false;        // null because no display can be opened here
  std::string error;             // why platform is null (SDL's words)
};

// The entry point: opens a window of 640 x 400 pixels times scale into *result.
using WindowEntry = void (*)(int scale, WindowOpening* result);
inline constexpr const char* kWindowEntryName = "saku_window_open_v1";
// The module's file name.
inline constexpr const char* kWindowModuleName = "saku-window.so";

}  // namespace saku
