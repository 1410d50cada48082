#include "catalogue/eclipse_record.h"

namespace saku {
namespace {

const char* const kPathMapNames[7] = {
    " ", "PARTIAL ECLIPSE", "CENTRAL TOTAL ECLIPSE", "CENTRAL ANNULAR ECLIPSE",
    "ANNULAR-TOTAL ECLIPSE", "NON CENTRAL-TOTAL ECLIPSE", "NO CENTRAL ANNULAR ECLIPSE"};
const char* const kReportNames[7] = {
    " ", "PARTIAL ECLIPSE", "CENTRAL TOTAL ECLIPSE", "CENTRAL ANNULAR ECLIPSE",
    "ANNULAR-TOTAL ECLIPSE", "NON CENTRAL-TOTAL ECLIPSE", "NON CENTRAL ANNULAR ECLIPSE"};

// A code outside 0-6 (a damaged record) shows as a blank, like code 0.
int nameIndex(double type) {
  if (!(type >= 0.0 && type < 7.0)) return 0;
  return static_cast<int>(type);
}

}  // namespace

const char* pathMapTypeName(double type) { return kPathMapNames[nameIndex(type)]; }
const char* reportTypeName(double type) { return kReportNames[nameIndex(type)]; }

}  // namespace saku
