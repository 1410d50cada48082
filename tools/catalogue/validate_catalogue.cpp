// validate_catalogue: prints how the element files agree with the Five Millennium Canon.
// Usage: validate_catalogue [DATA_DIR [CANON_CSV]]
//        (defaults: data and tests/reference/canon-elements.csv, from the repository root)
// Exit status 0 when every figure is within its tolerance, 1 otherwise.
// Part of the catalogue builder (AGPL-3.0-or-later, see README.md); it links no ephemeris.
#include <cstdio>
#include <string>

#include "canon_comparison.h"

int main(int argc, char** argv) {
  const std::string data = argc > 1 ? argv[1] : "data";
  const std::string canon = argc > 2 ? argv[2] : "tests/reference/canon-elements.csv";
  saku::builder::CanonTolerances tol;
  saku::builder::CanonComparison c;
  std::string error;
  if (!saku::builder::compareWithCanon(canon, data, tol, &c, &error)) {
    std::fprintf(stderr, "validate_catalogue: %s\n", error.c_str());
    return 1;
  }
  std::fputs(c.report.c_str(), stdout);
  return c.withinTolerances ? 0 : 1;
}
