// A small data file read whole.
#pragma once

#include <string>

namespace saku {

// Given:     path  the file
// Returned:  text  its bytes (emptied first)
// Result:    true when the whole file was read; false when it cannot be opened or read (a
//            folder of that name, a read error), text then holds what was read before.
bool readWholeFile(const std::string& path, std::string& text);

}  // namespace saku
