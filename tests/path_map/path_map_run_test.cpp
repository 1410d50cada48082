// The plotting loop of the path map: instants, colours, the STOP pause, the site markers and
// the export run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "besselian/contacts.h"
#include "eclipse_path/path_curves.h"
#include "eclipse_path/path_export.h"
#include "path_map_rig.h"
#include "temp_dir.h"

namespace saku {
namespace {

// Instants the loop visits from p1 while t < p4, accumulating the step by addition.
int instantsBetween(double p1, double p4, double step) {
  int n = 0;
  for (double t = p1; t < p4; t += step) ++n;
  return n;
}

std::vector<std::vector<PlotEvent>> dotsByInstant(const std::vector<PlotEvent>& log) {
  std::vector<std::vector<PlotEvent>> out(1);
  for (const PlotEvent& e : log) {
    if (e.kind == PlotEvent::kInstantEnd) out.emplace_back();
    if (e.kind == PlotEvent::kDot) out.back().push_back(e);
  }
  return out;  // the first element holds what came before the first instant ended
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

TEST(PathMapRun, EveryInstantFromFirstToLastPenumbralContact) {
  PathMapRig rig;
  rig.settings.stepHours = 1.0 / 60;
  showPathMap(rig.ctx, 0);
  const PathMapState& st = rig.ctx.state;
  const int n = instantsBetween(st.firstPenumbralContact, st.lastPenumbralContact, 1.0 / 60);
  EXPECT_EQ(n, 320);  // p4 - p1 = 5.320262 h
  EXPECT_EQ(rig.keys.polls, n);
  EXPECT_TRUE(rig.keys.modes.empty());
  // currentInstant is left at the last instant plotted, which lies before p4.
  double last = st.firstPenumbralContact;
  for (int i = 1; i < n; ++i) last += 1.0 / 60;
  EXPECT_DOUBLE_EQ(st.currentInstant, last);
  EXPECT_LT(st.currentInstant, st.lastPenumbralContact);
  EXPECT_EQ(rig.keys.bars, 2);  // before the map, and again after the curves (no directory)
  // The UT readout is cleared, and so is "TIME(UT)".
  const std::vector<std::string> lines = rig.screen.consoleLines();
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(rig.screen.console().column, 78);
  EXPECT_EQ(rig.screen.console().row, 25);
}

TEST(PathMapRun, AStepLongerThanTheEclipsePlotsOnlyTheFirstContact) {
  PathMapRig rig;
  rig.settings.stepHours = 10.0;
  showPathMap(rig.ctx, 0);
  EXPECT_EQ(rig.keys.polls, 1);
  EXPECT_DOUBLE_EQ(rig.ctx.state.currentInstant, rig.ctx.state.firstPenumbralContact);
}

TEST(PathMapRun, ShowsTheInstantInUniversalTime) {
  // Watch the console at each instant through the stop test.
  struct Watch final : CommandKeys {
    explicit Watch(ScreenLayer& s) : screen(s) {}
    void drawFunctionKeyBar() override {}
    int16_t readCommandKey(int16_t) override { return kCommandEnd; }
    int16_t pollStopKey() override {
      const std::vector<std::string> lines = screen.consoleLines();
      seen.push_back(lines[1].substr(std::min<std::size_t>(29, lines[1].size())) + "|" +
                     lines[2].substr(std::min<std::size_t>(29, lines[2].size())));
      return 0;
    }
    ScreenLayer& screen;
    std::vector<std::string> seen;
  };
  PathMapRig rig;
  Watch watch(rig.screen);
  PathMapContext ctx{rig.screen, rig.settings, rig.run, rig.record, rig.core, rig.map,
                     rig.cities, rig.site, watch, PathMapState{}};
  // t0 = 23 h: the eclipse runs across midnight UT.
  rig.record.t0 = 23.0;
  rig.settings.stepHours = 0.5;
  showPathMap(ctx, 0);
  ASSERT_EQ(watch.seen.size(), 11u);
  const double dt = rig.record.deltaT / 3600.0;
  for (std::size_t i = 0; i < watch.seen.size(); ++i) {
    double ut = 23.0 + ctx.state.firstPenumbralContact + 0.5 * i - dt;
    double h = std::floor(ut), m = (ut - h) * 60.0;
    if (h > 23.9) h -= 24;
    EXPECT_EQ(watch.seen[i], "TIME(UT)|" + strprintf("%2.0f:%4.1f", h, m)) << i;
  }
  EXPECT_EQ(watch.seen.back().substr(9, 3), " 1:");  // past midnight shows as hour 1
}

TEST(PathMapRun, StopPausesAndOnlyAtStrResumes) {
  const struct {
    int16_t secondAnswer;
    bool resumes;
  } cases[] = {{kCommandAutoRun, true}, {kCommandNext, false}, {kCommandEnd, false},
               {kCommandPlace, false}};
  for (const auto& c : cases) {
    PathMapRig rig;
    rig.run.autoAdvance = 1;
    rig.keys.stopAtPoll = 3;
    rig.keys.answers = {kCommandAutoRun, c.secondAnswer};  // the first answer is ignored
    showPathMap(rig.ctx, 0);
    SCOPED_TRACE(c.secondAnswer);
    EXPECT_EQ(rig.keys.modes, (std::vector<int16_t>{0, 0}));
    const PathMapState& st = rig.ctx.state;
    if (c.resumes) {
      EXPECT_EQ(rig.keys.polls, 320);
      EXPECT_EQ(rig.run.autoAdvance, 1);
    } else {
      EXPECT_EQ(rig.keys.polls, 3);
      EXPECT_EQ(rig.run.autoAdvance, 0);
      EXPECT_DOUBLE_EQ(st.currentInstant,
                       st.firstPenumbralContact + 1.0 / 60 + 1.0 / 60);
    }
    EXPECT_EQ(rig.keys.bars, 2);
  }
}

// Colours of one instant's dots: the central point first, then the umbral limits.
TEST(PathMapRun, UmbralLimitColoursFollowTheKindOfEclipse) {
  const struct {
    double type;
    bool total, annular;
  } cases[] = {{2, true, false}, {3, false, true}, {6, false, true}, {4, true, true}};
  for (const auto& c : cases) {
    PathMapRig rig;
    rig.record = exampleRecord(c.type);
    // The umbra changes sign along the path: annular near its ends, total in the middle.
    rig.record.l2[0] = 0.002;
    rig.settings.displayType = 0;  // central 4, total 12, annular 4, penumbra 14
    showPathMap(rig.ctx, 0);
    SCOPED_TRACE(c.type);
    int total = 0, annular = 0;
    for (const std::vector<PlotEvent>& dots : dotsByInstant(rig.log)) {
      // Instants with a central point and both limits: three dots before the penumbra.
      if (dots.size() < 3 || dots[0].colour != 4) continue;
      if (!(dots[1].colour == 4 || dots[1].colour == 12)) continue;
      if (!(dots[2].colour == 4 || dots[2].colour == 12)) continue;
      for (int i = 1; i <= 2; ++i) {
        const bool annularHere =
            c.type == 3 || c.type == 6 || (c.type == 4 && dots[i].keptUmbraRadius > 0.0);
        EXPECT_EQ(dots[i].colour, annularHere ? 4 : 12);
        (dots[i].colour == 12 ? total : annular)++;
      }
    }
    EXPECT_EQ(total > 0, c.total);
    EXPECT_EQ(annular > 0, c.annular);
  }
}

TEST(PathMapRun, CurveColoursByDisplayType) {
  const struct {
    int16_t display;
    int16_t central, total, annular, penumbra, horizon, horizonMax;
  } cases[] = {
      {0, 4, 12, 4, 14, 2, 10}, {1, 14, 14, 14, 14, 14, 14}, {2, 4, 5, 4, 6, 2, 2},
      {3, 4, 12, 4, 14, 2, 10}, {4, 4, 12, 4, 14, 2, 10},
  };
  for (const auto& c : cases) {
    PathMapRig rig;
    rig.settings.displayType = c.display;
    rig.settings.stepHours = 0.1;
    showPathMap(rig.ctx, 0);
    const PathMapState& st = rig.ctx.state;
    EXPECT_EQ(std::vector<int16_t>({st.centralColour, st.totalColour, st.annularColour,
                                    st.penumbralColour, st.horizonColour, st.horizonMaxColour}),
              std::vector<int16_t>({c.central, c.total, c.annular, c.penumbra, c.horizon,
                                    c.horizonMax}))
        << c.display;
    // Every dot of the curves is drawn in one of the chosen colours.
    for (const PlotEvent& e : rig.log) {
      if (e.kind != PlotEvent::kDot) continue;
      EXPECT_TRUE(e.colour == c.central || e.colour == c.total || e.colour == c.penumbra ||
                  e.colour == c.horizon || e.colour == c.horizonMax)
          << e.colour;
    }
  }
}

bool hasColourNear(const PathMapRig& rig, const Projected& p, int colour) {
  const auto& pixels = rig.screen.surface().pages[0].pixels;
  for (int y = p.sy - 2; y <= p.sy + 2; ++y)
    for (int x = p.sx - 2; x <= p.sx + 2; ++x)
      if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight &&
          pixels[y * kScreenWidth + x] == colour)
        return true;
  return false;
}

int pixelsOfColour(const PathMapRig& rig, int colour) {
  const auto& pixels = rig.screen.surface().pages[0].pixels;
  return static_cast<int>(std::count(pixels.begin(), pixels.end(), colour));
}

TEST(PathMapRun, SitesOfTheEclipseYearAreMarkedOnRegionViews) {
  const struct {
    int16_t region;
    bool marks;
  } cases[] = {{kRegionEarth, false}, {kRegionAsia, true}, {kRegionEurope, true},
               {kRegionCustom, true}};
  for (const auto& c : cases) {
    PathMapRig rig;
    rig.useRegion(c.region);
    rig.settings.viewLongitude = 130, rig.settings.viewLatitude = 35;
    rig.settings.displayType = 2;  // nothing else on the map is drawn in colour 10
    rig.settings.stepHours = 0.1;
    auto site = [](double lon, double lat, double from, double to) {
      CityEntry e;
      e.eastLongitude = lon, e.latitude = lat, e.fromYear = from, e.toYear = to;
      return e;
    };
    const double lonA = c.region == kRegionEurope ? 25.0 : 125.0;
    const double latA = c.region == kRegionEurope ? 40.0 : 36.0;
    rig.cities.entries = {site(lonA, latA, 1999, 2100),        // from the eclipse year: marked
                          site(lonA + 8, latA - 4, 1000, 1998),  // ended the year before
                          site(lonA - 8, latA + 4, 1999, 1999)};
    rig.cities.count = 3;
    showPathMap(rig.ctx, 0);
    SCOPED_TRACE(c.region);
    const MapView& v = rig.map.view;
    EXPECT_EQ(hasColourNear(rig, projectPoint(v, lonA, latA), 10), c.marks);
    EXPECT_EQ(hasColourNear(rig, projectPoint(v, lonA - 8, latA + 4), 10), c.marks);
    EXPECT_FALSE(hasColourNear(rig, projectPoint(v, lonA + 8, latA - 4), 10));
    if (!c.marks) {
      EXPECT_EQ(pixelsOfColour(rig, 10), 0);
    }
  }
}

TEST(PathMapRun, ExportRunWritesTheCombinedFile) {
  TempDir out;
  writeWhole(out.file("echead.prn"), "; test header\r\n");
  PathMapRig rig;
  rig.settings.argumentCount = 2;
  rig.settings.outputDirectory = out.path();
  rig.settings.dataDirectory = out.path();
  showPathMap(rig.ctx, 1);
  EXPECT_TRUE(rig.ctx.state.exportMessage.empty()) << rig.ctx.state.exportMessage;
  EXPECT_EQ(rig.keys.polls, 0);  // an export run is never interrupted
  EXPECT_EQ(rig.keys.bars, 1);   // drawn once, after the export
  EXPECT_FALSE(exists(out.file("north.prn")));
  EXPECT_FALSE(exists(out.file("center.prn")));
  EXPECT_FALSE(exists(out.file("south.prn")));
  const std::string llm = readWhole(out.file("199908.llm"));
  ASSERT_FALSE(llm.empty());
  EXPECT_EQ(llm.rfind("; test header\r\n", 0), 0u);
  EXPECT_EQ(count(llm, "poly 91 * * \r\n"), 1u);
  EXPECT_EQ(count(llm, "poly 90 * * \r\n"), 2u);
  EXPECT_EQ(count(llm, ";\r\n"), 4u);  // header comment line + the three closings
  // One central point for every instant whose shadow axis met the Earth.
  BesselianCore probe;
  NullPlotter none;
  probe.record = &rig.record;
  probe.plotter = &none;
  int central = 0;
  for (double t = rig.ctx.state.firstPenumbralContact; t < rig.ctx.state.lastPenumbralContact;
       t += rig.settings.stepHours) {
    GeoPoint p;
    if (centralLinePoint(probe, t, rig.record.deltaT, p) == kPointFound) ++central;
  }
  const std::size_t from = llm.find("poly 91"), to = llm.find(";\r\n", from);
  const std::string block = llm.substr(from, to - from);
  EXPECT_GT(central, 100);
  EXPECT_EQ(count(block, "."), 2u * central);
  // The label line: greatest eclipse, latitude raised by 5 degrees, the date.
  const GeoPoint g = rig.ctx.state.greatestPoint;
  EXPECT_NE(llm.find(strprintf(" %8.2f %6.2f   1999. 8.11 ;\r\n", g.longitude, g.latitude + 5)),
            std::string::npos);
}

// An export over solved curves writes what SAVE writes after the map was shown: the same
// bytes, here for a catalogue eclipse across the date line and the example record.
TEST(PathMapRun, ExportOfSolvedCurvesIsTheSaveFile) {
  for (int which = 0; which < 2; ++which) {
    SCOPED_TRACE(which);
    TempDir saved, solved;
    writeWhole(saved.file("echead.prn"), "; header\r\n");
    PathMapRig rig;
    if (which == 1) {
      rig.record.mu[0] += 60.0;  // the path crosses the date line
      rig.record.year = 2012;
    }
    rig.settings.argumentCount = 2;
    rig.settings.outputDirectory = saved.path();
    rig.settings.dataDirectory = saved.path();
    rig.settings.stepHours = 2.0 / 60;
    showPathMap(rig.ctx, 0);
    const double shownUntil = rig.ctx.state.currentInstant;
    showPathMap(rig.ctx, 1);
    const std::string name = llmFileName(static_cast<int32_t>(rig.record.year), 8);

    EclipseRecord record = rig.record;
    BesselianCore core;
    NullPlotter none;
    core.record = &record;
    core.plotter = &none;
    const PathCurves curves = solvePathCurves(core, record, shownUntil, rig.settings.stepHours);
    PathExport ex;
    ASSERT_EQ(exportPathCurves(ex, solved.path(), saved.file("echead.prn"), curves,
                               static_cast<int32_t>(record.year), 8, 11),
              1)
        << ex.error;
    EXPECT_EQ(ex.llmPath, solved.file(name));
    const std::string expected = readWhole(saved.file(name));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(readWhole(solved.file(name)), expected);
    EXPECT_FALSE(exists(solved.file("center.prn")));
  }
}

TEST(PathMapRun, ExportAcrossTheDateLineGivesTwoCentralBlocks) {
  TempDir out;
  writeWhole(out.file("echead.prn"), "");
  PathMapRig rig;
  rig.record.mu[0] += 60.0;  // the path now runs from about 125 E eastward to 154 W
  rig.settings.argumentCount = 2;
  rig.settings.outputDirectory = out.path();
  rig.settings.dataDirectory = out.path();
  showPathMap(rig.ctx, 1);
  const std::string llm = readWhole(out.file("199908.llm"));
  EXPECT_EQ(count(llm, "poly 91 * * \r\n"), 2u);
  EXPECT_EQ(count(llm, "; \r\n"), count(llm, "poly 9") - 3);
  const std::size_t split = llm.find("; \r\npoly 91");
  ASSERT_NE(split, std::string::npos);
  // Before the split the longitudes are east, after it west, just past the date line.
  const std::size_t start = llm.rfind("poly 91", split);
  EXPECT_EQ(llm.substr(start, split - start).find('-'), std::string::npos);
  EXPECT_EQ(llm.substr(split + 18, 5), "  -17");
}

TEST(PathMapRun, NoExportWithoutAnOutputDirectory) {
  TempDir out;
  PathMapRig rig;
  rig.settings.argumentCount = 1;
  rig.settings.outputDirectory = out.path();
  rig.settings.stepHours = 0.1;
  showPathMap(rig.ctx, 1);
  EXPECT_TRUE(std::filesystem::is_empty(out.path()));
  EXPECT_EQ(rig.keys.bars, 1);  // no bar before (export asked), one after (no directory)
  EXPECT_GT(rig.keys.polls, 0);  // the run became an ordinary, interruptible one
}

TEST(PathMapRun, FailedExportIsReportedOnTheConsole) {
  TempDir out;
  const struct {
    std::string directory, data, names;
  } cases[] = {
      {out.file("no/such/dir"), out.path(), "no/such/dir/north.prn"},
      {out.path(), out.file("nowhere"), "nowhere/echead.prn"},
  };
  for (const auto& c : cases) {
    PathMapRig rig;
    rig.settings.argumentCount = 2;
    rig.settings.outputDirectory = c.directory;
    rig.settings.dataDirectory = c.data;
    rig.settings.stepHours = 0.1;
    showPathMap(rig.ctx, 1);
    SCOPED_TRACE(c.names);
    const std::string& message = rig.ctx.state.exportMessage;
    EXPECT_NE(message.find(c.names), std::string::npos) << message;
    const std::string row1 = rig.screen.consoleLines()[0];
    ASSERT_GE(row1.size(), 30u);
    EXPECT_EQ(row1.substr(0, 29), std::string(29, ' '));  // the panel stays clear
    EXPECT_NE(row1.find("SAVE:"), std::string::npos) << row1;
    EXPECT_NE(row1.find(c.names.substr(c.names.rfind('/') + 1)), std::string::npos) << row1;
    EXPECT_EQ(rig.screen.console().cells[0][29].attr, kTextYellow);
    EXPECT_LE(rig.screen.consoleLines()[1].size(), 29u);  // nothing wrapped onto row 2
    for (const auto& e : std::filesystem::directory_iterator(out.path()))
      EXPECT_NE(e.path().extension(), ".llm");
  }
  // The missing header left the curve files for another attempt.
  EXPECT_TRUE(exists(out.file("center.prn")));
}

}  // namespace
}  // namespace saku
