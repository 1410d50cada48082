#include "map/path_files.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <charconv>
#include <cstdio>
#include <map>
#include <vector>

#include "map/path_features.h"
#include "map/path_map.h"
#include "screen/screen_layer.h"

namespace saku {
namespace {

void appendf(std::string& out, const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n > 0) out.append(buffer, static_cast<std::size_t>(n) < sizeof buffer ? n : sizeof buffer - 1);
}

// Text for XML character data and for JSON strings: the titles and instants are plain, but
// nothing may break the file.
std::string escapeXml(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string escapeJson(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      appendf(out, "\\u%04x", c);
    } else {
      out += c;
    }
  }
  return out;
}

// ---- GeoJSON

// Degrees with six decimals (a tenth of a metre), as printf's %.6f writes them.
void appendDegrees(std::string& out, double v) {
  char buffer[32];
#if defined(__cpp_lib_to_chars)
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 6);
  out.append(buffer, r.ptr);
#else
  // A C++ library without to_chars for doubles (the web build's): printf itself.
  out.append(buffer, std::min<std::size_t>(std::snprintf(buffer, sizeof buffer, "%.6f", v),
                                           sizeof buffer - 1));
#endif
}

void appendPosition(std::string& out, const FeatureVertex& v, char separator) {
  appendDegrees(out, v.longitude);
  out += separator;
  appendDegrees(out, v.latitude);
}

// The curves share their instants: each is turned into text once.
class InstantTexts {
 public:
  explicit InstantTexts(const InstantText& text) : text_(text) {}
  const std::string& operator()(double t) {
    auto it = cache_.find(t);
    if (it == cache_.end()) it = cache_.emplace(t, text_(t)).first;
    return it->second;
  }

 private:
  const InstantText& text_;
  std::map<double, std::string> cache_;
};

void jsonPositions(std::string& out, const FeatureRing& ring) {
  out += '[';
  for (std::size_t i = 0; i < ring.size(); ++i) {
    if (i) out += ',';
    out += '[';
    appendPosition(out, ring[i], ',');
    out += ']';
  }
  out += ']';
}

void jsonTimes(std::string& out, const FeatureRing& ring, InstantTexts& text) {
  out += '[';
  for (std::size_t i = 0; i < ring.size(); ++i) {
    if (i) out += ',';
    out += '"';
    out += escapeJson(text(ring[i].t));
    out += '"';
  }
  out += ']';
}

// coordinates and times_ut of one feature, nested alike; `single` drops the outer list.
void jsonNested(std::string& out, const PathFeature& f, bool times, InstantTexts& text) {
  const bool single = f.parts.size() == 1;
  if (!single) out += '[';
  for (std::size_t p = 0; p < f.parts.size(); ++p) {
    if (p) out += ',';
    // A polygon is a list of rings: here always its one outer ring.
    const bool polygon = isPolygonKind(f.kind);
    if (polygon) out += '[';
    if (times)
      jsonTimes(out, f.parts[p], text);
    else
      jsonPositions(out, f.parts[p]);
    if (polygon) out += ']';
  }
  if (!single) out += ']';
}

const char* geometryType(const PathFeature& f) {
  const bool multi = f.parts.size() > 1;
  if (f.kind == PathFeatureKind::kGreatestEclipse) return "Point";
  if (isPolygonKind(f.kind)) return multi ? "MultiPolygon" : "Polygon";
  return multi ? "MultiLineString" : "LineString";
}

// ---- KML

// KML colours are aabbggrr; the palette's intensities are 0-15.
std::string kmlColour(int paletteNumber, int alpha) {
  const PaletteEntry& p = kPalette[paletteNumber & 0x0F];
  char text[16];
  std::snprintf(text, sizeof text, "%02x%02x%02x%02x", alpha, p.b * 17, p.g * 17, p.r * 17);
  return text;
}

void kmlCoordinates(std::string& out, const FeatureRing& ring) {
  out += "<coordinates>";
  for (std::size_t i = 0; i < ring.size(); ++i) {
    if (i) out += ' ';
    appendPosition(out, ring[i], ',');
  }
  out += "</coordinates>";
}

