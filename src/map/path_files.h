// The path of an eclipse in the exchange formats of map programs: GeoJSON (RFC 7946) for web
// maps and GIS, KML 2.2 for Google Earth and Marble. Both write the features of
// path_features.h, from the same model the path map draws.
//
// GeoJSON: one FeatureCollection; every Feature has properties.kind (the kind's name) and
// properties.times_ut, the UT instant of every vertex nested as the coordinates are (a list
// for a LineString, a list of lists for a MultiLineString or a Polygon, one text for the
// Point); coordinates [longitude, latitude] in degrees east and north.
// KML: a Document with one Style per kind in the colours of the colour display (display
// type 0), the umbral path filled half-transparent, a Placemark per curve and one for
// greatest eclipse whose description gives its time, place, duration and width.
#pragma once

#include <functional>
#include <string>

#include "catalogue/eclipse_record.h"
#include "map/path_curves.h"
#include "map/path_features.h"

namespace saku {

// The UT text of an instant t (hours TD from t0), e.g. "2024-04-08T18:17:01.6Z".
using InstantText = std::function<std::string(double t)>;

// Given:     frame  the path's frame (greatest eclipse); features  its curves, polygons and
//            point (convergedPathFeatures for the exchange files); record  its eclipse (KML: its type picks the colour of
//            the umbral limits); title  the name of the whole (the eclipse's date and type);
//            instantText  the UT text of an instant.
// Returned:  the whole file, UTF-8, LF line ends.
std::string pathGeoJson(const PathFrame& frame, const std::vector<PathFeature>& features,
                        const std::string& title, const InstantText& instantText);
std::string pathKml(const PathFrame& frame, const std::vector<PathFeature>& features,
                    const EclipseRecord& record, const std::string& title,
                    const InstantText& instantText);

}  // namespace saku
