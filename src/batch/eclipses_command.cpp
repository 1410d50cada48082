// saku eclipses: one row per eclipse of the catalogue over a span of years, chosen by type,
// Saros series, or as the selection by magnitude at a site chooses them.
#include <algorithm>
#include <atomic>
#include <memory>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "batch/commands.h"
#include "batch/eclipse_dates.h"
#include "batch/output_stream.h"
#include "batch/session.h"
#include "batch/site_options.h"
#include "batch/site_report.h"
#include "batch/table_output.h"
#include "common/worker_pool.h"
#include "catalogue/eclipse_delta_t.h"
#include "local/site_circumstances.h"

namespace saku::batch {
namespace {

const char* const kDetails =
    "Without --site every eclipse of the span (filtered by --type and --saros) is listed.\n"
    "With --site the rows are the eclipses that the interactive selection by magnitude at\n"
    "that site shows one after another with NEXT over the same span: the first with a\n"
    "magnitude of at least M there, each following one above M, the Sun higher than -15\n"
    "degrees at the maximum. --visible keeps those of which some phase is seen with the\n"
    "Sun's centre above -0.8 degrees (as PLACE tells it).\n"
    "\n"
    "TYPE: partial, total, annular, hybrid, total-noncentral, annular-noncentral, central\n"
    "(total, annular or hybrid), or a type code 1-7 as the selection dialog takes it\n"
    "(7: every type but partial).\n"
    "\n"
    "columns: date type type_code saros jd_td delta_t_s greatest_ut greatest_lon\n"
    "  greatest_lat magnitude gamma duration_s width_km, and with --site max_ut\n"
    "  site_magnitude sun_altitude c1_ut c2_ut c3_ut c4_ut (no value where a contact does\n"
    "  not exist). Instants are UT, YYYY-MM-DDTHH:MM:SS.sZ; longitudes east positive.\n"
    "  duration_s and width_km belong to the central line at greatest eclipse.\n"
    "  With a site also visible site_kind (partial, total, annular, not visible)\n"
    "  site_obscuration (at the site's maximum) site_duration_s (C3 - C2) central_distance_km\n"
    "  central_side (of the site from the central line) and with a zone max_civil (the\n"
    "  site's maximum in civil time); --sites puts site lat lon elevation_m tz first. The\n"
    "  last column, delta_t_model, names the Delta T (modern unless --delta-t classic).\n";

struct TypeFilter {
  bool any = true;
  bool central = false;  // codes 2, 3, 4
  double code = 0;       // otherwise the selection's type filter
  bool matches(double type) const {
    if (any) return true;
    if (central) {
      const int c = static_cast<int>(type);
      return c == kTypeCentralTotal || c == kTypeCentralAnnular || c == kTypeAnnularTotal;
    }
    return typeMatchesFilter(code, type);
  }
};

TypeFilter parseType(const std::string& word) {
  TypeFilter f;
  f.any = false;
  if (word == "central") {
    f.central = true;
    return f;
  }
  for (int code = 1; code <= 6; ++code)
    if (word == typeWord(code)) {
      f.code = code;
      return f;
    }
  if (word.size() == 1 && word[0] >= '1' && word[0] <= '7') {
    f.code = word[0] - '0';
    return f;
  }
  throw badInput("unknown --type \"" + word +
                 "\" (partial, total, annular, hybrid, total-noncentral, annular-noncentral, "
                 "central, or 1-7)");
}

bool isCentral(double type) {
  const int c = static_cast<int>(type);
  return c == kTypeCentralTotal || c == kTypeCentralAnnular || c == kTypeAnnularTotal;
}

Cell instantCell(const EclipseRecord& r, const LocalEvent& e) {
  if (!e.present) return nullCell();
  return textCell(formatInstant(eclipseDay(r), utHours(r, e.t)));
}

// What the rows ask of the command line.
struct RowRule {
  TypeFilter type;
  bool bySaros = false;
  long saros = 0;
  bool withSite = false;
  bool visibleOnly = false;
  double least = 0;  // with a site: the least magnitude there
  int from = 0, to = 0;
  const SiteWithZone* site = nullptr;  // with a site: it, with its zone
  bool siteColumns = false;            // --sites: the site's columns first
  bool civil = false;                  // a max_civil column
  DeltaTModel model = DeltaTModel::kModern;
  std::vector<std::string> columns;
  std::string format;  // of the rows' text

