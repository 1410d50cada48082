// The entry point of the program proper: the main loop that owns the run.
#pragma once

#include "common/run_state.h"

namespace saku {

class ScreenLayer;

// Runs the program on an opened platform. `settings` carries what the command line set:
// outputDirectory, argumentCount (the words counted as the original did, the program's name
// included, options not counted) and dataDirectory. Returns the exit status: 0 after END (or
// the end of the input), 1 when the site table or an element file is missing.
int runProgram(ScreenLayer& screen, const RunSettings& commandLine);


}  // namespace saku
