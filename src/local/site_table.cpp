#include "local/site_table.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "common/text_lines.h"
#include "files/whole_file.h"
#include "text/number_words.h"
#include "text/sjis.h"

namespace saku {

namespace {

constexpr std::size_t kLineBytes = 78;  // bytes of a line that are read, line end not counted
constexpr double kPolarRatio = 0.99664719;
constexpr double kEquatorialRadiusMetres = 6378140.0;
constexpr double kRadiansPerDegree = 0.017453292519943295;

bool isLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The first 78 bytes of a line, never splitting a two-byte character.
std::string_view cutLine(std::string_view line) {
  std::size_t end = 0;
  while (end < line.size()) {
    const std::size_t width =
        isLeadByte(static_cast<unsigned char>(line[end])) && end + 1 < line.size() ? 2 : 1;
    if (end + width > kLineBytes) break;
    end += width;
  }
  return line.substr(0, end);
}

double fieldValue(std::string_view field) {
  std::size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
  return wordToNumber(field.substr(i));
}

CityEntry parseEntry(std::string_view line) {
  CityEntry entry;
  const std::size_t comma = line.find(',');
  entry.rawName = std::string(line.substr(0, comma));
  entry.name = sjisToUtf8(entry.rawName);  // bad bytes become U+FFFD
  if (comma == std::string_view::npos) return entry;

  // ',' and ';' are below 0x40, so they never occur inside a two-byte character.
  double* fields[] = {&entry.eastLongitude, &entry.latitude, &entry.fromYear, &entry.toYear};
  std::size_t start = comma + 1;
  for (double* field : fields) {
    if (start > line.size()) break;  // the previous field ended the line
    std::size_t end = line.find_first_of(",;", start);
    if (end == std::string_view::npos) end = line.size();
    *field = fieldValue(line.substr(start, end - start));
    start = end + 1;
  }
  return entry;
}

// True when the line holds a byte no text file has: a control character other than TAB
// (line ends and Ctrl-Z never reach a line), or DEL.
bool holdsNoText(std::string_view line) {
  for (const char ch : line) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if ((c < 0x20 && c != '\t') || c == 0x7F) return true;
  }
  return false;
}

}  // namespace

int16_t loadCityTable(const std::string& path, CityTable& table, bool notesOnStandardError) {
  std::string text;
  const bool failed = !readWholeFile(path, text);
  if (failed) return -1;

  const std::size_t eof = text.find('\x1A');
  if (eof != std::string::npos) text.resize(eof);

  CityTable read;
  std::string_view rest(text);
  int lineNumber = 0;
  while (!rest.empty()) {
    const std::string_view line = takeTextLine(rest);
    ++lineNumber;
    if (read.count >= kMaxCities) break;  // the rest of the file is not read
    if (holdsNoText(line)) {
      read.damagedLine = lineNumber;
      break;
    }
    if (!line.empty() && line.front() == ';') continue;
    const CityEntry entry = parseEntry(cutLine(line));
    if (!(std::fabs(entry.eastLongitude) <= 180.0) || !(std::fabs(entry.latitude) <= 90.0)) {
      read.skippedLines.push_back(lineNumber);
      continue;
    }
    read.entries.push_back(entry);
    ++read.count;
  }
  table = std::move(read);
  if (notesOnStandardError)
    for (const std::string& note : {skippedSitesNote(table), damagedSitesNote(table)})
      if (!note.empty()) std::fprintf(stderr, "saku: %s (%s)\n", note.c_str(), path.c_str());
  return 1;
}

std::string damagedSitesNote(const CityTable& table) {
  if (table.damagedLine == 0) return "";
  return "location.jpn damaged at line " + std::to_string(table.damagedLine) +
         ": bytes that are no text, read as ended";
}

std::string skippedSitesNote(const CityTable& table) {
  if (table.skippedLines.empty()) return "";
  std::string note = table.skippedLines.size() == 1 ? "location.jpn line " : "location.jpn lines ";
  // The console row holds the first few; the count says how many more there are.
  constexpr std::size_t kNamed = 6;
  for (std::size_t i = 0; i < table.skippedLines.size() && i < kNamed; ++i)
    note += (i ? ", " : "") + std::to_string(table.skippedLines[i]);
  if (table.skippedLines.size() > kNamed)
    note += " and " + std::to_string(table.skippedLines.size() - kNamed) + " more";
  return note + ": longitude or latitude out of range, skipped";
}

void geocentricTerms(double latitudeDegrees, double heightMetres, double& rhoSinPhi,
                     double& rhoCosPhi) {
  const double phi = latitudeDegrees * kRadiansPerDegree;
  const double u = std::atan(kPolarRatio * std::tan(phi));
  rhoSinPhi = kPolarRatio * std::sin(u) + (heightMetres / kEquatorialRadiusMetres) * std::sin(phi);
  rhoCosPhi = std::cos(u) + (heightMetres / kEquatorialRadiusMetres) * std::cos(phi);
}

void restoreObserver(SiteSelection& site) {
  site.ground.westLongitude = site.observer.westLongitude;
  site.ground.latitude = site.observer.latitude;
  site.ground.rhoSinPhi = site.observer.rhoSinPhi;
  site.ground.rhoCosPhi = site.observer.rhoCosPhi;
}

void setObserver(SiteSelection& site, int16_t cityNumber, double eastLongitude,
                 double latitude) {
  ObserverSite& o = site.observer;
  o.cityNumber = cityNumber;
  o.westLongitude = -eastLongitude;
  o.latitude = latitude;
  geocentricTerms(latitude, 0.0, o.rhoSinPhi, o.rhoCosPhi);
  site.ground.height = 0;
  restoreObserver(site);
}

}  // namespace saku
