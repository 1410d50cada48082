// The catalogue builder lives in tools/catalogue and is built only on request (it needs the
// Swiss Ephemeris). Its ephemeris-free parts, the file layout, Saros numbering, eclipse
// geometry, the canon comparison and the count of usable CPUs, are compiled into this test
// from there, so the test judges the very code that made the committed files.
#include "../../tools/catalogue/canon_comparison.cpp"
#include "../../tools/catalogue/eclipse_geometry.cpp"
#include "../../tools/catalogue/element_file.cpp"
#include "../../tools/catalogue/saros.cpp"
#include "../../tools/catalogue/usable_cores.cpp"
