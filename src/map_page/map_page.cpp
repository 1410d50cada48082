/*
 * Lets a web page drive the batch front end and question one eclipse through plain C calls. A
 * command arrives as lines of text and runs as a subcommand with an argv-style word list. For a
 * single eclipse, opening a handle finds it and solves its frame once; later calls turn that
 * stored frame, or the shadow computed at a given instant, into JSON. A handle must be opened
 * first and closed last, and its answers share one text buffer.
 */
#include "map_page/map_page.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <sstream>

#include "batch/batch.h"
#include "batch/command_line.h"
#include "batch/commands.h"
#include "batch/eclipse_dates.h"
#include "batch/session.h"
#include "besselian/shadow_outline.h"
#include "catalogue/element_file.h"
#include "common/palette.h"
#include "eclipse_path/curve_colours.h"
#include "eclipse_path/path_curves.h"
#include "eclipse_path/path_features.h"
#include "files/file_paths.h"
#include "files/table_writer.h"
#include "local/site_table.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#else
#define EMSCRIPTEN_KEEPALIVE
#endif

namespace saku::map_page {

namespace {

// The path's plotting step, one minute, as `saku path` takes it by default.
constexpr double kStepHours = 1.0 / 60.0;
// Points of the outlines: the umbra is small, the penumbra crosses half the Earth.
constexpr int kUmbraSamples = 180;
constexpr int kPenumbraSamples = 720;


std::string errorJson(const std::string& message) { return "{\"error\": " + jsonString(message) + "}"; }

// Degrees to six decimals (a tenth of a metre), as the path's GeoJSON gives its vertices.
void appendPoint(std::string& out, const GeoPoint& p) {
  char buf[64];
  const int n = std::snprintf(buf, sizeof buf, "[%.6f,%.6f]", p.longitude, p.latitude);
  // snprintf returns the length it wanted, or a negative number on failure, so both are tested
  // before the buffer is used. Ordinary degrees fit easily: [-180.000000,-90.000000] takes 24
  // characters.
  out.append(buf, static_cast<std::size_t>(n > 0 && n < 64 ? n : 0));
}

void appendOutline(std::string& out, const ShadowOutline& o) {
  out += std::string("{\"closed\": ") + (o.closed ? "true" : "false") + ", \"pieces\": [";
  for (std::size_t i = 0; i < o.pieces.size(); ++i) {
    out += i ? ",[" : "[";
    for (std::size_t k = 0; k < o.pieces[i].size(); ++k) {
      if (k) out += ",";
      appendPoint(out, o.pieces[i][k]);
    }
    out += "]";
  }
  out += "]}";
}

// The colour of every kind of `saku path`'s features as the colour display draws it, as
// CSS colours.
std::string coloursJson(double type) {
  const CurveColours colours = curveColoursOf(0);
  std::string out = "{";
  // The loop relies on the kinds being numbered from 0 without gaps and on kPenumbralOutline being
  // the last; a kind added after it would get no colour here.
  for (int k = 0; k <= static_cast<int>(PathFeatureKind::kPenumbralOutline); ++k) {
    const auto kind = static_cast<PathFeatureKind>(k);
    // The mask keeps the palette index within 0 to 15 whatever colour number comes back.
    const PaletteEntry& c = kPalette[static_cast<std::size_t>(featureColour(kind, colours, type)) & 15];
    char css[16];
    // Multiplying by 17 spreads a 4-bit level over a whole byte: 15 becomes 255 (ff) and 10
    // becomes 170 (aa).
    std::snprintf(css, sizeof css, "#%02x%02x%02x", c.r * 17, c.g * 17, c.b * 17);
    out += (k ? ", " : "") + jsonString(pathFeatureKindName(kind)) + ": " + jsonString(css);
  }
  return out + "}";
}

}  // namespace

int runCommand(const std::vector<std::string>& words) {
  if (words.empty()) return batch::kBadInput;
  // The argument list needs writable char pointers, so the words are copied. All copies exist
  // before any pointer is taken, and they must outlive the call.
  std::vector<std::string> copies = words;
  std::vector<char*> args;
  for (std::string& w : copies) args.push_back(w.data());
  // The list ends with a null pointer as main's argv does; the count passed on leaves it out.
  args.push_back(nullptr);
  return batch::runSubcommand(static_cast<int>(words.size()), args.data());
}

std::vector<std::string> elementFilesForYears(int fromYear, int toYear) {
  std::vector<std::string> names;
  int last = -1;
  for (int i = 0; i < kElementFileCount; ++i) {
    const ElementFileSpan& f = kElementFiles[i];
    // A file's span excludes its lower year and includes its upper one: with bounds 1900 and 2000,
    // the single year 1900 does not match but 2000 does.
    if (!(fromYear <= f.upper && toYear > f.lower)) continue;
    names.push_back(f.name);
    last = i;
  }
  // The file after the last match failed the test above, so adding it cannot repeat a name. With
  // no match, last stays -1 and nothing is added.
  if (last >= 0 && last + 1 < kElementFileCount && toYear >= kElementFiles[last].upper)
    names.push_back(kElementFiles[last + 1].name);
  return names;
}

std::string siteTableJson(const std::string& dataDirectory) {
  CityTable cities;
  if (loadCityTable(joinPath(dataDirectory, "location.jpn"), cities) != 1) return "";
  Table table;
  table.columns = {"name", "longitude", "latitude"};
  for (const CityEntry& e : cities.entries)
    table.rows.push_back({textCell(e.name), numberCell(e.eastLongitude, 2), numberCell(e.latitude, 2)});
  return formatTable(table, "json");
}

struct EclipseViewState {
  explicit EclipseViewState(const batch::Invocation& inv) : session(inv) {}
  batch::Session session;
  PathFrame frame;
  batch::CivilDate day;
};

// No std::exception leaves the constructor; its message is kept in error_ instead. After a failure
// state_ may be null or only partly filled, so every use of it must come after ok().
EclipseView::EclipseView(const std::string& date, const std::string& dataDirectory) {
  try {
    bool help = false;
    const batch::Invocation inv =
        batch::parseCommandLine(batch::pathCommand(), {date, "--data", dataDirectory}, help);
    const batch::CivilDate wanted = batch::parseDateArgument(date);
    state_ = std::make_unique<EclipseViewState>(inv);
    batch::findEclipse(state_->session, wanted);
    // The search for greatest eclipse starts from t0 itself, and needs the record that findEclipse
    // has just put in the session.
    state_->frame = solvePathFrame(state_->session.work.core, state_->session.work.record, 0.0);
    state_->day = batch::eclipseDay(state_->session.work.record);
  } catch (const std::exception& e) {
    error_ = e.what();
    // ok() tests for an empty error_, so an exception without text must still leave something
    // there.
    if (error_.empty()) error_ = "failed";
  }
}

// Defined here because unique_ptr can only delete EclipseViewState where that type is complete.
EclipseView::~EclipseView() = default;

std::string EclipseView::frameJson() {
  if (!ok()) return errorJson(error_);
  const PathFrame& f = state_->frame;
  auto instant = [&](double t) { return jsonString(batch::formatInstant(state_->day, f.utHoursAtT0 + t)); };
  return "{\"date\": " + jsonString(batch::formatDate(state_->day)) +
         ", \"first_t\": " + exactNumber(f.firstPenumbralContact) +
         ", \"last_t\": " + exactNumber(f.lastPenumbralContact) +
         ", \"step_t\": " + exactNumber(kStepHours) +
         ", \"greatest_t\": " + exactNumber(f.greatest.t) +
         ", \"first_ut\": " + instant(f.firstPenumbralContact) +
         ", \"last_ut\": " + instant(f.lastPenumbralContact) +
         ", \"greatest_ut\": " + instant(f.greatest.t) +
         ", \"colours\": " + coloursJson(state_->session.work.record.type) + "}";
}

std::string EclipseView::instantJson(double t) {
  if (!ok()) return errorJson(error_);
  BesselianCore& core = state_->session.work.core;
  // Delta T comes from the stored frame, so the shadow and the time line use the same value.
  const double deltaT = state_->frame.deltaT;
  std::string out = "{\"t\": " + exactNumber(t) + ", \"ut\": " +
                    jsonString(batch::formatInstant(state_->day, state_->frame.utHoursAtT0 + t)) +
                    ", \"umbra\": ";
  appendOutline(out, shadowOutline(core, t, deltaT, ShadowKind::kUmbra, kUmbraSamples));
  out += ", \"penumbra\": ";
  appendOutline(out, shadowOutline(core, t, deltaT, ShadowKind::kPenumbra, kPenumbraSamples));
  out += ", \"subsolar\": ";
  appendPoint(out, subsolarPoint(core, t, deltaT));
  return out + "}";
}

}  // namespace saku::map_page