  bool listed(const EclipseRecord& r) const {
    return type.matches(r.type) && !(bySaros && r.saros != static_cast<double>(saros));
  }
};

// The row of the current record (its deltaT set; with a site the observer is the ground
// point), or false when --visible leaves it out.
bool makeRow(const RowRule& rule, EclipseWork& w, const RunSettings& settings,
             std::vector<Cell>& row) {
  const EclipseRecord& r = w.record;
  SiteCircumstances c;
  if (rule.withSite) {
    // The selection has just restored the observer and found the maximum from t = 0.
    c = computeSiteCircumstances(w.local, r.t0, 0.0, r.deltaT, isCentral(r.type));
    if (rule.visibleOnly && !c.visible) return false;
  }
  const LocalEvents& events = c.events;
  setDeltaT(w.record, settings);
  const GreatestEclipse g = greatestAsShown(w.core, w.record);
  const bool central = isCentral(r.type) && g.centralPointFound;
  const CivilDate day = eclipseDay(r);
  row.clear();
  if (rule.siteColumns) {
    const NamedSite& site = rule.site->site;
    row.push_back(textCell(site.name));
    row.push_back(numberCell(site.latitude, 4));
    row.push_back(numberCell(site.eastLongitude, 4));
    row.push_back(numberCell(site.elevation, 0));
    row.push_back(site.tz.empty() ? nullCell() : textCell(site.tz));
  }
  for (Cell& cell : std::vector<Cell>{
      textCell(formatDate(day)),
      textCell(typeWord(r.type)),
      integerCell(static_cast<long>(r.type)),
      integerCell(static_cast<long>(r.saros)),
      numberCell(r.julianDay, 5),
      numberCell(r.deltaT, 1),
      textCell(formatInstant(day, utHours(r, g.t))),
      numberCell(g.place.longitude, 2),
      numberCell(g.place.latitude, 2),
      numberCell(g.magnitude, 4),
      numberCell(g.gamma, 4),
      central ? numberCell(std::fabs(g.duration) * 3600.0, 1) : nullCell(),
      central ? numberCell(g.width, 1) : nullCell(),
  })
    row.push_back(std::move(cell));
  if (rule.withSite) {
    const LocalMaximum& m = events.maximum;
    row.push_back(textCell(formatInstant(day, utHours(r, m.t))));
    row.push_back(numberCell(m.magnitude, 3));
    row.push_back(numberCell(m.altitude, 1));
    row.push_back(instantCell(r, events.firstPenumbra));
    row.push_back(instantCell(r, events.firstUmbra));
    row.push_back(instantCell(r, events.lastUmbra));
    row.push_back(instantCell(r, events.lastPenumbra));
    row.push_back(booleanCell(c.visible));
    row.push_back(textCell(siteEclipseKindName(c.kind)));
    const SiteEvent* max = nullptr;
    for (const SiteEvent& e : c.rows)
      if (e.kind == SiteEventKind::kMaximum) max = &e;
    row.push_back(max ? numberCell(max->obscuration, 4) : nullCell());
    row.push_back(c.hasCentralPhase ? numberCell(c.centralDuration, 1) : nullCell());
    row.push_back(c.hasCentralLine ? numberCell(c.centralDistance, 1) : nullCell());
    row.push_back(c.hasCentralLine ? textCell(c.northOfCentralLine ? "north" : "south")
                                   : nullCell());
    if (rule.civil) {
      const CivilInstant ci =
          rule.site->zone.valid() ? civilInstant(r, m.t, rule.site->zone) : CivilInstant{};
      row.push_back(ci.time.empty() ? nullCell() : textCell(ci.time));
    }
  }
  row.push_back(textCell(deltaTModelName(rule.model)));
  return true;
}

std::vector<std::string> columnsOf(const RowRule& rule) {
  std::vector<std::string> c;
  if (rule.siteColumns) c = {"site", "lat", "lon", "elevation_m", "tz"};
  for (const char* n : {"date", "type", "type_code", "saros", "jd_td", "delta_t_s", "greatest_ut",
                        "greatest_lon", "greatest_lat", "magnitude", "gamma", "duration_s",
                        "width_km"})
    c.push_back(n);
  if (rule.withSite) {
    for (const char* n : {"max_ut", "site_magnitude", "sun_altitude", "c1_ut", "c2_ut", "c3_ut",
                          "c4_ut", "visible", "site_kind", "site_obscuration", "site_duration_s",
                          "central_distance_km", "central_side"})
      c.push_back(n);
    if (rule.civil) c.push_back("max_civil");
  }
  c.push_back("delta_t_model");
  return c;
}

// One element file worked out ahead of the scan: for each entry of the span the magnitude
// at the site and the row's text, where the scan may ask for them (its entries themselves
// stand in the scan's PreparedElementFile of the same index).
struct FileAhead {
  explicit FileAhead(const std::string& format) : texts(format) {}
  std::vector<SiteMagnitude> site;  // by entry (with a site)
  std::vector<double> deltaT;       // by entry, where site is known: the record's Delta T
  std::vector<char> siteKnown;      // 1 where site[k] is computed
  RowTexts texts;                   // the rows made
  std::vector<std::size_t> rowAt;   // by entry: its row in `texts`
  std::vector<char> rowKnown;       // by entry: 0 not computed, 1 a row, 2 no row (--visible)
};

// Reads one file into `file` and computes, for every entry of the span that the scan may
// list, what the scan will ask: the same functions on a workspace of its own, in the same
// order.
void workAhead(const RowRule& rule, const Session& s, int fileIndex, FileAhead& ahead,
               PreparedElementFile& file, std::string& buffer) {
  file = prepareElementFile(s.work.reader.directory, s.work.reader.source, fileIndex, buffer);
  if (!file.ready) return;
  const std::size_t n = file.records.size();
  ahead.rowAt.assign(n, 0);
  ahead.rowKnown.assign(n, 0);
  if (rule.withSite) {
    ahead.site.resize(n);
    ahead.deltaT.resize(n);
    ahead.siteKnown.assign(n, 0);
  }
  // A workspace of its own, wired as the session's, with the session's observer.
  const RunSettings& settings = s.settings;
  RunState run;
  NullPlotter plotter;
  EclipseWork w(settings, run, plotter);
  w.site = s.work.site;
  EclipseRecord& record = w.record;
  std::vector<Cell> row;
  for (std::size_t k = 0; k < n; ++k) {
    record = file.records[k];
    if (record.year < rule.from || record.year > rule.to) continue;
    if (rule.withSite) {
      record.deltaT = eclipseDeltaT(record, settings);
      const SiteMagnitude m = observerMagnitude(w.site, w.local, record.deltaT);
      ahead.site[k] = m;
      ahead.deltaT[k] = record.deltaT;
      ahead.siteKnown[k] = 1;
      // Rows only where the selection's tests can pass (the first test takes M itself).
      if (!m.valid || rule.least > m.magnitude || m.altitude < -15.0) continue;
    }
    if (!rule.listed(record)) continue;
    ahead.rowKnown[k] = 2;
    if (!makeRow(rule, w, settings, row)) continue;
    ahead.rowAt[k] = ahead.texts.rowCount();
    appendRow(ahead.texts, rule.columns, row);
    ahead.rowKnown[k] = 1;
  }
}

// The files the scan of [from, to] reads: those holding a year of the span and the one after
// them (where the scan meets the first eclipse beyond the span).
std::vector<int> filesOfSpan(int from, int to) {
  std::vector<int> v;
  for (int i = 0; i < kElementFileCount; ++i)
    if (from <= kElementFiles[i].upper && to > kElementFiles[i].lower) v.push_back(i);
  if (!v.empty() && v.back() + 1 < kElementFileCount) v.push_back(v.back() + 1);
  return v;
}

// At most this many threads scan at once: beyond eight the threads' own cost (their start,
// their memory faults) outweighed what they took over, on a 15-CPU machine.
constexpr std::size_t kMostThreads = 8;

// Works files ahead on the pool's threads and the caller's, each taking the next file not yet
// taken. The caller takes files too until none is left; then it may walk through the files in
// order, waiting for each (awaitFile) that another thread still works.
class FilesAhead {
 public:
  FilesAhead(WorkerPool& pool, const RowRule& rule, const Session& s, std::vector<int> files,
             std::vector<FileAhead>& ahead, std::vector<PreparedElementFile>& prepared)
      : pool_(pool), rule_(rule), s_(s), files_(std::move(files)), ahead_(ahead),
        prepared_(prepared), done_(new std::atomic<int>[prepared.size()]) {
    // A file not worked ahead is final from the start (the reader reads it itself).
    for (std::size_t i = 0; i < prepared.size(); ++i) done_[i].store(1);
    for (int f : files_) done_[static_cast<std::size_t>(f)].store(0);
    pool_.start([this] { work(); });
    work();
  }
  ~FilesAhead() {
    try {
      join();
    } catch (...) {
      // the scan is left by its own failure
    }
  }
  FilesAhead(const FilesAhead&) = delete;
  FilesAhead& operator=(const FilesAhead&) = delete;

