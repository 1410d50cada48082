// The delivery of the finished text of a subcommand to standard output or to a file.
#pragma once

#include <string>
#include <vector>

#include "files/table_writer.h"

namespace saku::batch {

using saku::Cell;
using saku::exactNumber;
using saku::formatTable;
using saku::integerCell;
using saku::nullCell;
using saku::numberCell;
using saku::Table;
using saku::textCell;
using saku::booleanCell;
using saku::csvLine;
using saku::jsonString;
using saku::jsonObject;

// Writes the whole text to standard output (outputPath empty) or to outputPath, under a
// temporary name renamed into place once complete. Throws BatchError (status 1) naming the
// file when it cannot be written.
void deliver(const std::string& text, const std::string& outputPath);
// The same for a text in pieces (written one after the other, never joined in memory).
void deliver(const std::vector<std::string>& pieces, const std::string& outputPath);

}  // namespace saku::batch