void kmlGeometry(std::string& out, const PathFeature& f) {
  const bool multi = f.parts.size() > 1;
  if (multi) out += "<MultiGeometry>";
  for (const FeatureRing& part : f.parts) {
    if (f.kind == PathFeatureKind::kGreatestEclipse) {
      out += "<Point>";
      kmlCoordinates(out, part);
      out += "</Point>";
    } else if (isPolygonKind(f.kind)) {
      out += "<Polygon><outerBoundaryIs><LinearRing>";
      kmlCoordinates(out, part);
      out += "</LinearRing></outerBoundaryIs></Polygon>";
    } else {
      out += "<LineString><tessellate>1</tessellate>";
      kmlCoordinates(out, part);
      out += "</LineString>";
    }
  }
  if (multi) out += "</MultiGeometry>";
}

std::string placeText(const GeoPoint& p) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4f %s, %.4f %s", std::fabs(p.longitude),
                p.longitude < 0 ? "W" : "E", std::fabs(p.latitude), p.latitude < 0 ? "S" : "N");
  return text;
}

std::string greatestDescription(const PathFrame& frame, const InstantText& text) {
  const GreatestEclipse& g = frame.greatest;
  std::string d = "Time: " + text(g.t) + "\nPlace: " + placeText(g.place);
  const double seconds = std::fabs(g.duration) * 3600.0;
  if (g.width > 0.0) {
    appendf(d, "\nDuration: %dm%04.1fs", static_cast<int>(seconds / 60.0),
            seconds - 60.0 * std::floor(seconds / 60.0));
    appendf(d, "\nWidth: %.1f km", g.width);
  } else {
    d += "\nDuration: no central phase\nWidth: no central path";
  }
  appendf(d, "\nMagnitude: %.4f\nGamma: %.5f", g.magnitude, g.gamma);
  return d;
}

const char* kindTitle(PathFeatureKind k) {
  switch (k) {
    case PathFeatureKind::kCentralLine: return "Central line";
    case PathFeatureKind::kUmbralLimitNorth: return "Northern limit of the umbra";
    case PathFeatureKind::kUmbralLimitSouth: return "Southern limit of the umbra";
    case PathFeatureKind::kPenumbralLimitNorth: return "Northern limit of the penumbra";
    case PathFeatureKind::kPenumbralLimitSouth: return "Southern limit of the penumbra";
    case PathFeatureKind::kRiseSetCurve: return "Eclipse begins or ends at sunrise or sunset";
    case PathFeatureKind::kMaxAtSunrise: return "Maximum eclipse at sunrise";
    case PathFeatureKind::kMaxAtSunset: return "Maximum eclipse at sunset";
    case PathFeatureKind::kUmbralPath: return "Path of the umbra";
    case PathFeatureKind::kPartialZone: return "Zone of the partial eclipse";
    case PathFeatureKind::kGreatestEclipse: return "Greatest eclipse";
  }
  return "";
}

// The palette number each kind is drawn in on the colour display.
int kindColour(PathFeatureKind k, const PathMapState& colours, double type) {
  const int code = static_cast<int>(type);
  const bool annular = code == kTypeCentralAnnular || code == kTypeNonCentralAnnular;
  switch (k) {
    case PathFeatureKind::kCentralLine: return colours.centralColour;
    case PathFeatureKind::kUmbralLimitNorth:
    case PathFeatureKind::kUmbralLimitSouth:
    case PathFeatureKind::kUmbralPath:
      return annular ? colours.annularColour : colours.totalColour;
    case PathFeatureKind::kPenumbralLimitNorth:
    case PathFeatureKind::kPenumbralLimitSouth:
    case PathFeatureKind::kPartialZone: return colours.penumbralColour;
    case PathFeatureKind::kRiseSetCurve: return colours.horizonColour;
    case PathFeatureKind::kMaxAtSunrise:
    case PathFeatureKind::kMaxAtSunset: return colours.horizonMaxColour;
    case PathFeatureKind::kGreatestEclipse: return kPathMarkerColour;
  }
  return 15;
}

}  // namespace

