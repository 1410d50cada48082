#include "place/local_report.h"

#include <cmath>
#include <initializer_list>
#include <string>

#include "catalogue/eclipse_delta_t.h"
#include "local/local_circumstances.h"
#include "local/local_events.h"
#include "local/site_table.h"
#include "place/site_dialog.h"
#include "screen/screen_layer.h"
#include "text/time_format.h"

namespace saku {

namespace {

// Pixels per Earth radius of the pictures: the Moon (0.2723 Earth radii) is 30 pixels.
constexpr double kPixelsPerEarthRadius = 110.17260374586853;
constexpr double kMoonRadiusEarthRadii = 0.2723;
constexpr double kFrameHours = 0.25;  // the animation steps a quarter hour a frame

// Picture positions: the maximum, sunset or sunrise, and the animation.
constexpr int16_t kMaximumViewX = 120;
constexpr int16_t kHorizonViewX = 520;
constexpr int16_t kAnimationViewX = 320;
constexpr int16_t kViewY = 300;

const char* const kHeading1 =
    "                        Universal  Local               Sun    Mag.   Pm     Z  ";
const char* const kHeading2 =
    "                         Time(UT)  STD Time    LMT     Alt                        ";
const char* const kHeading3 =
    "                         --------  --------  --------  ----- ------ ----- -----";

// Rows with time, altitude, P and Z; and rows that add the magnitude.
const char* const kFirstPenumbraRow =
    " First Penumbra Contact  %2.0f:%2.0f:%2.0f  %2.0f:%2.0f:%2.0f  %2.0f:%2.0f:%2.0f  %5.1f        %5.1f %5.1f";
const char* const kFirstUmbraRow =
    " First Umbra    Contact  %2.0f:%2.0f:%2.0f  %2.0f:%2.0f:%2.0f  %2.0f:%2.0f:%2.0f  %5.1f        %5.1f %5.1f";
const char* const kLastUmbraRow =
    " Last  Umbra    Contact  %2.0f:%2.0f:%2.0f  %2.0f:%2.0f:%2.0f  %2.0f:%2.0f:%2.0f  %5.1f        %5.1f %5.1f";
const char* const kLastPenumbraRow =
    " Last  Penumbra Contact  %2.0f:%2.0f:%2.0f  %2.0f:%2.0f:%2.0f  %2.0f:%2.0f:%2.0f  %5.1f        %5.1f %5.1f";
const char* const kMaximumRow =
    " Max.  Eclipse           %2.0f:%2.0f:%2.0f  %2.0f:%2.0f:%2.0f  %2.0f:%2.0f:%2.0f  %5.1f %6.3f %5.1f %5.1f";
const char* const kSunsetRow =
    " Magnitude at Sun Set    %2.0f:%2.0f:%2.0f  %2.0f:%2.0f:%2.0f  %2.0f:%2.0f:%2.0f  %5.1f %6.3f %5.1f %5.1f";
const char* const kSunriseRow =
    " Magnitude at Sun Rise   %2.0f:%2.0f:%2.0f  %2.0f:%2.0f:%2.0f  %2.0f:%2.0f:%2.0f  %5.1f %6.3f %5.1f %5.1f";

const char* const kNote = " Note:  LMT = UT + Longitude/15.0     ";

bool allFinite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// A pixel coordinate or radius from a double, rounded as the pictures round (trunc of
// value + 0.5); false when it is not finite or does not fit a 16-bit coordinate.
bool toPixel(double value, int& pixel) {
  const double p = std::trunc(value + 0.5);
  if (!(p >= -32768.0 && p <= 32767.0)) return false;
  pixel = static_cast<int>(p);
  return true;
}

// The two offsets of the site's clocks from UT, hours: zone time = UT - zone,
// local mean time = UT - lmt.
struct ClockOffsets {
  double zone = 0;
  double lmt = 0;
};

class ReportWriter {
 public:
  ReportWriter(LocalReportContext& ctx, double t0, double deltaT, ClockOffsets offsets)
      : ctx_(ctx), t0_(t0), deltaT_(deltaT), offsets_(offsets) {}

  void text(int row, const std::string& line) {
    ctx_.screen.moveToCell(1, row);
    ctx_.screen.outText(line);
  }

