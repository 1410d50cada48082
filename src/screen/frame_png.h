// A composed frame (640x400, 3 bytes a pixel: red, green, blue; rows top first) as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace saku {

// Writes the frame as an 8-bit RGB PNG, colours exactly as given, under a temporary name
// renamed when complete. False, with a message in error, when the file cannot be written
// (nothing is left then, and an earlier file of that name stays).
bool writeFramePng(const std::string& path, const std::vector<uint8_t>& rgb, std::string& error);

}  // namespace saku
