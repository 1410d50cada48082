// Bad input of the batch front end through the real binary: one line on standard error,
// exit status 2; missing data files exit 1 after naming them; nothing half-written.
#include <gtest/gtest.h>

#include <filesystem>

#include "batch_run.h"

namespace saku::batch_test {
namespace {

// The tests need the real element catalogue. Without it SetUp skips, and the test body is not run,
// so a checkout that lacks the data reports skipped tests and no failures.
class BatchBadInput : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!catalogueBundled()) GTEST_SKIP() << "no element catalogue in data/";
  }
};

TEST_F(BatchBadInput, EachGetsOneLineOnStandardErrorAndStatusTwo) {
  // The arguments are one command line, so the directory is quoted to survive blanks in its path.
  const std::string d = " --data '" + dataDir() + "'";
  // Numbers are read strictly: hexadecimal, "inf" and a leading blank are refused although strtod
  // would take them, and values too large or too small for a double are called out of range.
  // "--from 5000" alone is an empty span, because the default end comes before it. The finest path
  // step is a tenth of a second, 1/600 = 0.00166667 minutes, so 0.0016666 is just too fine. An
  // unknown subcommand is refused without any data directory being named.
  struct Case {
    std::string args;
    std::string says;  // a part of the message
  } cases[] = {
      {"eclipsez", "unknown subcommand \"eclipsez\""},
      {"eclipses --frm 2000" + d, "unknown option --frm"},
      {"eclipses --from 20x0" + d, "--from \"20x0\" is not a number"},
      {"eclipses --from 2000.5" + d, "not a whole number"},
      {"eclipses --from 2001 --to 2000" + d, "empty span"},
      {"eclipses --from 5000" + d, "empty span"},
      {"eclipses --type totl" + d, "unknown --type \"totl\""},
      {"eclipses --type 8" + d, "unknown --type \"8\""},
      {"eclipses --saros -1001" + d, "--saros -1001 is out of range (-1000 to 1000)"},
      {"eclipses --from 0x7e8" + d, "--from \"0x7e8\" is not a number"},
      {"eclipses --from inf" + d, "--from \"inf\" is not a number"},
      {"eclipses --from ' 2024'" + d, "--from \" 2024\" is not a number"},
      {"eclipses --from 1e-400" + d, "--from \"1e-400\" is out of range"},
      {"eclipses --from 1e400" + d, "--from \"1e400\" is out of range"},
      {"line 2024-04-08 --step 4.9e-324" + d, "--step \"4.9e-324\" is out of range"},
      {"path 2024-04-08 --step 4.9e-324" + d, "--step \"4.9e-324\" is out of range"},
      {"line 2024-04-08 --step 0" + d, "--step is degrees between meridians, not 0"},
      {"line 2024-04-08 --step -360" + d, "--step is degrees between meridians"},
      {"line 2024-04-08 --step 360.5" + d, "--step is degrees between meridians"},
      {"eclipses --site 139.77,95" + d, "latitude 95 is beyond +-90"},
      {"eclipses --site 139.77,-90.5" + d, "beyond +-90"},
      {"eclipses --site 200,35" + d, "beyond +-180"},
      {"eclipses --site abc,35" + d, "longitude \"abc\" is not a number"},
      {"eclipses --site 大坂" + d, "no site named \"大坂\""},
      {"eclipses --min-magnitude 0.5" + d, "--min-magnitude needs --site"},
      {"eclipses --visible" + d, "--visible needs --site"},
      {"eclipses --site 0,0 --min-magnitude x" + d, "not a number"},
      {"eclipses --format xml" + d, "unknown format \"xml\""},
      {"local 2024-04-09 --site 0,0" + d,
       "no eclipse on 2024-04-09; the one before is 2024-04-08 and the one after is 2024-10-02"},
      {"local 2024-04-08" + d, "--site is needed"},
      {"local 2024-13-08 --site 0,0" + d, "is not a DATE"},
      {"local 2024/04/08 --site 0,0" + d, "is not a DATE"},
      {"local --site 0,0" + d, "missing DATE"},
      {"local 2024-04-08 2024-04-09 --site 0,0" + d, "unexpected word"},
      {"local -3000-01-01 --site 0,0" + d,
       "no eclipse on -3000-01-01; the one after is -3000-04-10, the first of the catalogue"},
      {"path 4000-12-30" + d,
       "no eclipse on 4000-12-30; the one before is 4000-08-13, the last of the catalogue"},
      {"line 2024-04-08 --step five" + d, "--step \"five\" is not a number"},
      {"line 2024-04-08 --count 0" + d, "--count 0 is out of range"},
      {"line 2024-04-08 --from" + d, "--from needs LON"},  // "--data" is no value
      {"path 2024-04-09" + d,
       "no eclipse on 2024-04-09; the one before is 2024-04-08 and the one after is 2024-10-02"},
      {"path 2024-04-08 --step 0" + d, "--step is minutes, above 0 and at most 1440"},
      {"path 2024-04-08 --step -1" + d, "--step is minutes"},
      {"path 2024-04-08 --step 1441" + d, "--step is minutes"},
      // Finer than any output shows: millions of instants to no purpose.
      {"path 2024-04-08 --step 0.0001" + d,
       "--step 0.0001 is finer than a tenth of a second (1/600 minute, 0.00166667), the finest "
       "instant the output shows"},
      {"path 2024-04-08 --step 1e-9 --format llm" + d, "--step 1e-9 is finer than a tenth"},
      {"path 2024-04-08 --step 0.0016666 --format kml" + d, "is finer than a tenth"},
      {"path 2024-04-08 --step one" + d, "--step \"one\" is not a number"},
      {"path 2024-04-08 --format shp" + d, "unknown format \"shp\""},
      {"path" + d, "missing DATE"},
  };
  for (const auto& c : cases) {
    const BatchRun r = runBatch(c.args);
    // Status 2 means a wrong command line; missing files and failed writes give 1, as the tests
    // below check.
    EXPECT_EQ(r.status, 2) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
    // Exactly one line, so a usage text or a follow-up message after the error would fail here.
    EXPECT_EQ(lines(r.err).size(), 1u) << c.args << "\n" << r.err;
    // Nothing may reach standard output, or a program reading from a pipe would take it for a
    // result.
    EXPECT_EQ(r.out, "") << c.args;
  }
}