  // Returns once file `index` (of kElementFiles) is worked out.
  void awaitFile(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= prepared_.size()) return;
    std::atomic<int>& d = done_[static_cast<std::size_t>(index)];
    while (d.load(std::memory_order_acquire) == 0) d.wait(0, std::memory_order_acquire);
  }

  // Returns once every thread has done its files.
  void join() {
    if (joined_) return;
    joined_ = true;
    pool_.wait();
  }

 private:
  void work() {
    std::string buffer;  // the text of each file this thread reads, in one allocation
    for (std::size_t i; (i = next_.fetch_add(1)) < files_.size();) {
      const std::size_t f = static_cast<std::size_t>(files_[i]);
      workAhead(rule_, s_, files_[i], ahead_[f], prepared_[f], buffer);
      done_[f].store(1, std::memory_order_release);
      done_[f].notify_all();
    }
  }

  WorkerPool& pool_;
  const RowRule& rule_;
  const Session& s_;
  const std::vector<int> files_;
  std::vector<FileAhead>& ahead_;
  std::vector<PreparedElementFile>& prepared_;
  std::unique_ptr<std::atomic<int>[]> done_;
  std::atomic<std::size_t> next_{0};
  bool joined_ = false;
};

int run(Invocation& inv) {
  int from = static_cast<int>(inv.wholeNumber("--from", kFirstYear, -1000000, 1000000));
  int to = static_cast<int>(inv.wholeNumber("--to", kLastYear, -1000000, 1000000));
  if (from > to) throw badInput("empty span: --from " + std::to_string(from) + " is after --to " + std::to_string(to));
  if (from < kFirstYear) from = kFirstYear;
  if (to > kLastYear) to = kLastYear;
  if (from > to)
    throw badInput("empty span: the catalogue spans the years " + std::to_string(kFirstYear) +
                   " to " + std::to_string(kLastYear));
  // The scan's threads, started now so that they are running when the files are read.
  WorkerPool pool(std::max<std::size_t>(1, std::min(usableThreads(kMostThreads), filesOfSpan(from, to).size())) - 1);
  RowRule rule;
  rule.from = from;
  rule.to = to;
  if (inv.has("--type")) rule.type = parseType(inv.values.at("--type"));
  rule.bySaros = inv.has("--saros");
  rule.saros = inv.wholeNumber("--saros", 0, -1000, 1000);
  const bool many = inv.has("--sites");
  Session s(inv);
  bool given = false;
  const NamedSite one = siteFromOptions(s, inv, given);
  if (many && given) throw badInput("give --site (or --lat/--lon) or --sites, not both");
  rule.withSite = given || many;
  if (!rule.withSite && inv.has("--min-magnitude")) throw badInput("--min-magnitude needs --site");
  if (!rule.withSite && inv.has("--visible")) throw badInput("--visible needs --site");
  if (!rule.withSite && (inv.has("--tz") || inv.has("--elevation")))
    throw badInput(std::string(inv.has("--tz") ? "--tz" : "--elevation") + " needs --site");
  rule.visibleOnly = inv.has("--visible");
  const double least = inv.number("--min-magnitude", 0.0);
  if (least < 0 || least > 1.2) throw badInput("--min-magnitude is taken from 0 to 1.2");
  rule.least = least;
  rule.model = inv.deltaTModel;
  rule.siteColumns = many;
  rule.format = inv.format == "csv" || inv.format == "json" ? inv.format : "table";

  std::vector<NamedSite> sites;
  if (many) sites = readSiteList(inv.values.at("--sites"), one.tz, one.elevation);
  else if (given) sites.push_back(one);
  for (const NamedSite& site : sites) rule.civil = rule.civil || !site.tz.empty();
  if (rule.withSite) {
    s.settings.selectionMethod = 2;
    s.settings.filterValue = least;
  }
  requireElementFiles(s, from, to);

  // The rows of the span for the rule's site (or none), as the text of the rule's format
  // (csv and table with their header).
  auto scan = [&](bool last) {
    if (rule.site) placeObserver(s, rule.site->site);
    // The files are read and their eclipses computed ahead, on several threads; the scan
    // then walks through them in order as the selection does, taking what was computed
    // (waiting for a file that is still being worked).
    std::vector<FileAhead> ahead(kElementFileCount, FileAhead(rule.format));
    std::vector<PreparedElementFile> prepared(kElementFileCount);
    FilesAhead work(pool, rule, s, filesOfSpan(from, to), ahead, prepared);
    s.work.reader.preparedFiles = &prepared;
    s.work.reader.awaitPrepared = [&work](int index) { work.awaitFile(index); };
    // The entry of the open file that the reader has just given, when it was worked ahead.
    auto aheadOf = [&]() -> std::pair<FileAhead*, std::size_t> {
      if (s.work.reader.prepared == nullptr || s.work.reader.eclipsesRead <= 0) return {nullptr, 0};
      const std::size_t k = static_cast<std::size_t>(s.work.reader.eclipsesRead - 1);
      FileAhead& a = ahead[static_cast<std::size_t>(s.work.reader.fileIndex)];
      if (k >= a.rowKnown.size()) return {nullptr, 0};
      return {&a, k};
    };
    s.work.selection.siteMagnitude = [&](const EclipseRecord& r) {
      if (const auto [a, k] = aheadOf(); a != nullptr && !a->siteKnown.empty() && a->siteKnown[k])
        return a->site[k];
      return observerMagnitude(s.work.site, s.work.local, r.deltaT);
    };
    s.work.selection.deltaTOf = [&](const EclipseRecord& r) {
      if (const auto [a, k] = aheadOf(); a != nullptr && !a->siteKnown.empty() && a->siteKnown[k])
        return a->deltaT[k];
      return eclipseDeltaT(r, s.settings);
    };
    // The rows in the order of the scan: rows made ahead, and those made here.
    std::vector<RowPick> picks;
    RowTexts late(rule.format);
    std::vector<Cell> row;
    const EclipseRecord& r = s.work.record;
    for (SearchResult found = search(s, from, 1, false, to);
         found == SearchResult::kFound && r.year <= to; found = search(s, 0, 0, true, to)) {
      if (!rule.listed(r)) continue;
      if (const auto [a, k] = aheadOf(); a != nullptr && a->rowKnown[k] != 0) {
        if (a->rowKnown[k] == 1) picks.push_back({&a->texts, a->rowAt[k]});
        continue;
      }
      if (makeRow(rule, s.work, s.settings, row)) {
        picks.push_back({&late, late.rowCount()});
        appendRow(late, rule.columns, row);
      }
    }
    s.work.selection.siteMagnitude = [&s](const EclipseRecord& r) {
      return observerMagnitude(s.work.site, s.work.local, r.deltaT);
    };
    s.work.selection.deltaTOf = nullptr;
    s.work.reader.awaitPrepared = nullptr;
    s.work.reader.preparedFiles = nullptr;
    closeElementFile(s.work.reader);
    work.join();
    if (last) pool.stop();  // its threads end while the rows are joined
    return joinRows(rule.columns, rule.format, picks);
  };
  // A JSON array of rows as the value of a key: without its line end.
  auto array = [](std::string text) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  };

