// The map page's view of the engine (map.html, built to WebAssembly beside the program's own
// page): the batch front end's subcommands run as they run on a command line, so that the
// page's eclipse list, path and local circumstances are the very texts of `saku eclipses`,
// `saku path` and `saku local`; the element files a span of years needs; the site table; and
// for one eclipse the frame of its time line and the shadow on the Earth at an instant.
//
// Units: t hours TD from the record's t0 (as the path's computations count); instants in
// the batch's text, YYYY-MM-DDTHH:MM:SS.sZ (UT); places degrees, longitude EAST positive.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace saku::map_page {

// Runs `saku WORDS...`: words[0] the subcommand, then its options (give -o FILE to have its
// output in a file). Returns the subcommand's exit status; its messages go to standard error.
int runCommand(const std::vector<std::string>& words);

// The names of the element files that hold a year of [fromYear, toYear] (the batch's
// test), and the file after the last of them when the span reaches that file's last year
// (a search from the end of a file reads on into the next). In catalogue order.
std::vector<std::string> elementFilesForYears(int fromYear, int toYear);

// The sites of location.jpn in the data folder as the batch's JSON table (name, longitude,
// latitude); "" when the file cannot be read.
std::string siteTableJson(const std::string& dataDirectory);

struct EclipseViewState;

// One eclipse, found as `saku path DATE --data DIR` finds it, held for the questions below.
class EclipseView {
 public:
  // date: a DATE of the batch (YYYY-MM-DD or YYYY-MM). A date that names no eclipse, or a
  // missing element file, leaves the view failed with the batch's message.
  EclipseView(const std::string& date, const std::string& dataDirectory);
  ~EclipseView();
  EclipseView(const EclipseView&) = delete;
  EclipseView& operator=(const EclipseView&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  // JSON: {"date", "first_t", "last_t", "step_t", "greatest_t" (hours from t0), "first_ut",
  // "last_ut", "greatest_ut", "colours": {kind of `saku path`: "#rrggbb" of the colour
  // display}}: the time line from the first to the last penumbral contact at
  // the path's own one-minute steps (the instants of `saku path`); or {"error"}.
  std::string frameJson();

  // JSON at instant t: {"t", "ut", "umbra" and "penumbra" {"closed", "pieces": [[[lon, lat],
  // ...], ...]}, "subsolar": [lon, lat]}; or {"error"}.
  std::string instantJson(double t);

 private:
  std::unique_ptr<EclipseViewState> state_;
  std::string error_;
};

}  // namespace saku::map_page
