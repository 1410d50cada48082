#include "eclipse_path/path_export.h"

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <utility>

#include "eclipse_path/feature_text.h"
#include "files/file_paths.h"
#include "text/text_cells.h"
#include "text/time_format.h"

namespace saku {
namespace {

constexpr const char* kCurveNames[3] = {"north.prn", "center.prn", "south.prn"};
constexpr const char* kBlockHeaders[3] = {"poly 90 * * \r\n", "poly 91 * * \r\n",
                                          "poly 90 * * \r\n"};

// The value in degrees-and-minutes notation as " %8.2f" prints it: 135.5 -> 135.30,
// -135.5 -> -135.30. The minutes are rounded to whole ones and carried: 35.999 (35 deg
// 59.94 min) becomes 36.00, never 35.60.
double degreesMinutes(double v) {
  double d = 0, m = 0;
  degreesToShownDM(v, 0, d, m);
  return d + m / 100.0;
}

// Copies a text file into the combined file. Line ends come out as CR LF: a CR LF pair stays
// as it is and a bare LF (a header edited on a Unix machine) gains its CR, so the combined
// file has one kind of line end throughout.
bool copyText(std::FILE* from, std::FILE* to) {
  char buffer[4096];
  bool previousCr = false;
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, from)) > 0) {
    for (std::size_t i = 0; i < n; ++i) {
      const char c = buffer[i];
      if (c == '\n' && !previousCr) std::fputc('\r', to);
      std::fputc(c, to);
      previousCr = c == '\r';
    }
  }
  return !std::ferror(from) && !std::ferror(to);
}

// Keeps the first failure: its message ends with the path of the file at fault.
void fail(PathExport& ex, const std::string& what, const std::string& path) {
  if (!ex.error.empty()) return;
  ex.error = what + path;
  ex.errorPath = path;
}

void closeQuietly(std::FILE*& f) {
  if (f != nullptr) std::fclose(f);
  f = nullptr;
}

// The text one point adds to its curve: a new block first when the point lies more than 150
// degrees west of the one before (the shadow crossing the date line; the start value -360
// keeps the first point in the first block), then the point; four points fill a line.
void appendPointText(std::string& out, int curve, int16_t& pointNumber, double& previousLongitude,
                     double longitude, double latitude) {
  if (longitude - previousLongitude < -150.0) {
    out += "; \r\n";
    out += kBlockHeaders[curve];
    pointNumber = 1;
  }
  previousLongitude = longitude;
  // " %8.2f %8.2f ": any double prints whole (a damaged point may have hundreds of digits).
  for (const double v : {degreesMinutes(longitude), degreesMinutes(latitude)}) {
    const std::size_t at = out.size() + 1;
    out += ' ';
    appendFixed(out, v, 2);
    if (out.size() - at < 8) out.insert(at, 8 - (out.size() - at), ' ');
  }
  out += ' ';
  if (pointNumber % 4 == 0) out += "\r\n";
  ++pointNumber;
}

// The label line: greatest eclipse in decimal degrees (the latitude raised by 5 degrees
// unless that reaches 90) and the date.
std::string labelLine(const GeoPoint& point, int32_t year, int32_t month, int32_t day) {
  double labelLatitude = point.latitude;
  if (labelLatitude + 5.0 < 90.0) labelLatitude += 5.0;
  return strprintf(" %8.2f %6.2f %6d.%2d.%2d ;\r\n", wrapLongitude(point.longitude), labelLatitude,
                   static_cast<int>(static_cast<int16_t>(year)),
                   static_cast<int>(static_cast<int16_t>(month)),
                   static_cast<int>(static_cast<int16_t>(day)));
}

}  // namespace


std::string llmFileName(int32_t year, int32_t month) {
  const int32_t magnitude = (year < 0 ? -year : year) * 100 + month;
  const int32_t number = year < 0 ? -magnitude : magnitude;
  return std::to_string(number) + ".llm";
}

int16_t openCurveFiles(PathExport& ex, const std::string& directory) {
  for (CurveFileState& c : ex.curves) closeQuietly(c.file);
  ex = PathExport{};
  ex.directory = directory;
  for (int i = 0; i < 3; ++i) {
    CurveFileState& c = ex.curves[i];
    c.path = joinPath(directory, kCurveNames[i]);
    c.file = std::fopen(c.path.c_str(), "wb");
    if (c.file == nullptr) {
      fail(ex, "SAVE: cannot create ", c.path);
      for (CurveFileState& open : ex.curves) closeQuietly(open.file);
      return -1;
    }
    std::fputs(kBlockHeaders[i], c.file);
  }
  return 1;
}

void appendCurvePoint(PathExport& ex, CurveFile which, double longitude, double latitude) {
  const int i = static_cast<int>(which);
  CurveFileState& c = ex.curves[i];
  if (c.file == nullptr) return;
  std::string text;
  appendPointText(text, i, c.pointNumber, c.previousLongitude, longitude, latitude);
  std::fwrite(text.data(), 1, text.size(), c.file);
}