  std::vector<SiteWithZone> zoned;
  for (const NamedSite& site : sites) zoned.push_back(withZone(site));
  const std::string model = jsonString(deltaTModelName(inv.deltaTModel));
  if (!many) {
    rule.site = given ? &zoned[0] : nullptr;
    rule.columns = columnsOf(rule);
    std::string text = scan(true);
    if (inv.format == "json")
      text = "{\"delta_t_model\": " + model +
             (given ? ",\n \"site\": " + siteJson(sites[0]) : std::string()) +
             ",\n \"rows\": " + array(text) + "}\n";
    deliver(text, inv.outputPath);
    return 0;
  }
  // Many sites, written site by site: CSV with the site's columns first and one header; JSON
  // and the table with the site above its rows.
  rule.siteColumns = inv.format == "csv";
  rule.columns = columnsOf(rule);
  OutputStream out(inv.outputPath);
  if (inv.format == "json") out.write("{\"delta_t_model\": " + model + ",\n \"sites\": [");
  for (std::size_t i = 0; i < zoned.size(); ++i) {
    rule.site = &zoned[i];
    std::string text = scan(i + 1 == zoned.size());
    if (inv.format == "csv") {
      if (i) text.erase(0, text.find('\n') + 1);  // the header once
      out.write(text);
    } else if (inv.format == "json") {
      out.write(std::string(i ? "," : "") + "\n {\"site\": " + siteJson(sites[i]) +
                ", \"rows\": " + array(text) + "}");
    } else {
      out.write((i ? "\n" : "") + std::string("site: ") + sites[i].name + "\n" + text);
    }
  }
  if (inv.format == "json") out.write("\n]}\n");
  out.finish();
  return 0;
}

}  // namespace

