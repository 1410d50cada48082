// The local circumstances report: its rows, pictures and animation, on the program's own
// element catalogue (data/*.PRN), through a screen with a scripted platform.
//
// Set SAKU_REPORT_PNG_DIR to a directory to get the report pages as PNG files for a look.
#include "place/local_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "../support/fake_platform.h"
#include "besselian/plotter.h"
#include "catalogue/delta_t.h"
#include "catalogue/element_file.h"
#include "local/local_circumstances.h"
#include "local/site_table.h"
#include "screen/frame_png.h"
#include "screen/screen_layer.h"

namespace saku {
namespace {

// ---- The small rules ---------------------------------------------------------------------

TEST(ZoneHours, RoundsHalvesAwayFromZero) {
  struct Case { double eastLongitude; double zone; };
  const Case cases[] = {
      {139.77, -9}, {142.5, -10}, {127.5, -9}, {-7.5, 1}, {7.5, -1}, {0.0, 0},
      {-74.01, 5}, {-104.14, 7}, {-157.86, 11}, {180.0, -12}, {-180.0, 12}, {7.4, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(zoneHours(-c.eastLongitude), c.zone) << "east longitude " << c.eastLongitude;
}

TEST(AnimationStart, FallsOnTheQuarterHourGridThroughTheMaximum) {
  const double tMax = 0.3712;
  struct Case { double start; double expected; };
  const Case cases[] = {
      {tMax - 1.1, tMax - 1.25},   // between two frames: the frame before it
      {tMax - 1.0, tMax - 1.25},   // on a frame: one quarter further back
      {tMax - 0.01, tMax - 0.25},
      {tMax - 0.25, tMax - 0.5},
      {tMax, tMax},                // not before the maximum: kept as it is
      {tMax + 0.1, tMax + 0.1},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(animationStart(c.start, tMax), c.expected, 1e-12) << "start " << c.start;
}

TEST(SplitReportTime, FloorsAndWrapsIntoTheDay) {
  struct Case { double value; double h, m, s; };
  const Case cases[] = {
      {18.5, 18, 30, 0},
      {12.999999, 12, 59, 59},  // never rounded up to 13:00:00
      {24.5, 0, 30, 0},
      {-0.5, 23, 30, 0},
      {48.25, 0, 15, 0},        // whole days are taken off, however many
      {-24.0 - 1.0 - 22.0 / 60 - 57.5 / 3600, 22, 37, 2},  // far past: never "-1:22:57"
      {23.9999, 23, 59, 59},
      {5.0 + 7.0 / 60 + 9.5 / 3600, 5, 7, 9},
  };
  for (const Case& c : cases) {
    const ReportTime r = splitReportTime(c.value);
    EXPECT_EQ(r.hours, c.h) << c.value;
    EXPECT_EQ(r.minutes, c.m) << c.value;
    EXPECT_EQ(r.seconds, c.s) << c.value;
  }
}

// ---- A report on a scripted screen ---------------------------------------------------------

// Command keys as the animation sees them: scripted stop polls and command keys. At every
// stop poll the console label of the animation (rows 14 and 15) is noted: it is the label of
// the frame before.
class ScriptedKeys final : public CommandKeys {
 public:
  explicit ScriptedKeys(ScreenLayer& screen) : screen_(screen) {}
  void drawFunctionKeyBar() override { ++bars; }
  int16_t readCommandKey(int16_t mode) override {
    modes.push_back(mode);
    pollsAtCommand.push_back(stopPolls);
    if (commands.empty()) throw EndOfSession();
    const int16_t c = commands.front();
    commands.pop_front();
    return c;
  }
  int16_t pollStopKey() override {
    ++stopPolls;
    const auto lines = screen_.consoleLines();
    timeLabels.push_back(lines[13]);
    magnitudeLabels.push_back(lines[14]);
    if (stops.empty()) return 0;
    const int16_t s = stops.front();
    stops.pop_front();
    return s;
  }

  std::deque<int16_t> stops;     // results of the stop polls; 0 when used up
  std::deque<int16_t> commands;  // results of readCommandKey
  int bars = 0;
  int stopPolls = 0;
  std::vector<int16_t> modes;
  std::vector<int> pollsAtCommand;
  std::vector<std::string> timeLabels, magnitudeLabels;

 private:
  ScreenLayer& screen_;
};

// A clock that moves on by one second every `readsPerSecond` reads.
class SlowClockPlatform final : public FakePlatform {
 public:
  using FakePlatform::FakePlatform;
  long timeOfDaySeconds() override { return reads_++ / readsPerSecond; }
  long readsPerSecond = 5;

 private:
  long reads_ = 0;
};

int rowY(int row) { return static_cast<int>(std::trunc(16.28 * (row - 1))) - 8; }

struct Loaded {
  EclipseRecord record;
  double deltaT = 0;
};

// An eclipse from the program's own catalogue, or nothing when the files are not there.
std::optional<Loaded> catalogueEclipse(int year, int month, int day) {
  ElementReader reader;
  reader.directory = SAKU_SOURCE_DIR "/data";
  if (!std::filesystem::exists(elementFilePath(reader, elementFileIndex(year)))) return {};
  Loaded l;
  if (findFirstEclipse(reader, l.record, year, month) != 1) return {};
  closeElementFile(reader);
  if (l.record.year != year || l.record.month != month || l.record.day != day) return {};
  l.deltaT = deltaTSeconds((l.record.julianDay - 2451545.0) / 36525.0);
  l.record.deltaT = l.deltaT;
  return l;
}

class Report {
  Loaded eclipse_;
  CityTable cities_;
  std::unique_ptr<FakePlatform> platform_;
  ScreenLayer screen_;
  NullPlotter plotter_;
  BesselianCore core_;

 public:
  Report(const Loaded& eclipse, std::vector<std::string> words, CityTable cities = {},
         std::unique_ptr<FakePlatform> platform = nullptr)
      : eclipse_(eclipse),
        cities_(std::move(cities)),
        platform_(platform ? std::move(platform) : std::make_unique<FakePlatform>()),
        screen_(*platform_) {
    for (auto& w : words) platform_->addWord(w);
    core_.record = &eclipse_.record;
    core_.plotter = &plotter_;
  }

  // As the main loop calls it: page 1 active and shown, console cleared, cursor off.
  void run() {
    screen_.openScreen();
    screen_.setPages(1, 1);
    screen_.clearConsole();
    screen_.setCursor(0);
    LocalReportContext ctx{screen_, settings, eclipse_.record, cities_, site, local, keys};
    showLocalCircumstances(ctx, eclipse_.record.t0, eclipse_.deltaT);
    if (const char* dir = std::getenv("SAKU_REPORT_PNG_DIR")) {
      std::vector<uint8_t> rgb;
      screen_.composeFrame(rgb);
      std::string error;
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      writeFramePng(std::string(dir) + "/" + info->test_suite_name() + "_" + info->name() +
                        ".png",
                    rgb, error);
    }
  }

  // The graphics text rows drawn from column 1, by row.
  std::map<int, std::string> rows() const {
    std::map<int, std::string> out;
    for (const GraphicsText& t : screen_.surface().pages[1].texts) {
      if (t.x != 0) continue;
      for (int r = 1; r <= 25; ++r)
        if (rowY(r) == t.y) out[r] += t.text;
    }
    return out;
  }
  std::set<int> rowNumbers() const {
    std::set<int> s;
    for (const auto& [r, text] : rows()) s.insert(r);
    return s;
  }
  const GraphicsPage& page() const { return screen_.surface().pages[1]; }
  int pixel(int x, int y) const { return page().pixels[y * kScreenWidth + x]; }
  int countInBox(int cx, int cy, int half, int colour) const {
    int n = 0;
    for (int y = cy - half; y <= cy + half; ++y)
      for (int x = cx - half; x <= cx + half; ++x)
        if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight && pixel(x, y) == colour)
          ++n;
    return n;
  }
  int litInBox(int cx, int cy, int half) const {
    int n = 0;
    for (int c = 1; c < 16; ++c) n += countInBox(cx, cy, half, c);
    return n;
  }
  const Console& console() const { return screen_.console(); }
  FakePlatform& platform() { return *platform_; }

  RunSettings settings;
  SiteSelection site;
  ScriptedKeys keys{screen_};
  LocalContext local{core_, site.ground, {}};
};

// The values of a contact or maximum row.
struct RowTimes {
  double ut = 0, zone = 0, lmt = 0;  // hours, seconds floored
  double altitude = 0;
  double magnitude = 0;  // rows with a magnitude only
  double P = 0, Z = 0;
};

std::optional<RowTimes> parseRow(const std::string& text, bool withMagnitude) {
  if (text.size() < 25) return {};
  double h[9];
  RowTimes r;
  int n;
  if (withMagnitude)
    n = std::sscanf(text.c_str() + 24, "%lf:%lf:%lf %lf:%lf:%lf %lf:%lf:%lf %lf %lf %lf %lf", &h[0],
                    &h[1], &h[2], &h[3], &h[4], &h[5], &h[6], &h[7], &h[8], &r.altitude,
                    &r.magnitude, &r.P, &r.Z);
  else
    n = std::sscanf(text.c_str() + 24, "%lf:%lf:%lf %lf:%lf:%lf %lf:%lf:%lf %lf %lf %lf", &h[0],
                    &h[1], &h[2], &h[3], &h[4], &h[5], &h[6], &h[7], &h[8], &r.altitude, &r.P,
                    &r.Z);
  if (n != (withMagnitude ? 13 : 12)) return {};
  r.ut = h[0] + h[1] / 60 + h[2] / 3600;
  r.zone = h[3] + h[4] / 60 + h[5] / 3600;
  r.lmt = h[6] + h[7] / 60 + h[8] / 3600;
  return r;
}

// Hours b - a brought into -12..12.
double clockDifference(double a, double b) {
  double d = std::fmod(b - a, 24.0);
  if (d > 12) d -= 24;
  if (d < -12) d += 24;
  return d;
}

constexpr double kSecond = 1.0 / 3600;

// Every time row of a report: zone time = UT - zone, local mean time = UT + east longitude/15.
void expectClocks(const std::map<int, std::string>& rows, double eastLongitude, double zone) {
  for (const auto& [row, text] : rows) {
    if (row < 8 || row > 13) continue;
    const bool withMagnitude = text.find("Max.") != std::string::npos ||
                               text.find("Magnitude") != std::string::npos;
    const auto r = parseRow(text, withMagnitude);
    ASSERT_TRUE(r) << text;
    EXPECT_NEAR(clockDifference(r->ut, r->zone), -zone, 1.01 * kSecond) << text;
    EXPECT_NEAR(clockDifference(r->ut, r->lmt), eastLongitude / 15, 1.01 * kSecond) << text;
    EXPECT_GE(r->P, 0);
    EXPECT_LT(r->P, 360);
    EXPECT_GE(r->Z, 0);
    EXPECT_LE(r->Z, 360);
  }
}

// The UT of a frame label "hh:mm", in hours.
std::optional<double> labelHours(const std::string& consoleLine, int column) {
  if (static_cast<int>(consoleLine.size()) < column + 4) return {};
  double h, m;
  if (std::sscanf(consoleLine.c_str() + column - 1, "%lf:%lf", &h, &m) != 2) return {};
  return h + m / 60;
}

// The UT (hours) at which the Sun's centre stands at -0.8 degrees between two instants on
// either side of it, by bisection on the site's own altitude: what the report's two slope
// steps should come to within a second or two.
double horizonUt(LocalContext& local, const Loaded& e, double tA, double tB) {
  double mag = 0, altA = 0, alt = 0;
  magnitudeAndAltitude(local, tA, e.deltaT, mag, altA);
  for (int i = 0; i < 60; ++i) {
    const double tm = (tA + tB) / 2;
    magnitudeAndAltitude(local, tm, e.deltaT, mag, alt);
    if ((alt > -0.8) == (altA > -0.8)) {
      tA = tm;
    } else {
      tB = tm;
    }
  }
  return e.record.t0 + (tA + tB) / 2 - e.deltaT / 3600;
}

class Report2024Apr8 : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto l = catalogueEclipse(2024, 4, 8);
    if (!l) GTEST_SKIP() << "element catalogue data/ecad22.PRN not present";
    eclipse = *l;
  }
  double ut(double t) const { return eclipse.record.t0 + t - eclipse.deltaT / 3600; }
  Loaded eclipse;
};

// Near Nazas, Durango, on the central line: totality of about 4 min 28 s around 18:17 UT.
TEST_F(Report2024Apr8, SiteInThePathShowsFiveRowsWithTheMaximumInTheMiddle) {
  Report report(eclipse, {"99", "-104.14", "25.29"});
  report.run();
  const auto rows = report.rows();
  EXPECT_EQ(report.rowNumbers(), (std::set<int>{2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 24}));
  EXPECT_EQ(rows.at(2), " Date(UT) : 2024  4  8 : CENTRAL TOTAL ECLIPSE");
  EXPECT_EQ(rows.at(3), " Location : 特定都市　　　　　　Lon:-104.14°Lat:  25.29°");
  EXPECT_EQ(rows.at(5),
            "                        Universal  Local               Sun    Mag.   Pm     Z  ");
  EXPECT_EQ(rows.at(24), " Note:  LMT = UT + Longitude/15.0     ");
  EXPECT_EQ(rows.at(8).substr(0, 24), " First Penumbra Contact ");
  EXPECT_EQ(rows.at(9).substr(0, 24), " First Umbra    Contact ");
  EXPECT_EQ(rows.at(10).substr(0, 24), " Max.  Eclipse          ");
  EXPECT_EQ(rows.at(11).substr(0, 24), " Last  Umbra    Contact ");
  EXPECT_EQ(rows.at(12).substr(0, 24), " Last  Penumbra Contact ");
  expectClocks(rows, -104.14, 7);

  const auto c1 = parseRow(rows.at(8), false), c2 = parseRow(rows.at(9), false),
             mx = parseRow(rows.at(10), true), c3 = parseRow(rows.at(11), false),
             c4 = parseRow(rows.at(12), false);
  ASSERT_TRUE(c1 && c2 && mx && c3 && c4);
  EXPECT_NEAR(mx->ut, 18 + 17.0 / 60, 1.0 / 60);
  EXPECT_GT(mx->magnitude, 1.0);
  EXPECT_NEAR(mx->altitude, 69.8, 0.5);
  EXPECT_NEAR((c3->ut - c2->ut) * 3600, 4 * 60 + 28, 3.0);
  EXPECT_LT(c1->ut, c2->ut);
  EXPECT_LT(c2->ut, mx->ut);
  EXPECT_LT(mx->ut, c3->ut);
  EXPECT_LT(c3->ut, c4->ut);

  // Totality: the Moon, a little larger than the Sun, hides it completely.
  EXPECT_EQ(report.countInBox(120, 300, 50, 4), 0);
  EXPECT_GT(report.countInBox(120, 300, 50, 1), 100);
  // No sunset or sunrise picture; the animation ran and its last picture stayed.
  EXPECT_EQ(report.litInBox(520, 300, 60), 0);
  EXPECT_GT(report.countInBox(320, 300, 50, 4), 0);
  EXPECT_EQ(report.keys.bars, 1);
}

// New York: a deep partial eclipse in the afternoon, from about 18:10 to 20:36 UT.
TEST_F(Report2024Apr8, PartialEclipseInDaylight) {
  Report report(eclipse, {"99", "-74.01", "40.71"});
  report.run();
  const auto rows = report.rows();
  EXPECT_EQ(report.rowNumbers(), (std::set<int>{2, 3, 5, 6, 7, 8, 9, 10, 24}));
  EXPECT_EQ(rows.at(9).substr(0, 24), " Max.  Eclipse          ");
  EXPECT_EQ(rows.at(10).substr(0, 24), " Last  Penumbra Contact ");
  expectClocks(rows, -74.01, 5);
  const auto c1 = parseRow(rows.at(8), false), mx = parseRow(rows.at(9), true),
             c4 = parseRow(rows.at(10), false);
  ASSERT_TRUE(c1 && mx && c4);
  EXPECT_NEAR(c1->ut, 18 + 10.0 / 60, 1.5 / 60);
  EXPECT_NEAR(mx->ut, 19 + 25.0 / 60, 1.5 / 60);
  EXPECT_NEAR(c4->ut, 20 + 36.0 / 60, 1.5 / 60);
  EXPECT_NEAR(mx->magnitude, 0.90, 0.02);
  EXPECT_GT(c4->altitude, 0);

  // The picture of the maximum: a crescent of the Sun left uncovered on the side away from
  // the Moon. The site lies south of the path, so the Moon stands to the north of the Sun
  // and the crescent opposite the north mark.
  double gx = 0, gy = 0, nx = 0, ny = 0;
  int green = 0, red = 0;
  for (int y = 240; y <= 360; ++y)
    for (int x = 60; x <= 180; ++x) {
      if (report.pixel(x, y) == 4) gx += x - 120, gy += y - 300, ++green;
      if (report.pixel(x, y) == 2) nx += x - 120, ny += y - 300, ++red;
    }
  ASSERT_GT(green, 20);
  ASSERT_GT(red, 3);
  EXPECT_EQ(report.pixel(120, 300), 0) << "a magnitude of 0.9 covers the Sun's centre";
  EXPECT_LT(gx * nx + gy * ny, 0) << "crescent and north mark on opposite sides";
  // In the afternoon, facing the Sun in the south-west, north lies up and to the right.
  EXPECT_GT(nx, 0);
  EXPECT_LT(ny, 0);
  // Every pixel of the north mark lies 1.2 to 1.4 Sun radii from the centre (radius 29-31).
  for (int y = 240; y <= 360; ++y)
    for (int x = 60; x <= 180; ++x)
      if (report.pixel(x, y) == 2) {
        const double r = std::hypot(x - 120, y - 300);
        EXPECT_GE(r, 1.2 * 28 - 1);
        EXPECT_LE(r, 1.4 * 32 + 1);
      }
  // The label of the picture: the UT of the maximum in graphics text above it.
  bool labelled = false;
  for (const GraphicsText& t : report.page().texts)
    if (t.x == 8 * (120 / 8 - 3) && t.y == 211) labelled = t.text == "19:25";
  EXPECT_TRUE(labelled);
  EXPECT_EQ(report.litInBox(520, 300, 60), 0);

  // The animation: quarter-hour frames through the maximum, from the frame before the first
  // contact to the first frame at or after the last; one stop poll per one-second wait.
  LocalContext& local = report.local;
  const LocalMaximum m = findLocalMaximum(local, 0, eclipse.deltaT);
  double t1 = 0, t4 = 0, alt = 0;
  ASSERT_TRUE(solveContact(local, m.t, eclipse.deltaT, -1, ContactKind::kPenumbra, t1, alt));
  ASSERT_TRUE(solveContact(local, m.t, eclipse.deltaT, +1, ContactKind::kPenumbra, t4, alt));
  const double start = animationStart(t1, m.t);
  EXPECT_LE(start, t1);
  EXPECT_GT(start, t1 - 0.25);
  int frames = 1;
  while (start + 0.25 * (frames - 1) < t4) ++frames;  // the last one is at or after t4
  ASSERT_EQ(report.keys.stopPolls, frames);
  for (int k = 1; k < frames; ++k) {
    const auto shown = labelHours(report.keys.timeLabels[k], 38);
    ASSERT_TRUE(shown) << "frame " << k - 1 << ": " << report.keys.timeLabels[k];
    const ReportTime want = splitReportTime(ut(start + 0.25 * (k - 1)));
    EXPECT_NEAR(*shown, want.hours + want.minutes / 60, 1e-9) << "frame " << k - 1;
    EXPECT_NE(report.keys.magnitudeLabels[k].find('('), std::string::npos);
  }
  // Its labels are cleared at the end; the last picture stays.
  const auto lines = report.console().cells;
  for (int c = 37; c < 46; ++c) {
    EXPECT_EQ(lines[13][c - 1].ch, U' ');
    EXPECT_EQ(lines[14][c - 1].ch, U' ');
  }
  EXPECT_GT(report.countInBox(320, 300, 50, 4), 0);
  EXPECT_GE(report.platform().clock(), frames);
}

// Ponta Delgada, Azores: the eclipse is still on when the Sun sets.
TEST_F(Report2024Apr8, EclipseInProgressAtSunset) {
  Report report(eclipse, {"99", "-25.67", "37.74"});
  report.run();
  const auto rows = report.rows();
  EXPECT_EQ(report.rowNumbers(), (std::set<int>{2, 3, 5, 6, 7, 8, 9, 10, 13, 24}));
  EXPECT_EQ(rows.at(13).substr(0, 24), " Magnitude at Sun Set   ");
  expectClocks(rows, -25.67, 2);
  const auto mx = parseRow(rows.at(9), true), c4 = parseRow(rows.at(10), false),
             set = parseRow(rows.at(13), true);
  ASSERT_TRUE(mx && c4 && set);
  EXPECT_GT(mx->altitude, -0.8);
  EXPECT_LT(c4->altitude, -0.8);
  EXPECT_NEAR(set->altitude, -0.8, 0.1);
  EXPECT_GT(set->ut, mx->ut);
  EXPECT_LT(set->ut, c4->ut);
  EXPECT_GT(set->magnitude, 0);
  EXPECT_LT(set->magnitude, mx->magnitude);
  // Both pictures: the maximum and the sunset.
  EXPECT_GT(report.countInBox(120, 300, 50, 4), 0);
  EXPECT_GT(report.countInBox(520, 300, 50, 4), 0);
  // The animation ends with the first frame at or after sunset.
  const int frames = report.keys.stopPolls;
  ASSERT_GE(frames, 2);
  const auto first = labelHours(report.keys.timeLabels[1], 38);
  ASSERT_TRUE(first);
  const double lastFrame = *first + 0.25 * (frames - 1);  // hh:mm, seconds dropped
  EXPECT_GE(lastFrame + 1.0 / 60, set->ut);
  EXPECT_LT(lastFrame - 0.25, set->ut);
  EXPECT_LT(lastFrame, c4->ut - 0.25) << "the frames stop at sunset, not at the last contact";
  // The sunset instant itself, to the second shown (the seconds are cut, not rounded).
  const LocalMaximum m = findLocalMaximum(report.local, eclipse.record.t0, eclipse.deltaT);
  double t4 = 0, alt4 = 0;
  ASSERT_TRUE(solveContact(report.local, m.t, eclipse.deltaT, +1, ContactKind::kPenumbra, t4, alt4));
  EXPECT_NEAR(set->ut, horizonUt(report.local, eclipse, m.t, t4) - 0.5 * kSecond, 1.5 * kSecond);
}

// South of Tahiti the eclipse is already on when the Sun rises.
TEST_F(Report2024Apr8, EclipseInProgressAtSunrise) {
  Report report(eclipse, {"99", "-150", "-30"});
  report.run();
  const auto rows = report.rows();
  EXPECT_EQ(report.rowNumbers(), (std::set<int>{2, 3, 5, 6, 7, 8, 9, 10, 13, 24}));
  EXPECT_EQ(rows.at(13).substr(0, 24), " Magnitude at Sun Rise  ");
  expectClocks(rows, -150, 10);
  const auto c1 = parseRow(rows.at(8), false), mx = parseRow(rows.at(9), true),
             rise = parseRow(rows.at(13), true);
  ASSERT_TRUE(c1 && mx && rise);
  EXPECT_LT(c1->altitude, -0.8);
  EXPECT_NEAR(rise->altitude, -0.8, 0.1);
  EXPECT_GT(rise->ut, c1->ut);
  EXPECT_LT(rise->ut, mx->ut);
  EXPECT_GT(rise->magnitude, 0);
  EXPECT_LT(rise->magnitude, mx->magnitude);
  const LocalMaximum m = findLocalMaximum(report.local, eclipse.record.t0, eclipse.deltaT);
  double t1 = 0, alt1 = 0;
  ASSERT_TRUE(solveContact(report.local, m.t, eclipse.deltaT, -1, ContactKind::kPenumbra, t1, alt1));
  EXPECT_NEAR(rise->ut, horizonUt(report.local, eclipse, t1, m.t) - 0.5 * kSecond, 1.5 * kSecond);
  EXPECT_GT(report.countInBox(520, 300, 50, 4), 0);
  // The first frame is the one at or before sunrise on the quarter-hour grid of the maximum.
  ASSERT_GE(report.keys.stopPolls, 2);
  const auto first = labelHours(report.keys.timeLabels[1], 38);
  ASSERT_TRUE(first);
  EXPECT_LE(*first, rise->ut);
  EXPECT_GT(*first + 0.25 + 1.0 / 60, rise->ut);  // the label drops the seconds
  const double steps = (mx->ut - *first) / 0.25;  // hh:mm against hh:mm:ss
  EXPECT_NEAR(steps, std::round(steps), 1.0 / 15);
}

// Tokyo, from the site table: the penumbra passes on the night side, both contacts with the
// Sun far below the horizon.
TEST_F(Report2024Apr8, ContactsBelowTheHorizonAreNotVisible) {
  CityTable cities;
  cities.count = 2;
  cities.entries = {CityEntry{"札幌", "", 141.35, 43.06, -3000, 4000},
                    CityEntry{"東京", "", 139.69, 35.69, -3000, 4000}};
  Report report(eclipse, {"2"}, cities);
  report.run();
  const auto rows = report.rows();
  EXPECT_EQ(report.rowNumbers(), (std::set<int>{2, 3, 5, 6, 7, 8, 9, 10, 16, 24}));
  EXPECT_EQ(rows.at(3), " Location : 東京 Lon:  139.69゜ Lat:   35.69゜");
  EXPECT_EQ(rows.at(16), " ===== ここでは日食は見られません。 ===== ");
  expectClocks(rows, 139.69, -9);
  EXPECT_EQ(report.keys.bars, 0);
  EXPECT_EQ(report.keys.stopPolls, 0);
  EXPECT_EQ(report.litInBox(320, 300, 45), 0);
  EXPECT_EQ(report.litInBox(120, 300, 45), 0);
}

// Cape Town lies outside the penumbra: the maximum row with a negative magnitude only.
TEST_F(Report2024Apr8, SiteOutsideThePenumbra) {
  Report report(eclipse, {"99", "18.42", "-33.92"});
  report.run();
  const auto rows = report.rows();
  EXPECT_EQ(report.rowNumbers(), (std::set<int>{2, 3, 5, 6, 7, 9, 16, 24}));
  const auto mx = parseRow(rows.at(9), true);
  ASSERT_TRUE(mx);
  EXPECT_LT(mx->magnitude, 0);
  EXPECT_EQ(rows.at(16), " ===== ここでは日食は見られません。 ===== ");
  EXPECT_EQ(report.keys.stopPolls, 0);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      if (report.pixel(x, y) == 0) continue;
      // Only text is drawn: every lit pixel is within a text row's band.
      bool inText = false;
      for (int r : report.rowNumbers()) inText |= y >= rowY(r) && y < rowY(r) + 16;
      ASSERT_TRUE(inText) << "pixel at " << x << "," << y;
    }
}

// Holding STOP freezes the animation; only AT/STR lets it go on, other keys do nothing.
TEST_F(Report2024Apr8, StopFreezesTheAnimationUntilAutoRun) {
  Report plain(eclipse, {"99", "-74.01", "40.71"});
  plain.run();
  const int frames = plain.keys.stopPolls;

  Report report(eclipse, {"99", "-74.01", "40.71"});
  report.keys.stops = {0, 0, 1};
  report.keys.commands = {kCommandEnd, kCommandNext, kCommandPlace, kCommandAutoRun};
  report.run();
  EXPECT_TRUE(report.keys.commands.empty());
  EXPECT_EQ(report.keys.modes, (std::vector<int16_t>{1, 1, 1, 1}));
  EXPECT_EQ(report.keys.pollsAtCommand.front(), 3) << "frozen in the wait before frame 3";
  EXPECT_EQ(report.keys.stopPolls, frames) << "all frames shown after the pause";
  EXPECT_EQ(report.rows().at(24), " Note:  LMT = UT + Longitude/15.0     ");
}

// Each frame waits for the clock to move on by a second, looking at the stop keys meanwhile.
TEST_F(Report2024Apr8, EveryFrameWaitsOneSecond) {
  Report plain(eclipse, {"99", "-74.01", "40.71"});
  plain.run();
  const int frames = plain.keys.stopPolls;  // one poll a frame on a clock that always moves
  ASSERT_GT(frames, 5);

  auto platform = std::make_unique<SlowClockPlatform>();
  SlowClockPlatform* clock = platform.get();
  Report report(eclipse, {"99", "-74.01", "40.71"}, {}, std::move(platform));
  report.run();
  // The whole-second clock has moved on at least once per frame and the stop keys were
  // watched while it did.
  EXPECT_GE(clock->timeOfDaySeconds(), frames);
  EXPECT_GT(report.keys.stopPolls, frames);
  EXPECT_GT(report.countInBox(320, 300, 50, 4), 0);
}

// ---- The picture of the Sun and Moon, against the sky ----------------------------------

// One picture drawn alone on a clean page, and where its parts came out.
struct View {
  int sunX = 320, sunY = 200;
  double moonX = 0, moonY = 0;    // centre of the Moon's outline (colour 1), pixels
  double northX = 0, northY = 0;  // mean of the north mark (colour 2) from the Sun's centre
  double gamma = 0;               // the zenith's position angle there, degrees
  double sunRadius = 0;           // of the uncovered Sun (colour 4) taken as a whole disk
};

class ViewRig {
 public:
  ViewRig(const Loaded& eclipse, double eastLongitude, double latitude)
      : eclipse_(eclipse), screen_(platform_) {
    core_.record = &eclipse_.record;
    core_.plotter = &plotter_;
    site.ground.westLongitude = -eastLongitude;
    site.ground.latitude = latitude;
    geocentricTerms(latitude, 0, site.ground.rhoSinPhi, site.ground.rhoCosPhi);
    screen_.openScreen();
    screen_.setPages(1, 1);
  }

