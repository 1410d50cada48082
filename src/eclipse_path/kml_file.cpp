/*
 * Turns the features of an eclipse path into a KML document: a head with the title, the optional
 * Delta T data and one shared style per feature kind, then one placemark per feature, then the
 * closing tags. pathKmlPieces builds the head itself and gives the placemarks to featureTexts,
 * which may spread them over worker threads; pathKml joins the pieces into one string. Each
 * placemark gets its name, its time or time span, a link to its kind's style, its data values and
 * last its geometry. Instants pass through one function that turns hours from t0 into xsd:dateTime
 * text.
 */
#include "eclipse_path/kml_file.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/palette.h"
#include "eclipse_path/curve_colours.h"
#include "eclipse_path/feature_text.h"
#include "eclipse_path/path_features.h"

namespace saku {
namespace {

// KML colours are aabbggrr; the palette's intensities are 0-15.
std::string kmlColour(int paletteNumber, int alpha) {
  // The mask keeps the index within 0-15, so that 17 reads entry 1.
  const PaletteEntry& p = kPalette[paletteNumber & 0x0F];
  char text[16];
  // 17 is 255 / 15, so an intensity of 15 becomes ff and 8 becomes 88 (136).
  std::snprintf(text, sizeof text, "%02x%02x%02x%02x", alpha, p.b * 17, p.g * 17, p.r * 17);
  return text;
}

// The UT text of an instant t (hours TD from t0) as xsd:dateTime.
using KmlInstant = std::function<std::string(double t)>;

void kmlCoordinates(std::string& out, const FeatureRing& ring) {
  out += "<coordinates>";
  {
    // The tail hands over its last characters when it is destroyed, so this block must end before
    // the closing tag is appended; otherwise the tag would land ahead of them.
    TextTail tail(out);
    // Positions are longitude,latitude pairs with a space between them, none before the first; an
    // empty ring leaves the element empty.
    for (std::size_t i = 0; i < ring.size(); ++i) appendPosition(tail, ring[i], ',', i ? " " : "", "");
  }
  out += "</coordinates>";
}

// A feature of one part is written bare; with several, the parts share one MultiGeometry, so that
// the placemark still has a single geometry.
void kmlGeometry(std::string& out, const PathFeature& f) {
  const bool multi = f.parts.size() > 1;
  if (multi) out += "<MultiGeometry>";
  for (const FeatureRing& part : f.parts) {
    if (isPointKind(f.kind)) {
      out += "<Point>";
      kmlCoordinates(out, part);
      out += "</Point>";
    } else if (isPolygonKind(f.kind)) {
      // Each part is a polygon of its own with an outer boundary and no holes. The vertices are
      // written as they come, so a ring must arrive with its first vertex repeated at the end, as
      // KML asks of a LinearRing.
      out += "<Polygon><outerBoundaryIs><LinearRing>";
      kmlCoordinates(out, part);
      out += "</LinearRing></outerBoundaryIs></Polygon>";
    } else {
      // With tessellate the line follows the ground instead of cutting straight through the
      // terrain between distant vertices.
      out += "<LineString><tessellate>1</tessellate>";
      kmlCoordinates(out, part);
      out += "</LineString>";
    }
  }
  if (multi) out += "</MultiGeometry>";
}

std::string placeText(const GeoPoint& p) {
  char text[64];
  // The remainder lies from -180 to 180; its sign then picks the letter, and the number is printed
  // without it.
  const double lon = std::remainder(p.longitude, 360.0);  // the solvers may give 182.4 for -177.6
  std::snprintf(text, sizeof text, "%.4f %s, %.4f %s", std::fabs(lon), lon < 0 ? "W" : "E",
                std::fabs(p.latitude), p.latitude < 0 ? "S" : "N");
  return text;
}

// Returns plain text with line feeds, not yet escaped: placemarkKml escapes it as a whole. The
// duration here is in hours and may carry a sign, which is dropped; a width above zero is the test
// for a central phase.
std::string greatestDescription(const PathFrame& frame, const KmlInstant& text) {
  const GreatestEclipse& g = frame.greatest;
  std::string d = "Time: " + text(g.t) + "\nPlace: " + placeText(g.place);
  const double seconds = std::fabs(g.duration) * 3600.0;
  if (g.width > 0.0) {
    // Whole tenths first, so that 299.96 s is 5m00.0s, never 4m60.0s.
    const long long tenths = std::llround(seconds * 10.0);
    // 268.13 s gives 2681 tenths: 2681 / 600 = 4 minutes, 281 / 10 = 28 seconds and 1 tenth,
    // written 4m28.1s.
    appendf(d, "\nDuration: %lldm%02lld.%llds", tenths / 600, tenths % 600 / 10, tenths % 10);
    appendf(d, "\nWidth: %.1f km", g.width);
  } else {
    d += "\nDuration: no central phase\nWidth: no central path";
  }
  appendf(d, "\nMagnitude: %.4f\nGamma: %.5f", g.magnitude, g.gamma);
  return d;
}

// There is no default case, so a compiler can warn when a new kind has no title; a value outside
// the list gives an empty string.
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
    case PathFeatureKind::kGreatestDuration: return "Greatest duration";
    case PathFeatureKind::kMagnitudeIsoline: return "Magnitude";
    case PathFeatureKind::kUmbralOutline: return "Outline of the umbra";
    case PathFeatureKind::kPenumbralOutline: return "Outline of the penumbra";
  }
  return "";
}