TEST_F(BatchBadInput, MissingDataFilesAreNamedWithStatusOne) {
  // The process id in the name keeps test processes that run at the same time out of each other's
  // directories.
  const auto empty = std::filesystem::temp_directory_path() / ("saku-batch-empty-" + std::to_string(::getpid()));
  std::filesystem::create_directories(empty);
  const std::string d = " --data '" + empty.string() + "'";
  // The span from 1900 to 2010 needs two catalogue files, and both must be named in the one
  // message, parted by a comma. A site given by name needs location.jpn, while the bare dates need
  // only the catalogue file of their period.
  struct Case {
    std::string args;
    std::string says;
  } cases[] = {
      {"eclipses --from 1900 --to 2010" + d, "ecad20.PRN, " + empty.string() + "/ecad22.PRN"},
      {"local 2024-04-08 --site 東京" + d, empty.string() + "/location.jpn"},
      {"line 2024-04-08" + d, empty.string() + "/ecad22.PRN"},
      {"path 2024-04-08" + d, empty.string() + "/ecad22.PRN"},
  };
  for (const auto& c : cases) {
    const BatchRun r = runBatch(c.args);
    EXPECT_EQ(r.status, 1) << c.args;
    // The whole path is looked for, so the message has to show which directory was searched.
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_EQ(r.out, "") << c.args;
  }
  // Reached even after a failed check, because the loop uses EXPECT and not ASSERT.
  std::filesystem::remove_all(empty);
}

