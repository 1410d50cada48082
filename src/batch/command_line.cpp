/*
 * Turns the words after a subcommand into an Invocation and builds that subcommand's help text,
 * both driven by its CommandSpec. The parser first sorts words into positionals and an
 * option-to-text map, then checks the number of positionals, and last fills the common fields from
 * the map. Numeric options stay as text until number() or wholeNumber() is called, so a malformed
 * number is reported only when it is asked for. Bad input leaves as an exception made by badInput.
 */
#include "batch/command_line.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "catalogue/decimal_text.h"

namespace saku::batch {
namespace {

// The result points into the vector passed in, so that vector must outlive it; nullptr means no
// option has this name.
const OptionSpec* findOption(const std::vector<OptionSpec>& options, const std::string& name) {
  for (const OptionSpec& o : options)
    if (name == o.name) return &o;
  return nullptr;
}

std::string joined(const std::vector<std::string>& words, const char* separator) {
  std::string s;
  for (const std::string& w : words) s += (s.empty() ? "" : separator) + w;
  return s;
}

void appendOptionLines(std::string& text, const std::vector<OptionSpec>& options) {
  for (const OptionSpec& o : options) {
    std::string left = std::string("  ") + o.name + (o.value ? std::string(" ") + o.value : "");
    // The help column starts at 24. "  --site S" is 10 characters and is padded with 14 blanks; a
    // left part of 24 or more puts its help on the next line. Help texts of several lines must
    // carry the same 24 blanks themselves.
    if (left.size() < 24) left.resize(24, ' ');
    else left += "\n" + std::string(24, ' ');
    text += left + o.help + "\n";
  }
}

}  // namespace

// A const at namespace scope is local to its file unless declared extern, which the header does;
// without that the other files could not link to it.
const char* const kDateHelp =
    "DATE: YYYY-MM-DD, the UT date of the eclipse as the path map shows it (astronomical\n"
    "years, the Julian calendar before 1582-10-15), or YYYY-MM for the first eclipse at or\n"
    "after the start of that month.\n";

const OptionSpec kSiteOption = {"--site", "S",
                                "LON,LAT (degrees, east and north positive), the two with\n"
                                "                        hemisphere letters in either order (42.34N,3.70W), or a\n"
                                "                        name from location.jpn"};

// The order matters: parseCommandLine and helpText take the first format of a command as the
// default.
const std::vector<std::string>& tableFormats() {
  static const std::vector<std::string> formats = {"table", "csv", "json"};
  return formats;
}

const std::vector<OptionSpec>& commonOptions() {
  static const std::vector<OptionSpec> options = {
      {"--data", "DIR", "read the element files and location.jpn from DIR (default: the working\n"
       "                        directory when it holds them, else the installed data)"},
      {"--format", "F", "output format (see above)"},
      {"-o", "FILE", "write to FILE (replaced only once complete) instead of standard output"},
      {"--delta-t", "MODEL", "Delta T: modern (today's, deltat.tab; the default here) or classic\n"
       "                        (the program's own, as the screens use it)"},
      {"--help", nullptr, "show this text"},
  };
  return options;
}

double parseNumber(const std::string& word, const std::string& what) {
  // A decimal number as the element files write them, with an optional sign: no blanks, no
  // hexadecimal, no inf or nan.
  const char* first = word.c_str();
  const char* const last = first + word.size();
  // One plus sign is skipped, so "+5" is read from the 5. In "+-5" the plus stays, so the word is
  // not taken as -5.
  if (first != last && *first == '+' && first + 1 != last && first[1] != '-') ++first;
  double v = 0;
  const std::from_chars_result read = decimalFromChars(first, last, v);
  // The reading must end exactly at the end of the word, so trailing characters are refused. A
  // range error passes this test to get its own message below, and v is examined only when the
  // reading succeeded.
  if (read.ptr != last || (read.ec != std::errc() && read.ec != std::errc::result_out_of_range) ||
      (read.ec == std::errc() && !std::isfinite(v)))
    throw badInput(what + " \"" + word + "\" is not a number");
  // Beyond a double's range, or so near 0 that it keeps only a few digits (a subnormal).
  if (read.ec == std::errc::result_out_of_range || (v != 0 && std::fabs(v) < DBL_MIN))
    throw badInput(what + " \"" + word + "\" is out of range (a number is 0 or of a size from " +
                   "2.2e-308 to 1.8e308)");
  return v;
}

double Invocation::number(const std::string& option, double fallback) const {
  const auto it = values.find(option);
  if (it == values.end()) return fallback;
  return parseNumber(it->second, option);
}

// The fallback is returned as it is, without the range check.
long Invocation::wholeNumber(const std::string& option, long fallback, long low, long high) const {
  const auto it = values.find(option);
  if (it == values.end()) return fallback;
  const double v = parseNumber(it->second, option);
  if (v != std::trunc(v)) throw badInput(option + " \"" + it->second + "\" is not a whole number");
  // The limits are compared as doubles before the cast, because converting a double that does not
  // fit a long is undefined.
  if (v < static_cast<double>(low) || v > static_cast<double>(high))
    throw badInput(option + " " + it->second + " is out of range (" + std::to_string(low) +
                   " to " + std::to_string(high) + ")");
  return static_cast<long>(v);
}

// The Invocation keeps a reference to command, which must outlive it. The caller must test help
// first: on --help the parse stops at once, with the later words unread, the positionals uncounted
// and format still empty.
Invocation parseCommandLine(const CommandSpec& command, const std::vector<std::string>& args,
                            bool& help) {
  Invocation inv{command, {}, {}, "", "", "", DeltaTModel::kModern};
  help = false;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (optionsEnded || a.size() < 2 || a[0] != '-' ||
        (a[1] != '-' && !std::isalpha(static_cast<unsigned char>(a[1])))) {
      // A word, or a negative number such as -0584-05-28 or -110.
      inv.positionals.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    std::string name = a, value;
    bool inlineValue = false;
    // Only names with two dashes are split, at the first "=", so a value may itself contain "=".
    // "-o=x" is looked up whole.
    if (const auto eq = a.find('='); eq != std::string::npos && a.rfind("--", 0) == 0) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
      inlineValue = true;
    }
    const OptionSpec* known = findOption(command.options, name);
    if (known == nullptr) known = findOption(commonOptions(), name);
    if (known == nullptr) throw badInput("unknown option " + name);
    if (name == "--help") {
      help = true;
      return inv;
    }
    if (known->value == nullptr) {
      if (inlineValue) throw badInput("option " + name + " takes no value");
    } else if (!inlineValue) {
      // The next option is no value (a value of its own with "--" is given after "=").
      if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0)
        throw badInput("option " + name + " needs " + known->value);
      // Stepping i here keeps the value from being read again as a positional. A value with a
      // single dash is accepted, as in "--site -3.70,42.34".
      value = args[++i];
    }
    // An option given twice keeps its last value.
    inv.values[name] = value;
  }

  if (inv.positionals.size() > static_cast<std::size_t>(command.positionalCount))
    throw badInput("unexpected word \"" + inv.positionals[command.positionalCount] + "\"");
  if (inv.positionals.size() < static_cast<std::size_t>(command.positionalCount))
    throw badInput(std::string("missing ") + command.arguments);

  if (inv.has("--data")) inv.dataDirectory = inv.values["--data"];
  if (inv.has("-o")) {
    inv.outputPath = inv.values["-o"];
    // An empty path stands for standard output, so an empty name is refused rather than silently
    // sending the output there.
    if (inv.outputPath.empty()) throw badInput("-o needs a file name");
  }
  if (inv.has("--delta-t")) {
    const std::string& model = inv.values["--delta-t"];
    if (model == "classic") inv.deltaTModel = DeltaTModel::kClassic;
    else if (model == "modern") inv.deltaTModel = DeltaTModel::kModern;
    else throw badInput("--delta-t takes classic or modern, not \"" + model + "\"");
  }
  // A command without formats keeps "" here and refuses every --format, as the loop below finds no
  // match.
  inv.format = command.formats.empty() ? "" : command.formats.front();
  if (inv.has("--format")) {
    inv.format = inv.values["--format"];
    bool known = false;
    for (const std::string& f : command.formats) known = known || f == inv.format;
    if (!known)
      throw badInput("unknown format \"" + inv.format + "\" (" + joined(command.formats, ", ") + ")");
  }
  return inv;
}

std::string helpText(const CommandSpec& command) {
  std::string text = std::string("usage: saku ") + command.name;
  if (*command.arguments) text += std::string(" ") + command.arguments;
  text += " [options]\n\n" + std::string(command.summary) + "\n";
  // The std::string makes this a comparison of text; two char pointers would be compared by
  // address.
  if (command.positionalCount > 0 && std::string(command.arguments) == "DATE") {
    text += '\n';
    text += kDateHelp;
  }
  if (*command.details) {
    text += '\n';
    text += command.details;
  }
  if (!command.formats.empty())
    text += "\nformats (--format): " + joined(command.formats, ", ") + " (default " +
            command.formats.front() + ")\n";
  text += "\noptions:\n";
  appendOptionLines(text, command.options);
  appendOptionLines(text, commonOptions());
  return text;
}

}  // namespace saku::batch