// Needs a first part with at least one vertex; the details may be absent, and then the text ends
// after the place.
std::string durationDescription(const PathFeature& f, const KmlInstant& text) {
  const FeatureVertex& v = f.parts[0][0];
  std::string d = "Time: " + text(v.t) + "\nPlace: " + placeText(GeoPoint{v.longitude, v.latitude});
  if (!f.details.empty() && !f.details[0].empty()) {
    const CentralVertexDetails& c = f.details[0][0];
    // This duration is in seconds, unlike the hours in greatestDescription. Rounding to tenths
    // comes before the split, so 299.96 becomes 3000 tenths, 5 minutes and 0 seconds, written
    // 5m00.0s.
    const double tenths = std::round(c.duration * 10.0);
    const int minutes = static_cast<int>(tenths / 600.0);
    appendf(d, "\nDuration: %dm%04.1fs", minutes, (tenths - 600.0 * minutes) / 10.0);
    appendf(d, "\nWidth: %.1f km\nSun altitude: %.1f\nSun azimuth: %.1f", c.width, c.altitude,
            c.azimuth);
  }
  return d;
}

// The name of a placemark: its kind's title, with an isoline's value.
std::string placemarkName(const PathFeature& f) {
  std::string name = kindTitle(f.kind);
  if (f.kind == PathFeatureKind::kMagnitudeIsoline) {
    // The title is replaced, since an isoline may show either quantity; %g drops trailing zeros,
    // as in "Obscuration 0.5".
    name = f.quantity == IsolineQuantity::kObscuration ? "Obscuration" : "Magnitude";
    appendf(name, " %g", f.level);
  }
  return name;
}

// One placemark of the document. date: the shown date, escaped.
void placemarkKml(std::string& out, const PathFeature& f, const PathFrame& frame,
                  const std::string& date, const KmlInstant& instantText) {
  out += "<Placemark><name>";
  out += escapeXml(placemarkName(f));
  out += "</name>";
  // The time and description come from the frame, while the point drawn still comes from the
  // feature's own vertex.
  if (f.kind == PathFeatureKind::kGreatestEclipse) {
    out += "<description>" + escapeXml(greatestDescription(frame, instantText)) +
           "</description>";
    out += "<TimeStamp><when>" + escapeXml(instantText(frame.greatest.t)) +
           "</when></TimeStamp>";
  } else if (f.kind == PathFeatureKind::kGreatestDuration) {
    out += "<description>" + escapeXml(durationDescription(f, instantText)) + "</description>";
    out += "<TimeStamp><when>" + escapeXml(instantText(f.parts[0][0].t)) + "</when></TimeStamp>";
  } else if (f.kind == PathFeatureKind::kUmbralOutline ||
             f.kind == PathFeatureKind::kPenumbralOutline) {
    out += "<TimeStamp><when>" + escapeXml(instantText(f.instant)) + "</when></TimeStamp>";
  } else {
    // The span covers all parts together. The first part must exist and hold a vertex, as it
    // supplies the starting value.
    double first = f.parts.front().front().t, last = first;
    for (const FeatureRing& part : f.parts)
      for (const FeatureVertex& v : part) {
        // fmin and fmax pass over a NaN when the other value is a number, so one vertex without a
        // time does not spoil the span.
        first = std::fmin(first, v.t);
        last = std::fmax(last, v.t);
      }
    out += "<TimeSpan><begin>" + escapeXml(instantText(first)) + "</begin><end>" +
           escapeXml(instantText(last)) + "</end></TimeSpan>";
  }
  // The link must match the id of a Style in the head; both come from pathFeatureKindName.
  out += "<styleUrl>#";
  out += pathFeatureKindName(f.kind);
  out += "</styleUrl><ExtendedData><Data name=\"kind\"><value>";
  out += pathFeatureKindName(f.kind);
  // date arrives escaped; escaping it again would turn &amp; into &amp;amp;.
  out += "</value></Data><Data name=\"date\"><value>" + date + "</value></Data>";
  if (f.kind == PathFeatureKind::kMagnitudeIsoline) {
    out += f.quantity == IsolineQuantity::kObscuration ? "<Data name=\"obscuration\"><value>"
                                                        : "<Data name=\"magnitude\"><value>";
    appendf(out, "%g", f.level);
    out += "</value></Data>";
  }
  out += "</ExtendedData>";
  kmlGeometry(out, f);
  out += "</Placemark>\n";
}

}  // namespace