  View draw(double t) {
    screen_.setColour(0);
    screen_.clearGraphicsPage();
    screen_.setColour(15);
    LocalReportContext ctx{screen_, settings_, eclipse_.record, cities_, site, local, keys_};
    View v;
    drawEclipseView(ctx, static_cast<int16_t>(v.sunX), static_cast<int16_t>(v.sunY), t,
                    eclipse_.record.t0, eclipse_.deltaT, kLabelInGraphics);
    v.gamma = local.state.gamma;
    const GraphicsPage& page = screen_.surface().pages[1];
    double mx = 0, my = 0, nx = 0, ny = 0;
    int moon = 0, north = 0, sun = 0;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) {
        const int c = page.pixels[y * kScreenWidth + x];
        if (c == 1) {
          mx += x;
          my += y;
          ++moon;
        }
        if (c == 4) ++sun;
        if (c == 2) {
          nx += x - v.sunX;
          ny += y - v.sunY;
          ++north;
        }
      }
    EXPECT_GT(moon, 100) << "the Moon's outline is drawn whole";
    EXPECT_GT(north, 2);
    v.sunRadius = std::sqrt(sun / M_PI);
    if (moon > 0) {
      v.moonX = mx / moon;
      v.moonY = my / moon;
    }
    if (north > 0) {
      v.northX = nx / north;
      v.northY = ny / north;
    }
    return v;
  }

