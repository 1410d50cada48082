// Text pieces that the GeoJSON and KML writers share: formatted appends, escapes for JSON
// strings and XML character data, positions in degrees, and the UT texts of the instants.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "eclipse_path/path_features.h"
#include "eclipse_path/path_tasks.h"

namespace saku {

// Given:   jdUt  Julian Day of an instant, UT.
// Returned:    "YYYY-MM-DDTHH:MM:SS.sZ" in the proleptic Gregorian calendar, rounded to a
//              tenth of a second; a year outside 0000-9999 in ISO 8601's expanded form with
//              six digits and a sign, "-000584-05-22T12:00:00.0Z" (as ECMAScript reads it);
//              "" for a jdUt that is not finite or not below 2^52 in size.
std::string isoInstant(double jdUt);

// The date of the day an isoInstant text last fell on, and its text ("2024-04-08",
// "-000584-05-22"): the next instant of the same day writes only its time of day.
struct IsoDateMemo {
  double midnight = -1.0;  // Julian Day (UT) of the day's 0h (always n + 0.5: none yet)
  int length = 0;          // characters of text
  char text[32] = {};
};

// The longest text putIsoInstant writes.
constexpr std::size_t kIsoInstantChars = 48;

// Given:     p     room for kIsoInstantChars characters; jdUt  Julian Day of an instant, UT;
//            memo  the date of the last instant written with it (begins empty).
// Returned:  the end of isoInstant(jdUt)'s text, written at p (nothing where isoInstant gives
//            ""); memo holds the date of jdUt's day (the day after, where the tenths of
//            a second round up to midnight).
char* putIsoInstant(char* p, double jdUt, IsoDateMemo& memo);

// The instants of a path's files in UT: t (hours TD from t0) is the Julian Day (UT)
// midnightJd + (utAtT0 + t) / 24, written by isoInstant, e.g. "2024-04-08T18:17:01.6Z".
struct InstantText {
  double midnightJd = 0.0;  // Julian Day (UT) of 0h UT of the eclipse's day
  double utAtT0 = 0.0;      // hours UT at t0 (PathFrame::utHoursAtT0)

  double jdUt(double t) const { return midnightJd + (utAtT0 + t) / 24.0; }
  std::string operator()(double t) const { return isoInstant(jdUt(t)); }
};

// An isoInstant text as xsd:dateTime (KML): an expanded year loses its zeros down to four
// digits and its plus sign, "-0584-05-22T12:00:00.0Z".
std::string xsdDateTime(const std::string& iso);

// printf into the end of out (at most 255 bytes a call).
void appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Text for XML character data and for JSON strings: the titles and instants are plain, but
// nothing may break the file.
std::string escapeXml(const std::string& s);
std::string escapeJson(const std::string& s);
// escapeJson(s) appended to out.
void appendEscapedJson(std::string& out, const std::string& s);

// v with `decimals` decimals, as printf's %.*f writes it.
void appendFixed(std::string& out, double v, int decimals);

// Degrees with six decimals (a tenth of a metre), as printf's %.6f writes them.
void appendDegrees(std::string& out, double v);
// longitude, separator, latitude
void appendPosition(std::string& out, const FeatureVertex& v, char separator);
// Text for the end of a string, gathered in a buffer of its own and handed over a few
// kilobytes at a time: for the many short pieces that the vertices write, one after another.
// Whatever goes into the string itself meanwhile must wait for flush().
class TextTail {
 public:
  static constexpr std::size_t kPieceChars = 128;  // the most one piece may take

  explicit TextTail(std::string& out) : out_(out) {}
  TextTail(const TextTail&) = delete;
  TextTail& operator=(const TextTail&) = delete;
  ~TextTail() { flush(); }

  // Room for a piece of up to kPieceChars characters; done(end) keeps them up to end.
  char* room() {
    if (static_cast<std::size_t>(buffer_ + sizeof buffer_ - at_) < kPieceChars) flush();
    return at_;
  }
  void done(char* end) { at_ = end; }
  // Everything so far in the string, which is returned.
  std::string& flush() {
    out_.append(buffer_, static_cast<std::size_t>(at_ - buffer_));
    at_ = buffer_;
    return out_;
  }

 private:
  std::string& out_;
  char buffer_[4096];
  char* at_ = buffer_;
};

// before, longitude, separator, latitude, after, as appendPosition writes them, into tail.
// before and after: C strings of at most 8 characters (a comma and a bracket).
void appendPosition(TextTail& tail, const FeatureVertex& v, char separator, const char* before,
                    const char* after);
// appendFixed into tail (at most 8 decimals), after the C string before (at most 8
// characters).
void appendFixed(TextTail& tail, const char* before, double v, int decimals);

// The pieces of a file joined into its whole text.
std::string joinedTexts(const std::vector<std::string>& pieces);

// The texts of `count` pieces of a file: write(i, out) appends the text of piece i to out, an
// empty string of its own; on the workers' threads when they are given (write must then be
// safe to call from several threads at once), the heaviest first (weights, one a piece, e.g.
// its vertices; none: in order), else here. In the order of i whatever thread wrote them.
std::vector<std::string> featureTexts(std::size_t count,
                                      const std::function<void(std::size_t i, std::string& out)>& write,
                                      PathWorkers* workers,
                                      const std::vector<std::size_t>& weights = {});

// The vertices of a feature: what its text grows with.
std::size_t vertexCount(const PathFeature& f);

// The texts of a feature's instants, one after another (one of these a thread): a vertex's
// instant is most often on the day of the one before, and then only its time of day is
// turned into text.
class InstantTexts {
 public:
  explicit InstantTexts(const InstantText& clock) : clock_(clock) {}
  // The text of instant t (hours TD from t0), as clock(t) writes it, at p (room for
  // kIsoInstantChars); returns its end.
  char* put(char* p, double t) { return putIsoInstant(p, clock_.jdUt(t), memo_); }

 private:
  InstantText clock_;
  IsoDateMemo memo_;
};

}  // namespace saku