std::vector<std::string> pathKmlPieces(const PathFrame& frame,
                                       const std::vector<PathFeature>& features,
                                       const EclipseRecord& record, const std::string& title,
                                       const std::string& shownDate, const InstantText& isoText,
                                       const std::string& deltaTModel, PathWorkers* workers) {
  // Worker threads may call this at the same time: each isoText call builds its text with a date
  // memo of its own, so they share no state that changes.
  const KmlInstant instantText = [&isoText](double t) { return xsdDateTime(isoText(t)); };
  const CurveColours colours = curveColoursOf(0);
  std::string out;
  out.reserve(1 << 16);
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n<Document>\n<name>" +
         escapeXml(title) + "</name>\n";
  // An empty model name leaves the element out. The name must be short, because appendf keeps at
  // most 255 bytes, markup included.
  if (!deltaTModel.empty())
    appendf(out,
            "<ExtendedData><Data name=\"delta_t_model\"><value>%s</value></Data>"
            "<Data name=\"delta_t_s\"><value>%.1f</value></Data></ExtendedData>\n",
            escapeXml(deltaTModel).c_str(), frame.deltaT);
  // Relies on the kinds being numbered from 0 with kPenumbralOutline last; a kind added after it
  // would get no Style, and its placemarks would link to nothing.
  for (int k = 0; k <= static_cast<int>(PathFeatureKind::kPenumbralOutline); ++k) {
    const auto kind = static_cast<PathFeatureKind>(k);
    const int colour = featureColour(kind, colours, record.type);
    out += "<Style id=\"";
    out += pathFeatureKindName(kind);
    out += "\">";
    if (isPointKind(kind)) {
      out += "<IconStyle><color>" + kmlColour(colour, 0xff) + "</color></IconStyle>";
    } else {
      out += "<LineStyle><color>" + kmlColour(colour, 0xff) + "</color><width>2</width></LineStyle>";
    }
    // Polygons get a fill as well as the outline above, in the same colour at about half opacity
    // (0x80 of 0xff).
    if (isPolygonKind(kind))
      out += "<PolyStyle><color>" + kmlColour(colour, 0x80) + "</color></PolyStyle>";
    out += "</Style>\n";
  }
  const std::string date = escapeXml(shownDate);
  // Vertex counts stand for the work in each placemark: they order the tasks, heaviest first, and
  // size the reserved text.
  std::vector<std::size_t> weights;
  for (const PathFeature& f : features) weights.push_back(vertexCount(f));
  std::vector<std::string> texts = featureTexts(
      features.size(),
      [&](std::size_t i, std::string& text) {
        // Room for the text at once: a vertex's position is at most 24 characters.
        text.reserve(1024 + weights[i] * 24);
        // Each call appends to its own string and just reads what it shares with the others.
        placemarkKml(text, features[i], frame, date, instantText);
      },
      workers, weights);
  // The head goes in after the placemarks are written, because until then texts[i] has to belong
  // to features[i].
  texts.insert(texts.begin(), std::move(out));
  texts.emplace_back("</Document>\n</kml>\n");
  return texts;
}

std::string pathKml(const PathFrame& frame, const std::vector<PathFeature>& features,
                    const EclipseRecord& record, const std::string& title,
                    const std::string& shownDate, const InstantText& instantText,
                    const std::string& deltaTModel, PathWorkers* workers) {
  return joinedTexts(pathKmlPieces(frame, features, record, title, shownDate, instantText,
                                   deltaTModel, workers));
}

}  // namespace saku
