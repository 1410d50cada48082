/*
 * Turns the site given on the command line, or a CSV list of sites, into NamedSite values and
 * makes one of them the session's observer. Single sites pass through siteFromOptions(), which
 * tries coordinates first and then a name through chooseSite(); lists pass through readSiteList(),
 * which gathers its complaints and refuses the list as a whole. Both read numbers with the same
 * hemisphere rules and apply the same limits. Longitudes are east positive here, while the
 * observer stores them west positive. placeObserver() has to be called for a site before its
 * height counts in the session.
 */
#include "batch/site_options.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>

#include "batch/session.h"
#include "local/civil_time.h"
#include "local/site_circumstances.h"

namespace saku::batch {

// A const at namespace scope is local to its file unless declared extern beforehand, so these
// definitions depend on such a declaration to be usable elsewhere.
const OptionSpec kLatOption = {"--lat", "DEG", "latitude of the site, degrees (north positive, or 42.34N)"};
const OptionSpec kLonOption = {"--lon", "DEG", "longitude of the site, degrees (east positive, or 3.70W)"};
const OptionSpec kElevationOption = {
    "--elevation", "METRES",
    "height of the site above sea level (taken as above the ellipsoid; default 0)"};
const OptionSpec kTzOption = {"--tz", "ZONE",
                              "also give every instant in the civil time of the IANA zone\n"
                              "                        ZONE (Europe/Madrid), from the system's tzdata"};
const OptionSpec kSitesOption = {
    "--sites", "FILE",
    "many sites: CSV with a header name,lat,lon[,elevation][,tz] (\"-\": standard input)"};

namespace {

std::string trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// A number with an optional hemisphere letter at its end: letter is 0 without one, else
// 'N', 'S', 'E' or 'W' (the sign then given by it: S and W negative).
double numberWithHemisphere(const std::string& word, const std::string& what, char& letter) {
  // "3.70W" gives the letter W and the number 3.70, returned as -3.70; "42.34 N" works too, since
  // the rest is trimmed again. Which letters fit is left to the caller: a latitude ending in E
  // passes here.
  std::string w = trimmed(word);
  letter = 0;
  if (!w.empty()) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(w.back())));
    if (c == 'N' || c == 'S' || c == 'E' || c == 'W') {
      letter = c;
      w = trimmed(w.substr(0, w.size() - 1));
    }
  }
  double v = parseNumber(w, what);
  if (letter != 0) {
    // "-3.70W" could mean either side of Greenwich, so a sign together with a letter is refused
    // rather than resolved.
    if (v < 0) throw badInput(what + " \"" + word + "\": a hemisphere letter takes no sign");
    if (letter == 'S' || letter == 'W') v = -v;
  }
  return v;
}

void checkRange(double eastLongitude, double latitude, const std::string& word) {
  if (std::fabs(latitude) > 90) throw badInput("latitude of \"" + word + "\" is beyond +-90");
  if (std::fabs(eastLongitude) > 180)
    throw badInput("longitude of \"" + word + "\" is beyond +-180");
}

// The fields of one CSV line (RFC 4180 quotes).
std::vector<std::string> csvFieldsOf(const std::string& line) {
  // Starts with one empty field and adds one at each comma outside quotes, so "a,,b" gives three
  // fields, the middle one empty.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // A doubled quote inside quotes stands for one quote character; the extra step of i keeps
      // its second half from closing the field.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  // Trimming comes after the quotes are gone, so blanks at the ends of a quoted field are lost as
  // well.
  for (std::string& f : fields) f = trimmed(f);
  return fields;
}

void checkZone(const std::string& name, const std::string& what) {
  std::string error;
  // The zone found is dropped: the call only proves that the name is known, and the site keeps the
  // name as text.
  if (!TimeZone::find(name, error).valid()) throw badInput(what + ": " + error);
}

}  // namespace

