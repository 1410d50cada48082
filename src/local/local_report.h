// The local circumstances report (PLACE): contacts and maximum in UT, zone time and local
// mean time, the Sun's altitude, magnitude and position angles, the magnitude at sunrise or
// sunset, pictures of the Sun and Moon and a quarter-hour animation.
#pragma once

#include <cstdint>

#include "app/command_keys.h"
#include "app/run_state.h"
#include "catalogue/eclipse_record.h"

namespace saku {

class ScreenLayer;
struct CityTable;
struct SiteSelection;
struct LocalContext;

struct LocalReportContext {
  ScreenLayer& screen;
  const RunSettings& settings;
  const EclipseRecord& record;
  const CityTable& cities;
  SiteSelection& site;
  LocalContext& local;
  CommandKeys& keys;
};

// t0: the record's reference instant (hours TD); deltaT seconds.
void showLocalCircumstances(LocalReportContext& ctx, double t0, double deltaT);

}  // namespace saku
