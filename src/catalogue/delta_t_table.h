// The modern Delta T: a table of today's values (observed since 1620, the Stephenson,
// Morrison and Hohenkerk 2016 model before, its extrapolation after), made by the catalogue
// builder from the Swiss Ephemeris and read from the data file deltat.tab.
//
// File format (text, LF, CR LF or CR line ends):
//   line 1    "# saku Delta T table" and, after it, how the table was made;
//   "#" lines comments, blank lines ignored;
//   rows      "YEAR SECONDS": YEAR the UT instant as a year, 2000 + (JD(UT) - 2451545.0) /
//             365.25, strictly increasing; SECONDS Delta T = TT - UT there, from
//             kLeastTableDeltaT to kGreatestTableDeltaT; every row ends with a line end (a
//             last row without one is taken for a file cut inside its number). Numbers as
//             decimalFromChars reads them, finite; blanks or tabs around and between them;
//             nothing else on the line.
// Between rows Delta T is interpolated linearly; before the first and after the last row it
// goes on along the two end rows. The table must reach from kFirstTableYear to
// kLastTableYear, the UT span of the element catalogue.
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace saku {

class DataFileSource;

inline constexpr double kFirstTableYear = -3001.0;
inline constexpr double kLastTableYear = 4001.0;
// Delta T of any row, SECONDS: no account of the Earth's rotation over the catalogue's
// seven millennia gives more than two days (about 21 hours at -3000) or less than minus an
// hour.
inline constexpr double kLeastTableDeltaT = -3600.0;
inline constexpr double kGreatestTableDeltaT = 172800.0;

struct DeltaTTable {
  std::vector<double> years;    // UT, 2000 + (JD(UT) - 2451545.0) / 365.25
  std::vector<double> seconds;  // Delta T at each year, SECONDS
};

// Given:    in    the table text; name  the file's name, for the message.
// Returned: true, the table and an empty message; or false, the table emptied, and a message
//           that names the file and the line at fault: not a Delta T table (line 1), a row
//           that is not two numbers, more than two numbers, years that do not increase, a
//           Delta T out of range, a last row without a line end, an empty file, a read error,
//           or rows that do not reach from kFirstTableYear to kLastTableYear (at least two).
bool parseDeltaTTable(std::istream& in, const std::string& name, DeltaTTable& table,
                      std::string& message);

// Given:    path    the table file;
//           source  brings the file in before it is opened (the web page); nullptr: on disk.
// Returned: as parseDeltaTTable, the path naming the file; a file that cannot be opened gives
//           false and "PATH: missing or unreadable".
bool readDeltaTTable(const std::string& path, DeltaTTable& table, std::string& message,
                     DataFileSource* source = nullptr);

// Given:    table   a table parseDeltaTTable accepted;
//           yearUT  the instant as a UT year, 2000 + (JD(UT) - 2451545.0) / 365.25.
// Returned: Delta T in SECONDS, linear between the rows around yearUT (a row's own year gives
//           its value exactly); before the first or after the last row along the two end
//           rows. NaN for a NaN yearUT or a table of fewer than two rows.
// Notes:    no state; safe to call from several threads on one table.
double tableDeltaT(const DeltaTTable& table, double yearUT);

// The same, the interval first looked for at row `hint` (from an earlier call: instants
// close together share their interval; table.years.size() for none) and then in the whole
// table; hint is left at the index of the interval's first row (unchanged for a NaN result).
// The result is tableDeltaT's whatever the hint.
double tableDeltaT(const DeltaTTable& table, double yearUT, std::size_t& hint);

}  // namespace saku