bool parseCoordinates(const std::string& word, const std::string& what, double& eastLongitude,
                      double& latitude) {
  // A name of location.jpn never holds a comma: a word with one is coordinates.
  const auto comma = word.find(',');
  // The outputs are left untouched, and the caller takes the word as a site name.
  if (comma == std::string::npos) return false;
  const std::string a = trimmed(word.substr(0, comma)), b = trimmed(word.substr(comma + 1));
  auto letterOf = [](const std::string& s) -> char {
    if (s.empty()) return 0;
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(s.back())));
    return c == 'N' || c == 'S' || c == 'E' || c == 'W' ? c : 0;
  };
  const char la = letterOf(a), lb = letterOf(b);
  // With one letter alone the order of the two numbers would be half stated, half assumed.
  if ((la == 0) != (lb == 0))
    throw badInput(what + " \"" + word + "\": give hemisphere letters to both numbers or to neither");
  const bool aIsLat = la == 'N' || la == 'S', bIsLat = lb == 'N' || lb == 'S';
  // Refuses pairs such as "42N,3S" or "3E,42W". After this test exactly one of the two is the
  // latitude.
  if (la != 0 && aIsLat == bIsLat)
    throw badInput(what + " \"" + word + "\": one number takes N or S, the other E or W");
  const bool latFirst = la != 0 && aIsLat;  // without letters: LON,LAT
  // "42.34N,3.70W" and "3.70W,42.34N" both give longitude -3.70 and latitude 42.34, while
  // "3.70,42.34" is read as longitude 3.70.
  const std::string lonText = latFirst ? b : a, latText = latFirst ? a : b;
  char l = 0;
  eastLongitude = numberWithHemisphere(lonText, what + " longitude", l);
  latitude = numberWithHemisphere(latText, what + " latitude", l);
  if (std::fabs(latitude) > 90) throw badInput(what + " latitude " + latText + " is beyond +-90");
  if (std::fabs(eastLongitude) > 180)
    throw badInput(what + " longitude " + lonText + " is beyond +-180");
  return true;
}

// The elevation and zone are read and checked even when no site is named; given then stays false
// and the coordinates must not be taken for a choice.
NamedSite siteFromOptions(Session& session, const Invocation& inv, bool& given) {
  NamedSite s;
  s.cityNumber = kTypedSite;
  given = false;
  const bool lat = inv.has("--lat"), lon = inv.has("--lon");
  if (inv.has("--site") && (lat || lon)) throw badInput("give --site or --lat/--lon, not both");
  if (lat != lon) throw badInput(lat ? "--lat needs --lon" : "--lon needs --lat");
  if (lat) {
    char l = 0;
    s.latitude = numberWithHemisphere(inv.values.at("--lat"), "--lat", l);
    // numberWithHemisphere() accepts all four letters, so the wrong pair is caught here.
    if (l == 'E' || l == 'W') throw badInput("--lat takes N or S");
    s.eastLongitude = numberWithHemisphere(inv.values.at("--lon"), "--lon", l);
    if (l == 'N' || l == 'S') throw badInput("--lon takes E or W");
    checkRange(s.eastLongitude, s.latitude, inv.values.at("--lat") + "," + inv.values.at("--lon"));
    s.name = inv.values.at("--lat") + "," + inv.values.at("--lon");
    given = true;
  } else if (inv.has("--site")) {
    const std::string& word = inv.values.at("--site");
    s.name = word;
    if (!parseCoordinates(word, "--site", s.eastLongitude, s.latitude)) {
      // Sets the session's observer as a side effect, and the coordinates are read back from there
      // with the longitude's sign turned. Typed coordinates leave the observer alone.
      chooseSite(session, word);  // a name of location.jpn
      s.eastLongitude = -session.work.site.observer.westLongitude;
      s.latitude = session.work.site.observer.latitude;
      s.cityNumber = session.work.site.observer.cityNumber;
    }
    given = true;
  }
  s.elevation = inv.number("--elevation", 0.0);
  if (s.elevation < -500 || s.elevation > 100000)
    throw badInput("--elevation is taken from -500 to 100000 metres");
  if (inv.has("--tz")) {
    s.tz = inv.values.at("--tz");
    checkZone(s.tz, "--tz");
  }
  return s;
}

