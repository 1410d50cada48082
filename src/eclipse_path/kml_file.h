// The path of an eclipse as KML 2.2, for Google Earth and Marble: the features of
// path_features.h, from the same model the path map draws.
//
// A Document with one Style per kind in the colours of the colour display (display type 0),
// the umbral path filled half-transparent, a Placemark per curve and one for greatest eclipse
// whose description gives its time, place, duration and width.
#pragma once

#include <string>
#include <vector>

#include "catalogue/eclipse_record.h"
#include "eclipse_path/feature_text.h"
#include "eclipse_path/path_curves.h"

namespace saku {

// Given:     frame  the path's frame (greatest eclipse); features  its curves, polygons and
//            point (convergedPathFeatures for the exchange files); shownDate  the date as
//            the program shows it (ExtendedData "date" of every Placemark); instantText
//            isoInstant texts, written as xsd:dateTime; record  its eclipse (its type picks the colour of the
//            umbral limits); title  the name of the whole; instantText  the UT text of an
//            instant.
//            deltaTModel  the Delta T model's name; when given, the Document's ExtendedData
//                         holds delta_t_model and delta_t_s (frame.deltaT, seconds).
// Returned:  the whole file, UTF-8, LF line ends.
std::string pathKml(const PathFrame& frame, const std::vector<PathFeature>& features,
                    const EclipseRecord& record, const std::string& title,
                    const std::string& shownDate, const InstantText& instantText,
                    const std::string& deltaTModel = "", PathWorkers* workers = nullptr);

// The same file in pieces, in order (their concatenation is pathKml's text): for writing out
// as they are, without a copy of the whole.
std::vector<std::string> pathKmlPieces(const PathFrame& frame,
                                       const std::vector<PathFeature>& features,
                                       const EclipseRecord& record, const std::string& title,
                                       const std::string& shownDate, const InstantText& instantText,
                                       const std::string& deltaTModel = "",
                                       PathWorkers* workers = nullptr);

}  // namespace saku
