// The batch front end: `saku SUBCOMMAND ...` computes what the screens show and writes it as
// a table, CSV or JSON (or the path formats) for scripts and other programs. Without a
// subcommand as its first word, saku is the interactive program.
#pragma once

#include <string>
#include <string_view>

namespace saku::batch {

// True when the word names a subcommand (only the exact name: a directory of that name is
// reached as ./NAME).
bool isSubcommand(std::string_view word);

// The subcommands with their one-line summaries, one per line, for saku --help.
std::string subcommandList();

// Runs the subcommand args[0] with its options args[1..count-1]. Returns the exit status:
// 0 done, 1 a data file is missing or the output could not be written, 2 bad input. Every
// failure is one line on standard error; nothing half-written is left behind.
int runSubcommand(int count, char** args);

}  // namespace saku::batch
