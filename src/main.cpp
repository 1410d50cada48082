// saku: the solar-eclipse path program. Parses the command line, opens the window (or runs
// headless on a script) and hands over to the main loop.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#ifndef SAKU_WITH_WEB
#include "batch/batch.h"
#endif
#include "catalogue/data_directory.h"
#include "files/output_folder.h"
#include "screen/screen_layer.h"
#include "screen/texts.h"
#ifdef SAKU_WITH_WEB
#include "screen/web/web_platform.h"
#else
#include "screen/headless_platform.h"
#endif
#ifdef SAKU_WITH_SDL
#include "screen/sdl/window_loader.h"
#endif

namespace {

const char* const kUsage =
    "usage: saku [options] [OUTPUT-DIRECTORY]\n"
    "\n"
    "Draws the path of any solar eclipse from -3000 to 4000. With an OUTPUT-DIRECTORY the\n"
    "SAVE key (f4) exports the path (.llm) and LINE (f2) writes central.prn there.\n"
    "\n"
    "options:\n"
    "  --headless      no window: keys and answers are read from standard input\n"
    "                  (F1..F10 and ESC are keys, other words are answers, # comments)\n"
    "  --screens DIR   headless: write DIR/NNN.png and DIR/NNN.txt at every wait\n"
    "  --scale N       window: enlarge the 640x400 screen N times (default 2)\n"
    "  --data DIR      read the element files, location.jpn and echead.prn from DIR\n"
    "                  (default: the working directory when it holds the element\n"
    "                  files, else the installed data folder ../share/saku beside\n"
    "                  the program's bin folder)\n"
    "  --delta-t MODEL where Delta T (TD - UT) comes from:\n"
    "                  classic  the program's own formula and 1620-1991 table (default;\n"
    "                           the original's numbers)\n"
    "                  modern   today's values: the Swiss Ephemeris' Delta T (Stephenson,\n"
    "                           Morrison & Hohenkerk 2016 with the IERS observations and\n"
    "                           their extrapolation), read from deltat.tab in the data folder\n"
    "  --lang ja|en    the language of the screens: ja the original Japanese texts\n"
    "                  (default), en English\n"
    "  --output-default  SAVE and LINE write into the folder saku of your documents\n"
    "                  folder (XDG_DOCUMENTS_DIR, else your home folder), made when\n"
    "                  missing; instead of an OUTPUT-DIRECTORY (the desktop entry uses it)\n"
    "  --help          show this text\n"
    "  --version       show the version\n"
    "An option's value may also follow an equals sign: --lang=en, --data=DIR.\n";

std::string usage() {
#ifdef SAKU_WITH_WEB
  return kUsage;  // the page runs the program only: the subcommands are for scripts
#else
  return std::string(kUsage) + "\nsubcommands (saku SUBCOMMAND --help), for scripts:\n" +
         saku::batch::subcommandList();
#endif
}

int usageError(const std::string& what) {
  std::fprintf(stderr, "saku: %s\n\n%s", what.c_str(), usage().c_str());
  return 2;
}

// A first word made of small letters and hyphens only that names nothing on disk is taken
// for a mistyped subcommand, not for an output directory still to be made.
[[maybe_unused]] bool looksLikeSubcommand(const std::string& word) {
  if (word.empty() || word[0] == '-') return false;
  for (char c : word)
    if (!((c >= 'a' && c <= 'z') || c == '-')) return false;
  std::error_code ec;
  return !std::filesystem::exists(word, ec);
}

}  // namespace

