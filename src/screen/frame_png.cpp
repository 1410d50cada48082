#include "screen/frame_png.h"

#include <png.h>

#include <cstring>
#include <string_view>

#include "files/replacing_file.h"
#include "screen/screen_layer.h"

namespace saku {

bool writeFramePng(const std::string& path, const std::vector<uint8_t>& rgb, std::string& error) {
  if (rgb.size() != static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 3) {
    error = "frame of the wrong size";
    return false;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = kScreenWidth;
  image.height = kScreenHeight;
  image.format = PNG_FORMAT_RGB;
  // No gamma or colour-space conversion: the file holds the palette's values as they are.
  // The picture is made in memory and written like every other file of the program, under a
  // temporary name, so a full disk leaves no broken picture.
  png_alloc_size_t size = 0;
  if (!png_image_write_get_memory_size(image, size, 0, rgb.data(), kScreenWidth * 3, nullptr)) {
    error = image.message;
    png_image_free(&image);
    return false;
  }
  std::vector<unsigned char> bytes(size);
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), kScreenWidth * 3,
                                 nullptr)) {
    error = image.message;
    png_image_free(&image);
    return false;
  }
  ReplacingFile file(path);
  file.write(std::string_view(reinterpret_cast<const char*>(bytes.data()), size));
  if (const int e = file.finish(); e != 0) {
    error = std::strerror(e);
    return false;
  }
  return true;
}

}  // namespace saku
