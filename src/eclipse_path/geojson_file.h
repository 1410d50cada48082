// The path of an eclipse as GeoJSON (RFC 7946), for web maps and GIS: the features of
// path_features.h, from the same model the path map draws.
//
// One FeatureCollection; every Feature has properties.kind (the kind's name) and
// properties.times_ut, the UT instant of every vertex nested as the coordinates are (a list
// for a LineString, a list of lists for a MultiLineString or a Polygon, one text for the
// Point); coordinates [longitude, latitude] in degrees east and north.
#pragma once

#include <string>
#include <vector>

#include "eclipse_path/feature_text.h"
#include "eclipse_path/path_curves.h"

namespace saku {

// Every feature also carries properties.date, the eclipse's date as the program shows it (the
// Julian calendar before 1582 October 15), while times_ut are ISO 8601 instants in the
// proleptic Gregorian calendar (isoInstant); greatest_eclipse has magnitude, gamma,
// duration_s and width_km (null without a central phase).
//
// Given:     frame  the path's frame (greatest eclipse); features  its curves, polygons and
//            point (convergedPathFeatures for the exchange files); shownDate  the date as
//            the program shows it; title  the name of the whole (the eclipse's date and
//            type); instantText  the UT text of an instant.
//            deltaTModel  the name of the Delta T model the instants are under ("modern",
//                         "classic"); when given, the collection carries it and frame.deltaT
//                         (seconds) as the members delta_t_model and delta_t_s.
// Returned:  the whole file, UTF-8, LF line ends.
std::string pathGeoJson(const PathFrame& frame, const std::vector<PathFeature>& features,
                        const std::string& title, const std::string& shownDate,
                        const InstantText& instantText, const std::string& deltaTModel = "",
                        PathWorkers* workers = nullptr);

// The same file in pieces, in order (their concatenation is pathGeoJson's text): for writing
// out as they are, without a copy of the whole.
std::vector<std::string> pathGeoJsonPieces(const PathFrame& frame,
                                           const std::vector<PathFeature>& features,
                                           const std::string& title, const std::string& shownDate,
                                           const InstantText& instantText,
                                           const std::string& deltaTModel = "",
                                           PathWorkers* workers = nullptr);

}  // namespace saku