int main(int argc, char** argv) {
#ifndef SAKU_WITH_WEB
  // A subcommand as the first word runs the batch front end instead of the program.
  if (argc > 1 && saku::batch::isSubcommand(argv[1]))
    return saku::batch::runSubcommand(argc - 1, argv + 1);
  if (argc > 1 && looksLikeSubcommand(argv[1])) {
    std::fprintf(stderr,
                 "saku: unknown subcommand \"%s\" (see saku --help; an output directory "
                 "must exist)\n",
                 argv[1]);
    return 2;
  }
#endif
  saku::RunSettings settings;
  std::string dataOption;
  bool headless = false;
  std::string screens;
  int scale = 2;
  bool outputDefault = false;
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // --name=value is --name value, as in the subcommands.
    std::string inlineValue;
    bool hasInlineValue = false;
    if (const auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
      inlineValue = a.substr(eq + 1);
      a.resize(eq);
      hasInlineValue = true;
    }
    auto value = [&](std::string& out) {
      if (hasInlineValue) {
        hasInlineValue = false;
        out = inlineValue;
        return !out.empty();
      }
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    // A switch takes no value: --headless=yes is a mistake, not --headless.
    if (hasInlineValue && (a == "--help" || a == "--version" || a == "--headless" ||
                           a == "--output-default" || a == "--"))
      return usageError("option " + a + " takes no value");
    if (a == "--help" || a == "-h") {
      std::fputs(usage().c_str(), stdout);
      return 0;
    } else if (a == "--version") {
      std::puts("saku 2.32 (日蝕経路プログラム ＳＡＫＵ, rebuilt)");
      return 0;
    } else if (a == "--headless") {
      headless = true;
    } else if (a == "--output-default") {
      outputDefault = true;
    } else if (a == "--screens") {
      if (!value(screens)) return usageError("--screens needs a directory");
    } else if (a == "--data") {
      if (!value(dataOption)) return usageError("--data needs a directory");
    } else if (a == "--delta-t") {
      std::string model;
      if (!value(model)) return usageError("--delta-t needs classic or modern");
      if (model == "classic") settings.deltaTModel = saku::DeltaTModel::kClassic;
      else if (model == "modern") settings.deltaTModel = saku::DeltaTModel::kModern;
      else return usageError("--delta-t takes classic or modern, not " + model);
    } else if (a == "--lang") {
      std::string word;
      if (!value(word) || !saku::parseLanguage(word, settings.language))
        return usageError("--lang takes ja or en");
    } else if (a == "--scale") {
      std::string n;
      if (!value(n)) return usageError("--scale needs a number");
      char* end = nullptr;
      const long v = std::strtol(n.c_str(), &end, 10);
      if (end == n.c_str() || *end != '\0' || v < 1 || v > 8)
        return usageError("--scale takes a whole number from 1 to 8");
      scale = static_cast<int>(v);
    } else if (a == "--") {
      for (++i; i < argc; ++i) words.push_back(argv[i]);
    } else if (a.size() > 1 && a[0] == '-') {
      return usageError("unknown option " + a);
    } else {
      words.push_back(a);
    }
  }
  if (outputDefault) {
    if (!words.empty())
      return usageError("--output-default and an OUTPUT-DIRECTORY name two output folders");
    auto variable = [](const char* name) {
      const char* v = std::getenv(name);
      return std::string(v != nullptr ? v : "");
    };
    const std::string folder = saku::defaultOutputFolder(
        {variable("HOME"), variable("XDG_CONFIG_HOME"), variable("XDG_DOCUMENTS_DIR")});
    const std::string why =
        folder.empty() ? "HOME names no folder" : saku::makeOutputFolder(folder);
    // Without its folder the program still runs, as it did without an output directory.
    if (why.empty())
      words.push_back(folder);
    else
      std::fprintf(stderr, "saku: no output folder %s (%s): SAVE and LINE write no files\n",
                   folder.c_str(), why.c_str());
  }
  // The original counted the words of its command line with its own name: SAVE is offered
  // when that count is 2, that is with exactly one output directory.
  settings.argumentCount = static_cast<int16_t>(1 + (words.size() > 30000 ? 30000 : words.size()));
  if (!words.empty()) settings.outputDirectory = words.front();
  const saku::DataLookup data = saku::findDataDirectory(dataOption);
  settings.dataDirectory = data.directory;

#ifdef SAKU_WITH_WEB
  // In the page there is only the canvas: the window and headless options have no effect.
  (void)headless, (void)scale;
  saku::WebPlatform web(settings.argumentCount == 2 ? settings.outputDirectory : "");
  web.setLanguage(settings.language);
  settings.dataFiles = &web;
  saku::ScreenLayer webScreen(web);
  const int webStatus = saku::runProgram(webScreen, settings);
  web.finished(webStatus);
  return webStatus;
#else
  std::unique_ptr<saku::Platform> platform;
  saku::HeadlessPlatform* headlessPlatform = nullptr;
#ifdef SAKU_WITH_SDL
  if (!headless) {
    // The window presenter is a module of its own, loaded only here: without a window the
    // program never loads SDL.
    saku::OpenedWindow window = saku::openWindow(scale);
    if (window.platform) {
      platform = std::move(window.platform);
    } else if (window.noDisplay) {
      std::fprintf(stderr, "saku: no display can be opened (%s); running headless on standard input\n",
                   window.error.c_str());
      headless = true;
    } else {
      std::fprintf(stderr, "saku: %s; running headless on standard input\n", window.error.c_str());
      headless = true;
    }
  }
#else
  (void)scale;
  headless = true;
#endif
  if (headless) {
    auto h = std::make_unique<saku::HeadlessPlatform>(std::cin, std::cout, std::cerr);
    if (!screens.empty()) h->setScreensDirectory(screens);
    headlessPlatform = h.get();
    platform = std::move(h);
  }
  saku::ScreenLayer screen(*platform);
  const int status = saku::runProgram(screen, settings);
  if (headlessPlatform) headlessPlatform->dumpFinal();
  // Status 1 is a missing data file: say where it was looked for.
  if (status == 1) std::fputs(saku::describeDataLookup(data).c_str(), stderr);
  return status;
#endif
}
