// Records whose higher terms lie at the ends of their ranges: far from t0 their polynomials
// turn the shadow back, and the contact and horizon iterations can land on roots there, days
// from the eclipse. The local circumstances keep to the eclipse: every contact on its side of
// the maximum and within 12 hours of it, a sunrise or sunset between the contacts, and an
// animation of at most a day (such records gave one of more than a day, and a contact 135
// hours before the maximum).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "besselian/plotter.h"
#include "catalogue/eclipse_delta_t.h"
#include "catalogue/element_file.h"
#include "common/run_state.h"
#include "local/local_events.h"
#include "local/site_table.h"

namespace saku {
namespace {

TEST(FarRoots, LocalCircumstancesKeepToTheEclipse) {
  struct Case {
    const char* what;
    const char* entry;  // as an element file holds it
    double eastLongitude, latitude;
  } cases[] = {
      {"a cubic x that brings the shadow back 135 hours before the maximum",
       "823.49736781872252 7.0235289098039217 16.560783811764708 3.5137249882352939 "
       "1.003921568627451 0.39215686274509665 1905490.1960784313 0.39215686274509665 "
       "3.921568627450938 12.047058823529412\n"
       "-3 0.29999999999999999 -0.00020000000000000001 -1.9995117112993058e-05 "
       "0.011764705882352899 0.0019607843137254832 3.9215686274509439e-06 "
       "7.8431372549017794e-08 0.10196078431372513 0.0001960784313725511 "
       "3.9215686274510252e-07\n"
       "180.8816662851911 15.001960784313725 0.5505882352941176 0.001 0.0001 "
       "0.10000000000000001 -0.00093749904631113142 -0.0001 0.0040000000000000001 "
       "0.0040000000000000001\n",
       45.983, 1.95811},
      {"a horizon crossing extrapolated on an altitude that hardly changes",
       "-2198.8876173037306 1.4705881960784315 25.921567823529411 5.627450176470588 "
       "1.607843137254902 60.784313725490193 2750980.3921568627 60.784313725490193 "
       "607.8431372549021 19.294117647058826\n"
       "1.8235294117647065 0.70196078431372544 0.00012156862745098043 1.2156862745098039e-05 "
       "1.8235294117647065 0.30392156862745101 0.00060784313725490194 1.2156862745098039e-05 "
       "15.803921568627452 0.030392156862745101 -2.6717021438925771e-05\n"
       "289.41176470588238 14.539459830624857 0.68453650720988779 0.0006108644235904479 "
       "-5.7656214236667433e-05 -0.056209658960860609 -0.00091894407568474861 -0.0001 "
       "0.0040000000000000001 0.0040000000000000001\n",
       -54, 73},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EclipseRecord record;
    std::size_t offset = 0;
    ASSERT_EQ(parseEclipse(c.entry, offset, record), 1);
    ASSERT_EQ(elementFieldOutOfRange(record), -1);  // a record the reader accepts
    record.deltaT = eclipseDeltaT(record, RunSettings{});
    NullPlotter plotter;
    BesselianCore core;
    core.record = &record;
    core.plotter = &plotter;
    SiteSelection site;
    setObserver(site, kTypedSite, c.eastLongitude, c.latitude);
    LocalContext local{core, site.ground, LocalState{}};
    // As PLACE starts it: the maximum searched from t = t0 hours.
    const LocalEvents ev = computeLocalEvents(local, record.t0, record.t0, record.deltaT);
    ASSERT_TRUE(ev.maximum.converged);
    const double tMax = ev.maximum.t;
    double farthest = 0;
    for (const auto& [event, side] : {std::pair{&ev.firstPenumbra, -1}, {&ev.firstUmbra, -1},
                                      {&ev.lastUmbra, +1}, {&ev.lastPenumbra, +1}}) {
      if (!event->present) continue;
      EXPECT_GE(side * (event->t - tMax), 0.0) << event->t << " beside the maximum " << tMax;
      farthest = std::fmax(farthest, std::fabs(event->t - tMax));
    }
    EXPECT_LE(farthest, 12.0);
    if (ev.horizon.present) {
      const double first = ev.firstPenumbra.present ? ev.firstPenumbra.t : tMax;
      const double last = ev.lastPenumbra.present ? ev.lastPenumbra.t : tMax;
      EXPECT_GE(ev.horizon.t, first);
      EXPECT_LE(ev.horizon.t, last);
    }
    const double animation = ev.visible ? ev.animationEnd - ev.animationStart : 0.0;
    EXPECT_LE(animation, 24.0);
    std::printf("%s: maximum at %.3f h, farthest contact %.3f h from it (at most 12), "
                "animation %.3f h (at most 24)\n",
                c.what, tMax, farthest, animation);
  }
}

}  // namespace
}  // namespace saku
