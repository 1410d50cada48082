// A small data file read whole.
#pragma once

#include <string>

namespace saku {

// Given:     path    the file.
// Returned:  text    its bytes, unchanged (no line-end conversion; emptied first);
//            result  true when the whole file was read; false when it cannot be opened or read
//                    (a folder of that name, a read error): text then holds what was read
//                    before the failure (empty when it could not be opened).
bool readWholeFile(const std::string& path, std::string& text);

}  // namespace saku
