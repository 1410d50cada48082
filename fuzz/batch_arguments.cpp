// The command line of the batch subcommands: any words, for each subcommand's options, and
// each word as a DATE and as a number.
//
// Checks: parsing either succeeds or refuses with status 2 and one line of text; a parsed
// format is one the subcommand offers; a DATE that is taken is a day (or month) of the
// catalogue's calendar that reads back the same from its own text, and gives instants of the
// form YYYY-MM-DDTHH:MM:SS.sZ; a number that is taken is finite and its shortest text reads
// back as the same double.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "batch/command_line.h"
#include "batch/commands.h"
#include "batch/eclipse_dates.h"
#include "batch/table_output.h"
#include "fuzz_support.h"

using namespace saku;
using namespace saku::batch;

namespace {

void checkRefusal(const BatchError& e) {
  FUZZ_CHECK(e.status == kBadInput);
  const std::string what = e.what();
  FUZZ_CHECK(!what.empty() && what.find('\n') == std::string::npos);
}

bool instantShape(const std::string& s) {
  // [-]YYYY-MM-DDTHH:MM:SS.sZ
  const std::size_t sign = !s.empty() && s[0] == '-' ? 1 : 0;
  if (s.size() != sign + 22) return false;
  const std::string shape = "dddd-dd-ddTdd:dd:dd.dZ";
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const char c = s[sign + i];
    if (shape[i] == 'd' ? !(c >= '0' && c <= '9') : c != shape[i]) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Words are separated by NUL or line ends; the first byte chooses the subcommand.
  if (size == 0) return 0;
  const CommandSpec* commands[] = {&eclipsesCommand(), &localCommand(), &lineCommand(),
                                   &pathCommand()};
  const CommandSpec& command = *commands[data[0] % 4];
  std::vector<std::string> words(1);
  for (size_t i = 1; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\0' || c == '\n') words.emplace_back();
    else words.back() += c;
  }

  bool help = false;
  try {
    const Invocation inv = parseCommandLine(command, words, help);
    if (!help) {
      bool offered = false;
      for (const std::string& f : command.formats) offered = offered || f == inv.format;
      FUZZ_CHECK(offered);
      FUZZ_CHECK(static_cast<int>(inv.positionals.size()) == command.positionalCount);
      for (const auto& [option, value] : inv.values) {
        try {
          const double v = inv.number(option, 0);
          FUZZ_CHECK(std::isfinite(v));
        } catch (const BatchError& e) {
          checkRefusal(e);
        }
      }
    }
  } catch (const BatchError& e) {
    checkRefusal(e);
  }

  for (const std::string& word : words) {
    try {
      const CivilDate d = parseDateArgument(word);
      FUZZ_CHECK(d.month >= 1 && d.month <= 12 && d.day >= 0 && d.day <= 31);
      FUZZ_CHECK(parseDateArgument(formatDate(d)) == d);
      if (d.day != 0) {
        FUZZ_CHECK(instantShape(formatInstant(d, 0.0)));
        FUZZ_CHECK(instantShape(formatInstant(d, -30.05)));
        FUZZ_CHECK(instantShape(formatInstant(d, 47.99999)));
        FUZZ_CHECK(shiftDays(shiftDays(d, 1), -1) == d);
      }
    } catch (const BatchError& e) {
      checkRefusal(e);
    }
    try {
      const double v = parseNumber(word, "x");
      FUZZ_CHECK(std::isfinite(v));
      const std::string text = exactNumber(v);
      const double back = std::strtod(text.c_str(), nullptr);
      FUZZ_CHECK(back == v);
    } catch (const BatchError& e) {
      checkRefusal(e);
    }
  }
  return 0;
}
