// The subcommands. Each is described by a CommandSpec (its options, formats and --help text)
// and registered in the table of batch.cpp.
#pragma once

#include "batch/command_line.h"

namespace saku::batch {

const CommandSpec& eclipsesCommand();  // eclipses_command.cpp
const CommandSpec& localCommand();     // local_command.cpp
const CommandSpec& lineCommand();      // line_command.cpp
const CommandSpec& pathCommand();      // path_command.cpp

// The type name of a type code in the tables: partial, total, annular, hybrid,
// total-noncentral, annular-noncentral ("" for a code outside 1-6).
const char* typeWord(double type);

}  // namespace saku::batch
