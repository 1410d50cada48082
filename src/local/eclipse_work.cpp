#include "local/eclipse_work.h"

#include "local/local_events.h"

namespace saku {

EclipseWork::EclipseWork(const RunSettings& settings, RunState& run, Plotter& plotter)
    : local{core, site.ground, LocalState{}},
      selection{reader, record, settings, run, nullptr, SiteMagnitude{}} {
  reader.directory = settings.dataDirectory;
  reader.source = settings.dataFiles;
  core.record = &record;
  core.plotter = &plotter;
  selection.siteMagnitude = [this](const EclipseRecord& r) {
    return observerMagnitude(site, local, r.deltaT);
  };
}

}  // namespace saku
