// --format ics: an RFC 5545 calendar, read back by a real reader (Debian's python3-icalendar):
// one event from C1 to C4 and one for the central phase, in UTC, with the civil times and the
// Sun's altitude and azimuth in the description; lines of at most 75 octets ended by CR LF.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "batch_run.h"

namespace saku::batch_test {
namespace {

// Reads the calendar with icalendar and prints one line per event:
// SUMMARY|DTSTART|DTEND|GEO lat|GEO lon|DESCRIPTION (line ends as \n).
const char* const kReader = R"(
import sys
from icalendar import Calendar
cal = Calendar.from_ical(open(sys.argv[1], 'rb').read())
assert cal['VERSION'] == '2.0', cal['VERSION']
for e in cal.walk('VEVENT'):
    for key in ('UID', 'DTSTAMP', 'DTSTART', 'DTEND', 'SUMMARY'):
        assert key in e, key
    start, end = e.decoded('DTSTART'), e.decoded('DTEND')
    assert start.utcoffset().total_seconds() == 0 and end.utcoffset().total_seconds() == 0
    geo = e['GEO']
    print('|'.join([str(e['SUMMARY']), start.strftime('%Y-%m-%dT%H:%M:%S'),
                    end.strftime('%Y-%m-%dT%H:%M:%S'), str(geo.latitude), str(geo.longitude),
                    str(e['DESCRIPTION']).replace('\n', '\\n')]))
)";

class BatchIcs : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!catalogueBundled()) GTEST_SKIP() << "no element catalogue in data/";
    dir = std::filesystem::temp_directory_path() / ("saku-ics-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "read.py") << kReader;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

// The instant of a CSV row's ut, to the whole second as the calendar has it.
std::string toSecond(const std::string& ut) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0;
  double s = 0;
  std::sscanf(ut.c_str(), "%d-%d-%dT%d:%d:%lfZ", &y, &mo, &d, &h, &mi, &s);
  long total = std::lround(h * 3600 + mi * 60 + s);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02ld:%02ld:%02ld", y, mo, d, total / 3600,
                total / 60 % 60, total % 60);
  return buf;
}

// Debian's python3, which python3-icalendar belongs to (another python3 may stand first on
// the PATH).
std::string debianPython() {
  return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

TEST_F(BatchIcs, TheCalendarReadsBackWithItsEventsAndTimes) {
  if (std::system((debianPython() + " -c 'import icalendar' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "no python3-icalendar (scripts/test.sh installs it)";
  const std::string data = " --data '" + dataDir() + "'";
  const std::string site = "local 2026-08-12 --site 42.34N,3.70W --tz Europe/Madrid";
  const std::string file = (dir / "burgos.ics").string();
  const BatchRun r = runBatch(site + " --format ics -o '" + file + "'" + data);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string text = slurpFile(file);
  // Content lines: CR LF, at most 75 octets each.
  std::size_t start = 0, longest = 0;
  for (std::size_t p; (p = text.find("\r\n", start)) != std::string::npos; start = p + 2)
    longest = std::max(longest, p - start);
  EXPECT_EQ(start, text.size()) << "a line without CR LF";
  EXPECT_LE(longest, 75u);
  EXPECT_EQ(text.find('\n', 0) - 1, text.find("\r\n"));

  const std::string out = (dir / "read.out").string();
  const std::string cmd = debianPython() + " '" + (dir / "read.py").string() + "' '" + file + "' > '" + out + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "icalendar does not read " << file << ":\n" << text;
  const auto events = lines(slurpFile(out));
  ASSERT_EQ(events.size(), 2u) << slurpFile(out);
  std::map<std::string, std::string> ut;
  for (const auto& row : lines(runBatch(site + " --format csv" + data).out)) {
    const auto f = csvFields(row);
    if (f.size() > 1) ut[f[0]] = f[1];
  }
  auto field = [](const std::string& line, int i) {
    std::size_t s = 0;
    for (int k = 0; k < i; ++k) s = line.find('|', s) + 1;
    return line.substr(s, line.find('|', s) - s);
  };
  EXPECT_EQ(field(events[0], 0), "Solar eclipse (total) at 42.34N,3.70W, C1 to C4");
  EXPECT_EQ(field(events[0], 1), toSecond(ut.at("C1")));
  EXPECT_EQ(field(events[0], 2), toSecond(ut.at("C4")));
  EXPECT_EQ(field(events[1], 0).rfind("Totality at 42.34N,3.70W, C2 to C3 (", 0), 0u) << events[1];
  EXPECT_EQ(field(events[1], 1), toSecond(ut.at("C2")));
  EXPECT_EQ(field(events[1], 2), toSecond(ut.at("C3")));
  EXPECT_EQ(field(events[0], 3), "42.34");
  EXPECT_EQ(field(events[0], 4), "-3.7");
  const std::string description = field(events[0], 5);
  EXPECT_NE(description.find("C2 " + ut.at("C2") + " = 2026-08-12T20:28:"), std::string::npos)
      << description;
  EXPECT_NE(description.find("CEST, Sun altitude 8.3 deg (apparent 8.4), azimuth 282."),
            std::string::npos) << description;
  EXPECT_NE(description.find("Delta T modern"), std::string::npos) << description;
}

// A site from which nothing is seen has no calendar: one line on standard error, status 1,
// and no file.
TEST_F(BatchIcs, NoCalendarWhereNothingIsSeen) {
  const std::string file = (dir / "tokyo.ics").string();
  const BatchRun r = runBatch("local 2024-04-08 --site 139.77,35.68 --format ics -o '" + file +
                              "' --data '" + dataDir() + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("not visible from this site"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace saku::batch_test