std::vector<NamedSite> readSiteList(const std::string& path, const std::string& defaultTz,
                                   double defaultElevation) {
  std::ifstream file;
  std::istream* in = &std::cin;
  if (path != "-") {
    file.open(path, std::ios::binary);
    if (!file) throw badInput("--sites " + path + " cannot be read");
    in = &file;
  }
  const std::string where = path == "-" ? "standard input" : path;
  std::vector<NamedSite> sites;
  std::vector<std::string> errors;
  std::map<std::string, int> columns;
  std::map<std::string, std::string> zonesChecked;  // name -> error ("" when known)
  int lineNumber = 0;
  bool header = false;
  // Keeps 20 complaints and one "..." in place of the rest, so a long faulty file gives a short
  // message.
  auto bad = [&](const std::string& why) {
    if (errors.size() < 20) errors.push_back("line " + std::to_string(lineNumber) + ": " + why);
    else if (errors.size() == 20) errors.push_back("...");
  };
  for (std::string line; std::getline(*in, line);) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string t = trimmed(line);
    // Blank lines and lines beginning with # are skipped but counted, so the numbers in messages
    // match the file.
    if (t.empty() || t[0] == '#') continue;
    const std::vector<std::string> f = csvFieldsOf(line);
    if (!header) {
      header = true;
      for (std::size_t i = 0; i < f.size(); ++i) {
        std::string name;
        for (char c : f[i]) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name != "name" && name != "lat" && name != "lon" && name != "elevation" && name != "tz")
          bad("unknown column \"" + f[i] + "\" (name, lat, lon, elevation, tz)");
        else if (columns.count(name))
          bad("column \"" + name + "\" twice");
        else
          columns[name] = static_cast<int>(i);
      }
      for (const char* needed : {"name", "lat", "lon"})
        if (!columns.count(needed)) bad(std::string("the header lacks the column ") + needed);
      // Without a sound header the fields of the rows cannot be assigned, so reading stops here.
      if (!errors.empty()) break;
      continue;
    }
    // An absent column and a row that ends early both read as empty, which is how optional fields
    // fall back to their defaults.
    auto field = [&](const char* column) -> std::string {
      const auto it = columns.find(column);
      if (it == columns.end() || it->second >= static_cast<int>(f.size())) return "";
      return f[it->second];
    };
    // The header had no unknown or repeated name, or reading would have stopped, so columns.size()
    // equals its number of fields.
    if (f.size() > columns.size()) {
      bad("more fields than the header names");
      continue;
    }
    NamedSite s;
    s.cityNumber = kTypedSite;
    s.name = field("name");
    // What is thrown for one row becomes a numbered complaint, and reading goes on to show further
    // faults in the same run.
    try {
      char l = 0;
      s.latitude = numberWithHemisphere(field("lat"), "lat", l);
      if (l == 'E' || l == 'W') throw badInput("lat takes N or S");
      s.eastLongitude = numberWithHemisphere(field("lon"), "lon", l);
      if (l == 'N' || l == 'S') throw badInput("lon takes E or W");
      checkRange(s.eastLongitude, s.latitude, field("lat") + "," + field("lon"));
      const std::string e = field("elevation");
      s.elevation = e.empty() ? defaultElevation : parseNumber(e, "elevation");
      if (s.elevation < -500 || s.elevation > 100000)
        throw badInput("elevation " + e + " is beyond -500 to 100000 metres");
      s.tz = field("tz").empty() ? defaultTz : field("tz");
      if (!s.tz.empty()) {
        // Each zone name is looked up once, however many rows use it; a bad one is still reported
        // for each row.
        auto it = zonesChecked.find(s.tz);
        if (it == zonesChecked.end()) {
          std::string error;
          TimeZone::find(s.tz, error);
          it = zonesChecked.emplace(s.tz, error).first;
        }
        if (!it->second.empty()) throw badInput(it->second);
      }
    } catch (const BatchError& e) {
      bad(e.what());
      continue;
    }
    sites.push_back(s);
  }
  // "no site" is added only when nothing else went wrong, as rows that failed have already
  // explained the empty list.
  if (!header) errors.push_back("no header line (name,lat,lon[,elevation][,tz])");
  else if (errors.empty() && sites.empty()) errors.push_back("no site");
  if (!errors.empty()) {
    std::string message = "--sites " + where + " refused:";
    for (const std::string& e : errors) message += "\n  " + e;
    throw badInput(message);
  }
  return sites;
}

// Replaces the session's current observer, so with a list it is called anew for each site before
// computing.
void placeObserver(Session& session, const NamedSite& site) {
  setObserverWithHeight(session.work.site, static_cast<int16_t>(site.cityNumber), site.eastLongitude,
                        site.latitude, site.elevation);
}

}  // namespace saku::batch
