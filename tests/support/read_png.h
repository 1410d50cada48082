// Reads a PNG that a test compares: the program's screen pictures and the golden frames.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace saku {

// Reads a PNG into RGB (any PNG is converted to 8-bit RGB); width and height in pixels.
// False, with a message in error, when the file cannot be read.
inline bool readFramePng(const std::string& path, std::vector<uint8_t>& rgb, int& width, int& height,
                  std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    error = image.message;
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    error = image.message;
    png_image_free(&image);
    return false;
  }
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return true;
}

}  // namespace saku