  // A row with or without the magnitude; nothing is drawn (and false returned) when any
  // value is not finite.
  bool row(int row, const char* format, const LocalEvent& v, bool withMagnitude) {
    if (!v.present) return false;
    const double ut = t0_ + v.t - deltaT_ / 3600.0;
    if (!allFinite({ut, ut - offsets_.zone, ut - offsets_.lmt, v.altitude, v.P, v.Z}) ||
        (withMagnitude && !std::isfinite(v.magnitude)))
      return false;
    const ReportTime a = splitReportTime(ut);
    const ReportTime b = splitReportTime(ut - offsets_.zone);
    const ReportTime c = splitReportTime(ut - offsets_.lmt);
    if (!allFinite({a.hours, b.hours, c.hours})) return false;
    std::string line;
    if (withMagnitude)
      line = strprintf(format, a.hours, a.minutes, a.seconds, b.hours, b.minutes, b.seconds,
                       c.hours, c.minutes, c.seconds, v.altitude, v.magnitude, v.P, v.Z);
    else
      line = strprintf(format, a.hours, a.minutes, a.seconds, b.hours, b.minutes, b.seconds,
                       c.hours, c.minutes, c.seconds, v.altitude, v.P, v.Z);
    text(row, line);
    return true;
  }

 private:
  LocalReportContext& ctx_;
  double t0_, deltaT_;
  ClockOffsets offsets_;
};

// The one-second pause of an animation frame on the platform clock. Holding ESC, STOP or
// END freezes the animation until AT/STR is pressed. The stop keys are looked at before the
// clock, so every frame sees them at least once.
void waitOneSecond(LocalReportContext& ctx) {
  const long noted = ctx.screen.timeOfDaySeconds();
  for (;;) {
    if (ctx.keys.pollStopKey() == 1) {
      while (ctx.keys.readCommandKey(1) != kCommandAutoRun) {
      }
    }
    // Any change of the whole second is a step forward, also when the clock of the day
    // wraps at midnight.
    if (ctx.screen.timeOfDaySeconds() != noted) return;
  }
}

}  // namespace

ReportTime splitReportTime(double value) {
  ReportTime r;
  hoursToHMS(value, r.hours, r.minutes, r.seconds);
  r.seconds = std::floor(r.seconds);  // the report shows whole seconds, never rounded up
  return r;
}

void drawEclipseView(LocalReportContext& ctx, int16_t x, int16_t y, double t, double t0,
                     double deltaT, int16_t labelMode) {
  ScreenLayer& screen = ctx.screen;
  LocalContext& local = ctx.local;
  evaluateLocal(local, t, deltaT);
  const ReportTime ut = splitReportTime(t + t0 - deltaT / 3600.0);
  double magnitude = 0, altitude = 0;
  magnitudeAndAltitude(local, t, deltaT, magnitude, altitude);
  const LocalState& s = local.state;
  if (!allFinite({ut.hours, ut.minutes, magnitude, s.m, s.A, s.Z, s.gamma})) return;

  const double R = kPixelsPerEarthRadius;
  const double Z = s.Z * 0.017453292519943295;
  const double gamma = s.gamma * 0.017453292519943295;
  int rs = 0, rm = 0, mx = 0, my = 0;
  if (!(s.A > 0) || !toPixel(kMoonRadiusEarthRadii * R / s.A, rs) ||
      !toPixel(R * kMoonRadiusEarthRadii, rm) || !toPixel(x - s.m * R * std::sin(Z), mx) ||
      !toPixel(y - s.m * R * std::cos(Z), my))
    return;
  int n1x = 0, n1y = 0, n2x = 0, n2y = 0;
  if (!toPixel(x + 1.2 * rs * std::sin(gamma), n1x) ||
      !toPixel(y - 1.2 * rs * std::cos(gamma), n1y) ||
      !toPixel(x + 1.4 * rs * std::sin(gamma), n2x) ||
      !toPixel(y - 1.4 * rs * std::cos(gamma), n2y))
    return;

  if (labelMode == kLabelOnConsole) {
    screen.gotoCell(x / 8 - 2, 14);
    screen.consolePrintf("%2.0f:%2.0f", ut.hours, ut.minutes);
    screen.gotoCell(x / 8 - 3, 15);
    screen.consolePrintf("(%5.2f)", magnitude);
  } else {
    screen.moveToPanelCell(x / 8 - 2, 15);
    screen.outTextf("%2.0f:%2.0f", ut.hours, ut.minutes);
  }

  // The Sun, then the Moon over it in the background colour, so the dark disk cuts the Sun.
  screen.setColour(4);
  screen.setFillStyle(FillStyle::kSolid, ctx.settings.displayType == 1 ? 14 : 4);
  screen.fillEllipse(x, y, rs, rs);
  screen.setColour(1);
  screen.setFillStyle(FillStyle::kEmpty, 1);
  screen.fillEllipse(mx, my, rm, rm);
  // North, a short stroke beyond the Sun's limb.
  screen.drawLine(n1x, n1y, n2x, n2y, 2);
  screen.setColour(15);
}

void showLocalCircumstances(LocalReportContext& ctx, double t0, double deltaT) {
  ScreenLayer& screen = ctx.screen;
  LocalContext& local = ctx.local;

  selectObserver(screen, ctx.cities, ctx.site, 0);
  const double westLongitude = ctx.site.ground.westLongitude;
  const ClockOffsets offsets{zoneHours(westLongitude), westLongitude / 15.0};
  // The maximum of the report is searched from the value of t0, as the report always has.
  const LocalEvents events = computeLocalEvents(local, t0, t0, deltaT);

  screen.setColour(0);
  screen.clearGraphicsPage();
  screen.setColour(15);
  ReportWriter out(ctx, t0, deltaT, offsets);

  const EclipseRecord& r = ctx.record;
  const EclipseDate date = eclipseDateUT(r);
  out.text(2, strprintf(" Date(UT) :%5d %2d %2d : %s", static_cast<int>(date.year),
                        static_cast<int>(date.month), static_cast<int>(date.day),
                        reportTypeName(r.type)));
  const ObserverSite& observer = ctx.site.observer;
  if (observer.cityNumber >= 1 && observer.cityNumber <= ctx.cities.count &&
      observer.cityNumber <= static_cast<int>(ctx.cities.entries.size())) {
    const CityEntry& city = ctx.cities.entries[observer.cityNumber - 1];
    out.text(3, strprintf(screen.text(TextId::kLocationOfTableSite), city.name.c_str(),
                          city.eastLongitude, city.latitude));
  } else {
    out.text(3, strprintf(screen.text(TextId::kLocationOfTypedSite), -observer.westLongitude,
                          observer.latitude));
  }
  out.text(5, kHeading1);
  out.text(6, kHeading2);
  out.text(7, kHeading3);

  const double tMax = events.maximum.t;
  const bool seenAtMaximum = events.maximum.altitude > kVisibleHorizon && events.maximum.magnitude > 0;
  const int central = events.maximum.central;
  out.row(8, kFirstPenumbraRow, events.firstPenumbra, false);
  out.row(9, kFirstUmbraRow, events.firstUmbra, false);
  out.row(9 + central, kMaximumRow, events.greatest, true);
  if (seenAtMaximum) drawEclipseView(ctx, kMaximumViewX, kViewY, tMax, t0, deltaT, kLabelInGraphics);
  out.row(11, kLastUmbraRow, events.lastUmbra, false);
  out.row(10 + 2 * central, kLastPenumbraRow, events.lastPenumbra, false);
  if (out.row(13, events.horizonIsSunset ? kSunsetRow : kSunriseRow, events.horizon, true))
    drawEclipseView(ctx, kHorizonViewX, kViewY, events.horizon.t, t0, deltaT, kLabelInGraphics);

  if (!events.visible) {
    out.text(16, screen.text(TextId::kNotVisible));
  } else {
    const double start = events.animationStart, end = events.animationEnd;
    ctx.keys.drawFunctionKeyBar();
    for (int frame = 0;; ++frame) {
      const double t = start + kFrameHours * frame;
      if (!(t < end + kFrameHours)) break;
      waitOneSecond(ctx);
      drawEclipseView(ctx, kAnimationViewX, kViewY, t, t0, deltaT, kLabelOnConsole);
    }
    // The animation's labels go; its last picture stays.
    screen.gotoCell(38, 14);
    screen.consoleWrite("        ");
    screen.gotoCell(37, 15);
    screen.consoleWrite("        ");
    screen.setColour(15);
  }

  out.text(24, kNote);
}

}  // namespace saku
