// The export of an eclipse path: while the path map draws, the northern umbral limit, the
// central line and the southern umbral limit are written as point lists (north.prn,
// center.prn, south.prn) in the export directory; afterwards they are joined behind the
// header text echead.prn and a label line into one file named after the year and month
// (199908.llm), and the three lists are deleted.
//
// Files are written with CR LF line ends whatever the host.
// Points are written in degrees-and-minutes notation, d + m/100 (135.5 -> 135.30), with d and
// m both carrying the sign of the value; the label line uses plain decimal degrees.
//
// Failures (a directory that does not exist or cannot be written, a missing echead.prn, a
// write error) never leave a half-written combined file: it is written under a temporary
// name in the export directory and renamed only when complete. The curve files are deleted
// only after the combined file is complete; after a failure they stay, so nothing is lost.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <string>

#include "besselian/besselian_state.h"
#include "eclipse_path/path_curves.h"

namespace saku {

enum class CurveFile : int { kNorth = 0, kCentral = 1, kSouth = 2 };

// One curve file during an export run.
struct CurveFileState {
  std::string path;               // export directory joined with the file name
  std::FILE* file = nullptr;      // open for writing between openCurveFiles and closeCurveFiles
  int16_t pointNumber = 1;        // number of the next point within the current block
  double previousLongitude = -360.0;  // decimal degrees east of the last point written
};

struct PathExport {
  std::string directory;          // export directory ("" = the working directory)
  std::array<CurveFileState, 3> curves;  // indexed by CurveFile
  // Empty while all is well; otherwise one console line that names the file at fault. Once
  // set, the rest of the run writes nothing more and no combined file is made.
  std::string error;
  std::string errorPath;          // the file named at the end of `error`
  std::string llmPath;            // the combined file, once written
};

// The combined file's name: the decimal digits of s * (|year| * 100 + month), s = -1 for a
// negative year, and ".llm": 1999 8 -> "199908.llm", -584 5 -> "-58405.llm", 5 3 -> "503.llm".
std::string llmFileName(int32_t year, int32_t month);

// Given:     directory  the export directory (any length).
// Returned:  ex         reset; the three files created (or emptied) with their block headers.
// Result:    1, or -1 with ex.error set (files already created are closed and kept).
int16_t openCurveFiles(PathExport& ex, const std::string& directory);

// Appends one point (longitude degrees east, latitude degrees north, decimal) to a curve
// file. A jump of more than 150 degrees westward from the previous point (the shadow crossing
// the date line) closes the block with "; " and starts a new one with the file's header.
// Four points fill a line. Does nothing when the file is not open.
void appendCurvePoint(PathExport& ex, CurveFile which, double longitude, double latitude);

// The points of one instant of the path map that the curve files keep: the central line, and
// the umbral limits of side +1 (north.prn) and side -1 (south.prn), whichever way they lie.
void appendPathInstant(PathExport& ex, const PathInstant& instant);

// Closes the three files (the last block is left open, as the combined file closes it).
// A write error found here sets ex.error.
void closeCurveFiles(PathExport& ex);

// Given:     headerPath  the header text (echead.prn) to copy first
//            year, month, day  the eclipse date, truncated to integers
//            point       greatest eclipse, decimal degrees east and north
// Returned:  the combined file <directory>/<llmFileName>: the header, the label line
//            " %8.2f %6.2f %6d.%2d.%2d ;" (latitude raised by 5 degrees unless that reaches 90),
//            then north, center and south, each followed by ";". Then the curve files are
//            deleted and ex.llmPath is set.
// Result:    1, or -1 with ex.error set: nothing is written when ex.error was already set, and
//            on any failure no combined file appears (an older one of the same name stays)
//            and the curve files are kept.
int16_t writeLlmFile(PathExport& ex, const std::string& headerPath, int32_t year, int32_t month,
                     int32_t day, const GeoPoint& point);

// An export run over curves already solved: the curve files in `directory`, every instant
// appended as the path map appends it while it draws, then the combined file (year, month,
// day and greatest eclipse as for writeLlmFile). The same bytes as SAVE for the same curves.
// Result: 1, or -1 with ex.error set.
int16_t exportPathCurves(PathExport& ex, const std::string& directory,
                         const std::string& headerPath, const PathCurves& curves, int32_t year,
                         int32_t month, int32_t day);

// The combined file of an export run over curves already solved, written to a stream with
// nothing on the disk: the same bytes exportPathCurves leaves in <directory>/<llmFileName>.
// Given:     header  the text of echead.prn (its bare LF line ends are written as CR LF)
//            curves, year, month, day  as for exportPathCurves
void writeLlm(std::ostream& out, const std::string& header, const PathCurves& curves,
              int32_t year, int32_t month, int32_t day);

}  // namespace saku
