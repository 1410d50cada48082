// Text pieces that the GeoJSON and KML writers share: formatted appends, escapes for JSON
// strings and XML character data, positions in degrees, and the UT texts of the instants.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "eclipse_path/path_features.h"
#include "eclipse_path/path_tasks.h"

namespace saku {

// The UT text of an instant t (hours TD from t0), e.g. "2024-04-08T18:17:01.6Z".
using InstantText = std::function<std::string(double t)>;

// Given:   jdUt  Julian Day of an instant, UT.
// Returned:    "YYYY-MM-DDTHH:MM:SS.sZ" in the proleptic Gregorian calendar, rounded to a
//              tenth of a second; a year outside 0000-9999 in ISO 8601's expanded form with
//              six digits and a sign, "-000584-05-22T12:00:00.0Z" (as ECMAScript reads it).
std::string isoInstant(double jdUt);

// An isoInstant text as xsd:dateTime (KML): an expanded year loses its zeros down to four
// digits and its plus sign, "-0584-05-22T12:00:00.0Z".
std::string xsdDateTime(const std::string& iso);

// printf into the end of out (at most 255 bytes a call).
void appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Text for XML character data and for JSON strings: the titles and instants are plain, but
// nothing may break the file.
std::string escapeXml(const std::string& s);
std::string escapeJson(const std::string& s);
// escapeJson(s) appended to out.
void appendEscapedJson(std::string& out, const std::string& s);

// v with `decimals` decimals, as printf's %.*f writes it.
void appendFixed(std::string& out, double v, int decimals);

// Degrees with six decimals (a tenth of a metre), as printf's %.6f writes them.
void appendDegrees(std::string& out, double v);
// longitude, separator, latitude
void appendPosition(std::string& out, const FeatureVertex& v, char separator);

// The pieces of a file joined into its whole text.
std::string joinedTexts(const std::vector<std::string>& pieces);

// The texts of `count` pieces of a file: write(i, out) appends the text of piece i to out, an
// empty string of its own; on the workers' threads when they are given (write must then be
// safe to call from several threads at once), the heaviest first (weights, one a piece, e.g.
// its vertices; none: in order), else here. In the order of i whatever thread wrote them.
std::vector<std::string> featureTexts(std::size_t count,
                                      const std::function<void(std::size_t i, std::string& out)>& write,
                                      PathWorkers* workers,
                                      const std::vector<std::size_t>& weights = {});

// The vertices of a feature: what its text grows with.
std::size_t vertexCount(const PathFeature& f);

// The texts of a feature's instants, one after another: an instant that repeats the one
// before (where two curves of a ring meet) is turned into text once. (A table of all of them
// costs more to keep than the texts cost to make.)
class InstantTexts {
 public:
  explicit InstantTexts(const InstantText& text) : text_(text) {}
  const std::string& operator()(double t) {
    if (!had_ || t != last_) {
      textOf_ = text_(t);
      last_ = t;
      had_ = true;
    }
    return textOf_;
  }

 private:
  const InstantText& text_;
  std::string textOf_;
  double last_ = 0;
  bool had_ = false;
};

}  // namespace saku