std::string pathGeoJson(const PathFrame& frame, const std::vector<PathFeature>& features,
                        const std::string& title, const InstantText& instantText) {
  InstantTexts texts(instantText);
  std::string out;
  out.reserve(1 << 17);
  out += "{\"type\":\"FeatureCollection\",\"name\":\"eclipse_path\",\"title\":\"" +
         escapeJson(title) + "\",\"features\":[\n";
  for (std::size_t i = 0; i < features.size(); ++i) {
    const PathFeature& f = features[i];
    out += "{\"type\":\"Feature\",\"properties\":{\"kind\":\"";
    out += pathFeatureKindName(f.kind);
    out += "\",\"times_ut\":";
    if (f.kind == PathFeatureKind::kGreatestEclipse) {
      const GreatestEclipse& g = frame.greatest;
      out += '"' + escapeJson(instantText(g.t)) + '"';
      appendf(out, ",\"magnitude\":%.6f,\"gamma\":%.6f,\"duration_s\":%.1f,\"width_km\":%.1f",
              g.magnitude, g.gamma, std::fabs(g.duration) * 3600.0, g.width);
    } else {
      jsonNested(out, f, true, texts);
    }
    out += "},\"geometry\":{\"type\":\"";
    out += geometryType(f);
    out += "\",\"coordinates\":";
    if (f.kind == PathFeatureKind::kGreatestEclipse) {
      out += '[';
      appendPosition(out, f.parts[0][0], ',');
      out += ']';
    } else
      jsonNested(out, f, false, texts);
    out += "}}";
    out += i + 1 < features.size() ? ",\n" : "\n";
  }
  out += "]}\n";
  return out;
}

std::string pathKml(const PathFrame& frame, const std::vector<PathFeature>& features,
                    const EclipseRecord& record, const std::string& title,
                    const InstantText& instantText) {
  PathMapState colours;
  chooseCurveColours(colours, 0);
  std::string out;
  out.reserve(1 << 16);
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n<Document>\n<name>" +
         escapeXml(title) + "</name>\n";
  for (int k = 0; k <= static_cast<int>(PathFeatureKind::kGreatestEclipse); ++k) {
    const auto kind = static_cast<PathFeatureKind>(k);
    const int colour = kindColour(kind, colours, record.type);
    out += "<Style id=\"";
    out += pathFeatureKindName(kind);
    out += "\">";
    if (kind == PathFeatureKind::kGreatestEclipse) {
      out += "<IconStyle><color>" + kmlColour(colour, 0xff) + "</color></IconStyle>";
    } else {
      out += "<LineStyle><color>" + kmlColour(colour, 0xff) + "</color><width>2</width></LineStyle>";
    }
    if (isPolygonKind(kind))
      out += "<PolyStyle><color>" + kmlColour(colour, 0x80) + "</color></PolyStyle>";
    out += "</Style>\n";
  }
  for (const PathFeature& f : features) {
    out += "<Placemark><name>";
    out += kindTitle(f.kind);
    out += "</name>";
    if (f.kind == PathFeatureKind::kGreatestEclipse) {
      out += "<description>" + escapeXml(greatestDescription(frame, instantText)) +
             "</description>";
      out += "<TimeStamp><when>" + escapeXml(instantText(frame.greatest.t)) +
             "</when></TimeStamp>";
    } else {
      double first = f.parts.front().front().t, last = first;
      for (const FeatureRing& part : f.parts)
        for (const FeatureVertex& v : part) {
          first = std::fmin(first, v.t);
          last = std::fmax(last, v.t);
        }
      out += "<TimeSpan><begin>" + escapeXml(instantText(first)) + "</begin><end>" +
             escapeXml(instantText(last)) + "</end></TimeSpan>";
    }
    out += "<styleUrl>#";
    out += pathFeatureKindName(f.kind);
    out += "</styleUrl><ExtendedData><Data name=\"kind\"><value>";
    out += pathFeatureKindName(f.kind);
    out += "</value></Data></ExtendedData>";
    kmlGeometry(out, f);
    out += "</Placemark>\n";
  }
  out += "</Document>\n</kml>\n";
  return out;
}

}  // namespace saku
