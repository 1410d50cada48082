// The command line of a subcommand: its options, the options every subcommand takes, and the
// checked reading of their values. Bad input throws BatchError with exit status 2.
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/run_state.h"

namespace saku::batch {

// A failure of the subcommand: one line for standard error (without "saku NAME: ") and the
// exit status.
struct BatchError : std::runtime_error {
  BatchError(int exitStatus, const std::string& message)
      : std::runtime_error(message), status(exitStatus) {}
  int status;
};
constexpr int kBadInput = 2;
constexpr int kMissingData = 1;  // also: the output could not be written
inline BatchError badInput(const std::string& message) { return BatchError(kBadInput, message); }

struct OptionSpec {
  const char* name;   // "--from", "-o"
  const char* value;  // the value's placeholder ("YEAR"); nullptr for a flag
  const char* help;   // one line for --help
};

struct Invocation;

struct CommandSpec {
  const char* name;                  // the subcommand word
  const char* arguments;             // the positional words for the usage line ("DATE"), or ""
  int positionalCount;               // how many positional words it takes
  const char* summary;               // one line: what it does
  std::vector<OptionSpec> options;   // its own options (the common ones are added)
  std::vector<std::string> formats;  // the values of --format; the first is the default
  const char* details;               // more text for --help (columns, defaults), or ""
  int (*run)(Invocation&);           // returns the exit status; throws BatchError
};

// The options every subcommand takes, after its own in --help.
const std::vector<OptionSpec>& commonOptions();

// A parsed command line.
struct Invocation {
  const CommandSpec& command;
  std::vector<std::string> positionals;
  std::map<std::string, std::string> values;  // option name -> value ("" for a flag)
  // The common options:
  std::string dataDirectory;  // --data ("" = the working directory)
  std::string format;         // --format, one of command.formats
  std::string outputPath;     // -o ("" = standard output)
  // --delta-t classic|modern: the subcommands take today's Delta T unless asked for the
  // screens' own.
  DeltaTModel deltaTModel = DeltaTModel::kModern;

  bool has(const std::string& option) const { return values.count(option) != 0; }
  // The value of an option as a finite number, or `fallback` when it is not given.
  double number(const std::string& option, double fallback) const;
  // The same, a whole number within [low, high].
  long wholeNumber(const std::string& option, long fallback, long low, long high) const;
};

// Parses args (the words after the subcommand). --help is answered by the caller: it comes
// back as `help` true. Options take their value as the next word or after "=".
Invocation parseCommandLine(const CommandSpec& command, const std::vector<std::string>& args,
                            bool& help);

// Shared pieces of the subcommands' --help: what a DATE is, the --site option, and the
// formats of the tables (table first: the default).
extern const char* const kDateHelp;
extern const OptionSpec kSiteOption;
const std::vector<std::string>& tableFormats();

// The --help text of a subcommand.
std::string helpText(const CommandSpec& command);

// A word read as a finite number (the whole word); what names the value in the error.
double parseNumber(const std::string& word, const std::string& what);

}  // namespace saku::batch