  SiteSelection site;
  LocalContext local{core_, site.ground, {}};

 private:
  Loaded eclipse_;
  FakePlatform platform_;
  ScreenLayer screen_;
  NullPlotter plotter_;
  BesselianCore core_;
  RunSettings settings_;
  CityTable cities_;
  ScriptedKeys keys_{screen_};
};

// The pictures show the sky as the observer sees it facing the Sun, the zenith up: east lies
// 90 degrees counter-clockwise from north (to the left when north is up). Whatever the site,
// the Moon overtakes the Sun from west to east, touches its limb at the first and last
// contacts, and stands on its centre at the maximum of a central eclipse. At a midday
// maximum the north mark points up north of the tropics and down in the south.
TEST(EclipseView, MoonCrossesTheSunFromWestToEastAsSeenInTheSky) {
  struct Case {
    int year, month, day;
    double eastLongitude, latitude;
    const char* what;
    int northMark;  // -1 above the Sun at the maximum, +1 below it, 0 not checked
  };
  const Case cases[] = {
      {2024, 4, 8, -104.14, 25.29, "total, Durango near noon", -1},
      {2024, 4, 8, -74.01, 40.71, "partial, New York in the afternoon", 0},
      {2023, 10, 14, -123.09, 44.05, "annular, Oregon in the morning", 0},
      {2024, 10, 2, -109.35, -27.12, "annular, Easter Island near noon", +1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto eclipse = catalogueEclipse(c.year, c.month, c.day);
    if (!eclipse) GTEST_SKIP() << "element catalogue not present";
    ViewRig rig(*eclipse, c.eastLongitude, c.latitude);
    const LocalMaximum max = findLocalMaximum(rig.local, 0, eclipse->deltaT);
    ASSERT_TRUE(max.converged);
    ASSERT_GT(max.magnitude, 0.5);
    double t1 = 0, t4 = 0, alt = 0;
    ASSERT_TRUE(solveContact(rig.local, max.t, eclipse->deltaT, -1, ContactKind::kPenumbra, t1, alt));
    ASSERT_TRUE(solveContact(rig.local, max.t, eclipse->deltaT, +1, ContactKind::kPenumbra, t4, alt));

    // Well before the first contact the whole Sun shows: the Moon is 30 pixels in radius and
    // the Sun smaller than it for a total eclipse, larger for an annular one.
    const double sunRadius = rig.draw(t1 - 0.5).sunRadius;
    if (max.central == 1) {
      if (max.magnitude > 1) {
        EXPECT_LT(sunRadius, 30);
      } else {
        EXPECT_GT(sunRadius, 30.5);
      }
    }
    EXPECT_NEAR(sunRadius, 30, 3.0);  // Sun and Moon look almost alike in size
    // At the contacts the two limbs touch.
    for (double t : {t1, t4}) {
      const View v = rig.draw(t);
      EXPECT_NEAR(std::hypot(v.moonX - v.sunX, v.moonY - v.sunY), sunRadius + 30, 1.5);
    }
    // At the maximum the Moon is nearest the Sun's centre; on the central line, on it.
    const View atMax = rig.draw(max.t);
    const double dMax = std::hypot(atMax.moonX - atMax.sunX, atMax.moonY - atMax.sunY);
    if (max.central == 1) {
      EXPECT_LT(dMax, 2.0);
    }
    for (double dt : {-0.2, 0.2}) {
      const View v = rig.draw(max.t + dt);
      EXPECT_GT(std::hypot(v.moonX - v.sunX, v.moonY - v.sunY), dMax);
    }
    // The Moon's motion across the maximum points to the sky's east: not exactly (the Moon's
    // path is inclined to the equator, and the observer is carried along by the Earth's
    // rotation), but well inside the eastern half. A picture mirrored left to right, or a
    // north mark on the wrong side, turns it westward.
    const View before = rig.draw(max.t - 0.1), after = rig.draw(max.t + 0.1);
    const double g = atMax.gamma * M_PI / 180;
    const double northX = std::sin(g), northY = -std::cos(g);  // the north mark's direction
    const double eastX = northY, eastY = -northX;              // 90 degrees counter-clockwise
    const double dx = after.moonX - before.moonX, dy = after.moonY - before.moonY;
    EXPECT_GT((dx * eastX + dy * eastY) / std::hypot(dx, dy), 0.3);
    // The mark really stands where north is.
    EXPECT_GT((atMax.northX * northX + atMax.northY * northY) / std::hypot(atMax.northX, atMax.northY),
              0.99);
    if (c.northMark != 0) {
      EXPECT_EQ(atMax.northY > 0 ? 1 : -1, c.northMark);
    }
  }
}

class Report2024Oct2 : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto l = catalogueEclipse(2024, 10, 2);
    if (!l) GTEST_SKIP() << "element catalogue data/ecad22.PRN not present";
    eclipse = *l;
  }
  Loaded eclipse;
};