void appendPathInstant(PathExport& ex, const PathInstant& instant) {
  const std::pair<const CurveSample&, CurveFile> curves[3] = {
      {instant.central, CurveFile::kCentral},
      {instant.umbral[0], CurveFile::kNorth},
      {instant.umbral[1], CurveFile::kSouth}};
  for (const auto& [sample, file] : curves)
    if (sample.found) appendCurvePoint(ex, file, sample.point.longitude, sample.point.latitude);
}

void closeCurveFiles(PathExport& ex) {
  for (CurveFileState& c : ex.curves) {
    if (c.file == nullptr) continue;
    const bool bad = std::ferror(c.file) != 0;
    const bool closeFailed = std::fclose(c.file) != 0;
    c.file = nullptr;
    if (bad || closeFailed) fail(ex, "SAVE: cannot write ", c.path);
  }
}

int16_t writeLlmFile(PathExport& ex, const std::string& headerPath, int32_t year, int32_t month,
                     int32_t day, const GeoPoint& point) {
  ex.llmPath.clear();
  if (!ex.error.empty()) return -1;

  std::FILE* header = std::fopen(headerPath.c_str(), "rb");
  if (header == nullptr) {
    fail(ex, "SAVE: header file missing: ", headerPath);
    return -1;
  }
  std::FILE* curves[3] = {nullptr, nullptr, nullptr};
  auto closeInputs = [&] {
    closeQuietly(header);
    for (std::FILE*& f : curves) closeQuietly(f);
  };
  for (int i = 0; i < 3; ++i) {
    curves[i] = std::fopen(ex.curves[i].path.c_str(), "rb");
    if (curves[i] == nullptr) {
      fail(ex, "SAVE: cannot read ", ex.curves[i].path);
      closeInputs();
      return -1;
    }
  }

  const std::string finalPath = joinPath(ex.directory, llmFileName(year, month));
  const std::string partPath = finalPath + ".tmp";
  std::FILE* out = std::fopen(partPath.c_str(), "wb");
  if (out == nullptr) {
    fail(ex, "SAVE: cannot create ", partPath);
    closeInputs();
    return -1;
  }

  bool ok = copyText(header, out);
  const std::string label = labelLine(point, year, month, day);
  std::fwrite(label.data(), 1, label.size(), out);
  for (std::FILE* f : curves) {
    ok = copyText(f, out) && ok;
    std::fputs(";\r\n", out);
  }
  ok = !std::ferror(out) && ok;
  ok = std::fclose(out) == 0 && ok;
  closeInputs();

  if (!ok) {
    std::remove(partPath.c_str());
    fail(ex, "SAVE: cannot write ", finalPath);
    return -1;
  }
  if (std::rename(partPath.c_str(), finalPath.c_str()) != 0) {
    std::remove(partPath.c_str());
    fail(ex, "SAVE: cannot create ", finalPath);
    return -1;
  }
  for (const CurveFileState& c : ex.curves) std::remove(c.path.c_str());
  ex.llmPath = finalPath;
  return 1;
}

int16_t exportPathCurves(PathExport& ex, const std::string& directory,
                         const std::string& headerPath, const PathCurves& curves, int32_t year,
                         int32_t month, int32_t day) {
  if (openCurveFiles(ex, directory) != 1) return -1;
  for (const PathInstant& instant : curves.instants) appendPathInstant(ex, instant);
  closeCurveFiles(ex);
  return writeLlmFile(ex, headerPath, year, month, day, curves.frame.greatest.place);
}

void writeLlm(std::ostream& out, const std::string& header, const PathCurves& curves,
              int32_t year, int32_t month, int32_t day) {
  std::string text;
  text.reserve(header.size() + 64 * 1024);
  bool previousCr = false;
  for (const char c : header) {
    if (c == '\n' && !previousCr) text += '\r';
    text += c;
    previousCr = c == '\r';
  }
  text += labelLine(curves.frame.greatest.place, year, month, day);
  std::string lists[3];
  int16_t pointNumber[3] = {1, 1, 1};
  double previousLongitude[3] = {-360.0, -360.0, -360.0};
  for (int i = 0; i < 3; ++i) lists[i] = kBlockHeaders[i];
  for (const PathInstant& instant : curves.instants) {
    const std::pair<const CurveSample&, CurveFile> samples[3] = {
        {instant.central, CurveFile::kCentral},
        {instant.umbral[0], CurveFile::kNorth},
        {instant.umbral[1], CurveFile::kSouth}};
    for (const auto& [sample, file] : samples) {
      if (!sample.found) continue;
      const int i = static_cast<int>(file);
      appendPointText(lists[i], i, pointNumber[i], previousLongitude[i], sample.point.longitude,
                      sample.point.latitude);
    }
  }
  for (const std::string& list : lists) text += list + ";\r\n";
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace saku
