#include "catalogue/selection.h"

#include <cmath>

#include "catalogue/eclipse_delta_t.h"

namespace saku {

bool typeMatchesFilter(double filterValue, double type) {
  const int filter = static_cast<int>(filterValue);
  const int code = static_cast<int>(type);
  return filter == code || (filter == kTypeAllButPartial && code != kTypePartial);
}

namespace {

SiteMagnitude magnitudeAtSite(SelectionContext& ctx) {
  ctx.record.deltaT =
      ctx.deltaTOf ? ctx.deltaTOf(ctx.record) : eclipseDeltaT(ctx.record, ctx.settings);
  ctx.lastSite = ctx.siteMagnitude ? ctx.siteMagnitude(ctx.record) : SiteMagnitude{};
  return ctx.lastSite;
}

bool passesReadOn(SelectionContext& ctx) {
  switch (ctx.settings.selectionMethod) {
    case 0:
      return true;
    case 1:
      return typeMatchesFilter(ctx.settings.filterValue, ctx.record.type);
    case 2: {
      const SiteMagnitude s = magnitudeAtSite(ctx);
      return s.valid && ctx.settings.filterValue < s.magnitude && s.altitude > -15.0;
    }
    case 3:
      if (ctx.record.saros == ctx.run.targetSaros) {
        ctx.run.selectionStartYear = ctx.record.year;
        return true;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace

bool passesSelection(SelectionContext& ctx) {
  switch (ctx.settings.selectionMethod) {
    case 0:
      return !(ctx.run.selectionStartYear > ctx.record.year);
    case 1:
      return typeMatchesFilter(ctx.settings.filterValue, ctx.record.type);
    case 2: {
      const SiteMagnitude s = magnitudeAtSite(ctx);
      if (!s.valid) return false;
      return !(ctx.settings.filterValue > s.magnitude || s.altitude < -15.0 ||
               ctx.run.selectionStartYear > ctx.record.year);
    }
    case 3:
      ctx.run.targetSaros = ctx.settings.filterValue;
      ctx.run.selectionStartYear = ctx.record.year;
      return false;
    default:
      return false;
  }
}

SearchResult nextSelectedEclipse(SelectionContext& ctx) {
  for (;;) {
    if (readNextEclipse(ctx.reader, ctx.record) != 1) {
      ctx.run.searchMonth = 1;
      // The search goes on in the file after the one that has just ended. With sound files
      // that is the file after the one holding the year of its last eclipse; but a damaged
      // file whose last entry carries a wrong year must neither send the search back to an
      // earlier file (and round again, for ever) nor end the catalogue early, so the open
      // file decides, and the year only when none is open.
      int index = ctx.reader.fileIndex;
      if (index < 0) {
        const double y = std::trunc(ctx.run.searchYear);
        if (y > 3800) return SearchResult::kEndOfCatalogue;
        index = elementFileIndex(y);
        if (index < 0) return SearchResult::kMissingFile;
      }
      if (index == kElementFileCount - 1) return SearchResult::kEndOfCatalogue;
      ctx.run.searchYear = kElementFiles[index].followingStart;
      closeElementFile(ctx.reader);
      if (findFirstEclipse(ctx.reader, ctx.record, ctx.run.searchYear, ctx.run.searchMonth) != 1)
        return SearchResult::kMissingFile;
      // A file without a single eclipse from its first year on: go on to the one after it.
      if (!ctx.reader.startReached) continue;
    }
    ctx.run.searchYear = ctx.record.year;
    ctx.run.searchMonth = ctx.record.month;
    if (passesReadOn(ctx)) return SearchResult::kFound;
    if (ctx.settings.selectionMethod == 3 && ctx.run.selectionStartYear + 400.0 < ctx.record.year)
      return SearchResult::kSarosNotFound;
  }
}

SearchResult searchEclipse(SelectionContext& ctx) {
  RunState& run = ctx.run;
  const bool next = run.command == kCommandNext;
  run.selectionStartYear = run.searchYear;
  bool nothingFound = false;
  if (!next) {
    if (findFirstEclipse(ctx.reader, ctx.record, run.searchYear, run.searchMonth) != 1)
      return SearchResult::kMissingFile;
    // A file without any eclipse at or after the start (none at all, or a start month after
    // its last one: 4000 12) leaves the start point where it was typed, so the search moves
    // on to the file that follows it, or ends at the end of the catalogue.
    if (ctx.reader.startReached) {
      run.searchYear = ctx.record.year;
      run.searchMonth = ctx.record.month;
    } else {
      nothingFound = true;
    }
  }
  if (nothingFound) {
    // The record holds an eclipse before the start, that of an earlier search, or nothing at
    // all: it is not tested, and the search reads on. The Saros series is still taken up, its
    // 400 years counted from the typed year.
    if (ctx.settings.selectionMethod == 3) {
      passesSelection(ctx);
      run.selectionStartYear = run.searchYear;
    }
    run.command = kCommandNext;
  } else if (!passesSelection(ctx)) {
    run.command = kCommandNext;
  }
  if (run.command == kCommandNext) return nextSelectedEclipse(ctx);
  return SearchResult::kFound;
}

}  // namespace saku