// The page's calls (WebAssembly exports). Texts in and out are UTF-8; a text returned by a
// call that names no view is the caller's to free, one returned for a view lives until the
// view's next call.
namespace {

// Allocated with malloc, so the receiver must release it with free; null when memory runs out. An
// empty text still gives a block to free.
char* copyOut(const std::string& s) {
  char* p = static_cast<char*>(std::malloc(s.size() + 1));
  if (p != nullptr) std::memcpy(p, s.c_str(), s.size() + 1);
  return p;
}

struct ViewHandle {
  saku::map_page::EclipseView view;
  std::string text;
  ViewHandle(const char* date, const char* data) : view(date, data) {}
};

}  // namespace

extern "C" {

// words: the subcommand and its options, one per line.
EMSCRIPTEN_KEEPALIVE int saku_map_command(const char* words) {
  std::vector<std::string> list;
  std::istringstream in(words);
  // A newline at the end adds no word, but a blank line in between becomes an empty one. An empty
  // text gives an empty list, which runCommand rejects.
  for (std::string w; std::getline(in, w);) list.push_back(w);
  return saku::map_page::runCommand(list);
}

// The file names, one per line.
EMSCRIPTEN_KEEPALIVE char* saku_map_element_files(int fromYear, int toYear) {
  std::string s;
  for (const std::string& n : saku::map_page::elementFilesForYears(fromYear, toYear)) s += n + "\n";
  return copyOut(s);
}

EMSCRIPTEN_KEEPALIVE char* saku_map_sites(const char* dataDirectory) {
  return copyOut(saku::map_page::siteTableJson(dataDirectory));
}

// A date that fails still yields a handle: the error shows in the JSON of later calls, and the
// handle must be closed all the same.
EMSCRIPTEN_KEEPALIVE void* saku_map_open(const char* date, const char* dataDirectory) {
  return new ViewHandle(date, dataDirectory);
}

EMSCRIPTEN_KEEPALIVE const char* saku_map_frame(void* handle) {
  auto* h = static_cast<ViewHandle*>(handle);
  h->text = h->view.frameJson();
  return h->text.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* saku_map_instant(void* handle, double t) {
  auto* h = static_cast<ViewHandle*>(handle);
  // This overwrites the text returned earlier for the same handle, including the frame's, so the
  // caller must copy that first.
  h->text = h->view.instantJson(t);
  return h->text.c_str();
}

EMSCRIPTEN_KEEPALIVE void saku_map_close(void* handle) { delete static_cast<ViewHandle*>(handle); }

}  // extern "C"