// On the central line of the annular path by Easter Island: the Moon, smaller than the Sun,
// sits in the middle of it.
TEST_F(Report2024Oct2, AnnularPhaseLeavesARing) {
  Report report(eclipse, {"99", "-109.35", "-28.15"});
  report.run();
  const auto rows = report.rows();
  EXPECT_EQ(report.rowNumbers(), (std::set<int>{2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 24}));
  EXPECT_EQ(rows.at(2), " Date(UT) : 2024 10  2 : CENTRAL ANNULAR ECLIPSE");
  const auto mx = parseRow(rows.at(10), true);
  ASSERT_TRUE(mx);
  EXPECT_LT(mx->magnitude, 1);
  EXPECT_GT(mx->magnitude, 0.9);
  EXPECT_EQ(report.pixel(120, 300), 0);
  // Green all round, between the Moon's limb (30) and the Sun's (about 33 pixels).
  for (int k = 0; k < 16; ++k) {
    const double a = k * M_PI / 8;
    bool ring = false;
    for (double r = 30.5; r <= 34; r += 0.25)
      ring |= report.pixel(static_cast<int>(std::lround(120 + r * std::cos(a))),
                           static_cast<int>(std::lround(300 + r * std::sin(a)))) == 4;
    EXPECT_TRUE(ring) << "direction " << k;
  }
}

// With the black-and-white display the Sun is filled in colour 14.
TEST_F(Report2024Oct2, BlackAndWhiteDisplayFillsTheSunInColour14) {
  Report report(eclipse, {"99", "-109.35", "-27.12"});
  report.settings.displayType = 1;
  report.run();
  EXPECT_GT(report.countInBox(120, 300, 40, 14), 50);
  EXPECT_GT(report.countInBox(120, 300, 40, 4), 0);  // the outline stays in colour 4
}

}  // namespace
}  // namespace saku
