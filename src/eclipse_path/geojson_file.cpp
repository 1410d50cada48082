#include "eclipse_path/geojson_file.h"

#include <cmath>
#include <string>
#include <vector>

#include "eclipse_path/feature_text.h"
#include "eclipse_path/path_features.h"

namespace saku {
namespace {

void jsonPositions(std::string& out, const FeatureRing& ring) {
  TextTail tail(out);
  for (std::size_t i = 0; i < ring.size(); ++i)
    appendPosition(tail, ring[i], ',', i ? ",[" : "[[", i + 1 < ring.size() ? "]" : "]]");
  if (ring.empty()) tail.flush() += "[]";
}

// The instants' texts need no escapes: digits, signs, colons, a point, T and Z.
void jsonTimes(std::string& out, const FeatureRing& ring, InstantTexts& text) {
  TextTail tail(out);
  char* p = tail.room();
  *p++ = '[';
  for (std::size_t i = 0; i < ring.size(); ++i) {
    if (i) *p++ = ',';
    *p++ = '"';
    p = text.put(p, ring[i].t);
    *p++ = '"';
    tail.done(p);
    p = tail.room();
  }
  *p++ = ']';
  tail.done(p);
}

// A number, or null where it is not finite.
// Two decimals; a value that rounds to zero is written 0.00, never -0.00.
void jsonNumber(TextTail& tail, const char* before, double v) {
  if (!std::isfinite(v)) {
    char* p = tail.room();
    for (const char* c : {before, "null"})
      while (*c != '\0') *p++ = *c++;
    tail.done(p);
    return;
  }
  if (std::fabs(v) < 0.005) v = 0.0;
  appendFixed(tail, before, v, 2);
}

void jsonNumber(std::string& out, double v) {
  TextTail tail(out);
  jsonNumber(tail, "", v);
}

// One of the central line's details at every vertex, nested as the coordinates are.
void jsonDetails(std::string& out, const PathFeature& f, double CentralVertexDetails::*field) {
  const bool single = f.parts.size() == 1;
  if (!single) out += '[';
  for (std::size_t p = 0; p < f.details.size(); ++p) {
    if (p) out += ',';
    TextTail tail(out);
    for (std::size_t i = 0; i < f.details[p].size(); ++i)
      jsonNumber(tail, i ? "," : "[", f.details[p][i].*field);
    char* end = tail.room();
    if (f.details[p].empty()) *end++ = '[';
    *end++ = ']';
    tail.done(end);
  }
  if (!single) out += ']';
}

void jsonPointDetails(std::string& out, const CentralVertexDetails& d) {
  out += ",\"duration_s\":";
  jsonNumber(out, d.duration);
  out += ",\"width_km\":";
  jsonNumber(out, d.width);
  out += ",\"sun_altitude\":";
  jsonNumber(out, d.altitude);
  out += ",\"sun_azimuth\":";
  jsonNumber(out, d.azimuth);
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
  if (isPointKind(f.kind)) return "Point";
  if (isPolygonKind(f.kind)) return multi ? "MultiPolygon" : "Polygon";
  return multi ? "MultiLineString" : "LineString";
}

// One feature of the collection up to its properties. date: the shown date, escaped.
void featurePropertiesJson(std::string& out, const PathFeature& f, const PathFrame& frame,
                 const std::string& date, const InstantText& instantText, InstantTexts& times) {
  out += "{\"type\":\"Feature\",\"properties\":{\"kind\":\"";
  out += pathFeatureKindName(f.kind);
  out += "\",\"date\":\"" + date + "\",\"times_ut\":";
  if (f.kind == PathFeatureKind::kGreatestEclipse) {
    const GreatestEclipse& g = frame.greatest;
    out += '"' + escapeJson(instantText(g.t)) + '"';
    appendf(out, ",\"magnitude\":%.6f,\"gamma\":%.6f", g.magnitude, g.gamma);
    // No central phase (a partial eclipse, or an axis that misses the Earth): no duration
    // and no width, rather than zeros that read as measured.
    if (g.width > 0.0)
      appendf(out, ",\"duration_s\":%.1f,\"width_km\":%.1f", std::fabs(g.duration) * 3600.0,
              g.width);
    else
      out += ",\"duration_s\":null,\"width_km\":null";
  } else if (f.kind == PathFeatureKind::kGreatestDuration) {
    out += '"' + escapeJson(instantText(f.parts[0][0].t)) + '"';
    if (!f.details.empty() && !f.details[0].empty()) jsonPointDetails(out, f.details[0][0]);
  } else if (f.kind == PathFeatureKind::kUmbralOutline ||
             f.kind == PathFeatureKind::kPenumbralOutline) {
    out += '"' + escapeJson(instantText(f.instant)) + '"';
  } else {
    jsonNested(out, f, true, times);
  }
  if (f.kind == PathFeatureKind::kMagnitudeIsoline)
    appendf(out, f.quantity == IsolineQuantity::kObscuration ? ",\"obscuration\":%g"
                                                              : ",\"magnitude\":%g",
            f.level);
  if (f.kind == PathFeatureKind::kCentralLine && f.details.size() == f.parts.size()) {
    out += ",\"duration_s\":";
    jsonDetails(out, f, &CentralVertexDetails::duration);
    out += ",\"width_km\":";
    jsonDetails(out, f, &CentralVertexDetails::width);
    out += ",\"sun_altitude\":";
    jsonDetails(out, f, &CentralVertexDetails::altitude);
    out += ",\"sun_azimuth\":";
    jsonDetails(out, f, &CentralVertexDetails::azimuth);
  }
}

// The rest of it: its geometry.
void featureGeometryJson(std::string& out, const PathFeature& f, InstantTexts& times) {
  out += "},\"geometry\":{\"type\":\"";
  out += geometryType(f);
  out += "\",\"coordinates\":";
  if (isPointKind(f.kind)) {
    out += '[';
    appendPosition(out, f.parts[0][0], ',');
    out += ']';
  } else
    jsonNested(out, f, false, times);
  out += "}}";
}

}  // namespace

std::vector<std::string> pathGeoJsonPieces(const PathFrame& frame,
                                           const std::vector<PathFeature>& features,
                                           const std::string& title, const std::string& shownDate,
                                           const InstantText& instantText,
                                           const std::string& deltaTModel, PathWorkers* workers) {
  std::string out;
  out += "{\"type\":\"FeatureCollection\",\"name\":\"eclipse_path\",\"title\":\"" +
         escapeJson(title) + "\",";
  if (!deltaTModel.empty())
    appendf(out, "\"delta_t_model\":\"%s\",\"delta_t_s\":%.1f,", escapeJson(deltaTModel).c_str(),
            frame.deltaT);
  out += "\"features\":[\n";
  const std::string date = escapeJson(shownDate);
  // Each feature in two pieces, its properties (the instants) and its geometry.
  std::vector<std::size_t> weights;
  for (const PathFeature& f : features) weights.insert(weights.end(), 2, vertexCount(f));
  std::vector<std::string> texts = featureTexts(
      2 * features.size(),
      [&](std::size_t k, std::string& text) {
        const std::size_t i = k / 2;
        InstantTexts times(instantText);
        // Room for the text at once: a vertex's position is at most 25 characters, its
        // instant 25, or 28 with an expanded year (an outline has one for all), and the
        // central line's four details about 8 each.
        const PathFeatureKind kind = features[i].kind;
        const bool outline =
            kind == PathFeatureKind::kUmbralOutline || kind == PathFeatureKind::kPenumbralOutline;
        const std::size_t perVertex =
            k % 2 == 1 ? 25 : outline ? 0 : kind == PathFeatureKind::kCentralLine ? 28 + 34 : 28;
        text.reserve(256 + weights[k] * perVertex);
        if (k % 2 == 0) {
          featurePropertiesJson(text, features[i], frame, date, instantText, times);
        } else {
          featureGeometryJson(text, features[i], times);
          text += i + 1 < features.size() ? ",\n" : "\n";
        }
      },
      workers, weights);
  texts.insert(texts.begin(), std::move(out));
  texts.emplace_back("]}\n");
  return texts;
}

std::string pathGeoJson(const PathFrame& frame, const std::vector<PathFeature>& features,
                        const std::string& title, const std::string& shownDate,
                        const InstantText& instantText, const std::string& deltaTModel,
                        PathWorkers* workers) {
  return joinedTexts(
      pathGeoJsonPieces(frame, features, title, shownDate, instantText, deltaTModel, workers));
}

}  // namespace saku