const char* typeWord(double type) {
  switch (static_cast<int>(type)) {
    case kTypePartial: return "partial";
    case kTypeCentralTotal: return "total";
    case kTypeCentralAnnular: return "annular";
    case kTypeAnnularTotal: return "hybrid";
    case kTypeNonCentralTotal: return "total-noncentral";
    case kTypeNonCentralAnnular: return "annular-noncentral";
    default: return "";
  }
}

const CommandSpec& eclipsesCommand() {
  static const CommandSpec usage{
      "eclipses",
      "",
      0,
      "List the eclipses of the catalogue over a span of years.",
      {
          {"--from", "YEAR", "first year (astronomical numbering; default -3000)"},
          {"--to", "YEAR", "last year, inclusive (default 4000)"},
          {"--type", "TYPE", "only eclipses of this type (below)"},
          {"--saros", "N", "only members of Saros series N"},
          kSiteOption,
          kLatOption,
          kLonOption,
          kElevationOption,
          kTzOption,
          kSitesOption,
          {"--min-magnitude", "M", "with --site: least magnitude at the site, 0-1.2 (default 0)"},
          {"--visible", nullptr, "with --site: only eclipses of which some phase is seen"},
      },
      tableFormats(),
      kDetails,
      run,
  };
  return usage;
}

}  // namespace saku::batch
