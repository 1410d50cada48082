// The 35 element files: their names and year spans, and the text of one eclipse.
// Part of the catalogue builder (AGPL-3.0-or-later, see README.md); this file uses no ephemeris.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "catalogue/eclipse_record.h"

namespace saku::builder {

// One element file and the Universal-Time date years it holds (astronomical years, inclusive).
struct ElementFileSpan {
  std::string name;  // "ecbc28.PRN" ... "ecad40.PRN"
  int firstYear = 0;
  int lastYear = 0;
};

// The 35 files in ascending order of years: ecbc28 (-3000..-2800) ... ecbc00 (-199..0),
// ecad02 (1..200) ... ecad40 (3801..4000); ecad20 holds 1801..1950 and ecad22 1951..2200.
const std::vector<ElementFileSpan>& elementFileSpans();

// The span holding the year, or nullptr outside -3000..4000.
const ElementFileSpan* spanForYear(int year);
// The span of that exact file name, or nullptr.
const ElementFileSpan* spanByName(std::string_view name);

// The 31 numbers of one eclipse as three lines of 10, 11 and 10 numbers, single blanks,
// each line ended by CR LF. Same doubles give the same bytes.
std::string formatEclipse(const EclipseRecord& record);

// Reads every eclipse of an element file (31 numbers each, any white space between).
// Returns false with a message when the file cannot be opened, holds something that is not a
// number, or ends inside an eclipse.
bool readElementFile(const std::string& path, std::vector<EclipseRecord>* records,
                     std::string* error);

}  // namespace saku::builder
