#include "screen/frame_png.h"

#include <png.h>

#include <cstring>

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
  if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), kScreenWidth * 3, nullptr)) {
    error = image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

bool readFramePng(const std::string& path, std::vector<uint8_t>& rgb, int& width, int& height,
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
