// The one current eclipse of a run and what works on it, wired together once for every
// front end: the element reader with its record, the geometry core (plotting through the
// plotter it is given), the observer with the ground point the local computations move, the
// local circumstances there, and the search with its selection by magnitude at the observer.
#pragma once

#include "common/run_state.h"
#include "besselian/besselian_state.h"
#include "besselian/plotter.h"
#include "catalogue/eclipse_record.h"
#include "catalogue/element_file.h"
#include "catalogue/selection.h"
#include "local/local_circumstances.h"
#include "local/site_table.h"

namespace saku {

struct EclipseWork {
  // Given:   settings  the run's settings: the reader reads settings.dataDirectory through
  //                    settings.dataFiles; the search reads the selection and the Delta T
  //                    model (kept by reference: later changes are seen)
  //          run       the main loop's state the search moves on
  //          plotter   where the geometry plots its dots (a NullPlotter draws nothing)
  // The selection by magnitude takes the observer's maximum, searched from t = 0 with the
  // observer restored as the ground point.
  EclipseWork(const RunSettings& settings, RunState& run, Plotter& plotter);
  EclipseWork(const EclipseWork&) = delete;
  EclipseWork& operator=(const EclipseWork&) = delete;

  ElementReader reader;
  EclipseRecord record;
  BesselianCore core;
  SiteSelection site;
  LocalContext local;
  SelectionContext selection;
};

}  // namespace saku