TEST_F(BatchBadInput, OutputFileIsWrittenWholeOrNotAtAll) {
  const auto dir = std::filesystem::temp_directory_path() / ("saku-batch-out-" + std::to_string(::getpid()));
  // Process ids come round again, so a directory left by an earlier run is cleared first; a stray
  // file in it would upset the file count at the end.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string d = " --data '" + dataDir() + "'";
  // A failing run leaves an earlier file as it was and nothing else.
  { std::ofstream(dir / "old.csv") << "earlier\n"; }
  // The second argument is the directory the program runs in, so the relative name after -o ends
  // up there. The date has no eclipse, which makes the run fail with status 2 after the output
  // file was named.
  BatchRun r = runBatch("line 2024-04-09 --format csv -o old.csv" + d, dir);
  EXPECT_EQ(r.status, 2);
  // The old content must survive, which rules out opening the file for writing before the result
  // is ready.
  EXPECT_EQ(slurpFile(dir / "old.csv"), "earlier\n");
  // A good run replaces it, with the same bytes standard output gets.
  r = runBatch("line 2024-04-08 --format csv -o old.csv" + d, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  // With -o the table goes to the file alone.
  EXPECT_EQ(r.out, "");
  // The same command without -o gives the bytes to compare with, so the file cannot differ in line
  // ends or in an extra heading.
  const BatchRun toStdout = runBatch("line 2024-04-08 --format csv" + d, dir);
  EXPECT_EQ(slurpFile(dir / "old.csv"), toStdout.out);
  EXPECT_EQ(lines(toStdout.out).size(), 12u);
  // A file that cannot be made is named, status 1.
  r = runBatch("line 2024-04-08 -o no/such/dir/x.csv" + d, dir);
  // The command line is correct here and the writing fails, hence 1 and not 2.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no/such/dir/x.csv could not be written"), std::string::npos) << r.err;
  // Adds 1 for each regular file; only old.csv may be there after the three runs with -o, two of
  // which failed.
  std::size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);  // no temporary file left anywhere
  std::filesystem::remove_all(dir);
}

TEST_F(BatchBadInput, HelpAndTheInteractiveProgramStayAsTheyWere) {
  // Help is a result and no error: it goes to standard output with status 0, and needs no --data.
  for (const char* c : {"eclipses", "local", "line", "path"}) {
    const BatchRun r = runBatch(std::string(c) + " --help");
    EXPECT_EQ(r.status, 0) << c;
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // text begins with the usage line.
    EXPECT_EQ(r.out.rfind(std::string("usage: saku ") + c, 0), 0u) << r.out;
    EXPECT_NE(r.out.find("--data DIR"), std::string::npos);
    // What a DATE is, once (the help adds it for every subcommand that takes one).
    const std::size_t date = r.out.find("DATE: YYYY-MM-DD");
    // The eclipses subcommand takes a span of years and no DATE, so the explanation may be absent
    // there; the other three must have it.
    if (std::string(c) != "eclipses") {
      EXPECT_NE(date, std::string::npos) << r.out;
    }
    // Looks for a second copy from just behind the first; the test guards against a search that
    // starts at npos + 1, which is 0.
    if (date != std::string::npos) {
      EXPECT_EQ(r.out.find("DATE: YYYY-MM-DD", date + 1), std::string::npos) << r.out;
    }
  }
  // A directory named like a subcommand is reached as ./NAME: the interactive program runs
  // (here headless on an empty script, which ends it at once).
  const auto dir = std::filesystem::temp_directory_path() / ("saku-batch-dir-" + std::to_string(::getpid()));
  // The directory has the bare name of a subcommand, so only the leading "./" tells the two apart.
  std::filesystem::create_directories(dir / "eclipses");
  const BatchRun r = runBatch("--headless --data '" + dataDir() + "' ./eclipses", dir);
  EXPECT_EQ(r.status, 0) << r.err;
  // Were the word taken for a subcommand or refused as an argument, its name would be likely to
  // turn up in a message.
  EXPECT_EQ(r.err.find("eclipses"), std::string::npos) << r.err;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace saku::batch_test
