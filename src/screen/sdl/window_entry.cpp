// The entry point of the window module (see window_module.h).
#include <exception>

#include "screen/sdl/sdl_platform.h"
#include "screen/sdl/window_module.h"

extern "C" __attribute__((visibility("default"))) void saku_window_open_v1(
    int scale, saku::WindowOpening* result) {
  *result = {};
  if (!saku::SdlPlatform::displayAvailable()) {
    result->noDisplay = true;
    result->error = saku::SdlPlatform::displayError();
    return;
  }
  try {
    result->platform = new saku::SdlPlatform(scale);
  } catch (const std::exception& e) {
    result->error = e.what();
  }
}
