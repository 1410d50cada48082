// The manual page describes every option that saku --help prints.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "../e2e/saku_run.h"

namespace saku {
namespace {

// What `saku <arguments>` prints on standard output.
std::string helpText(const std::string& arguments = "--help") {
  std::string text;
  FILE* p = ::popen((std::string("'") + SAKU_BINARY + "' " + arguments + " 2>/dev/null").c_str(), "r");
  if (!p) return text;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  ::pclose(p);
  return text;
}

// The man page as text: roff's escaped hyphen "\-" is a hyphen, font changes are dropped.
std::string manPageText() {
  std::string roff = e2e::slurp(std::string(SAKU_SOURCE_DIR) + "/docs/saku.1");
  roff = std::regex_replace(roff, std::regex(R"(\\f[BIRP])"), "");
  return std::regex_replace(roff, std::regex(R"(\\-)"), "-");
}

// Group 2 of every match of the pattern in the text, in order.
std::vector<std::string> secondGroups(const std::string& text, const std::regex& pattern) {
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
    found.push_back((*it)[2].str());
  return found;
}

// Every "--word" and "-x" option named in a text.
std::set<std::string> optionsIn(const std::string& text) {
  const std::vector<std::string> found =
      secondGroups(text, std::regex(R"((^|[\s\[|(,])(--?[A-Za-z][A-Za-z0-9-]*))"));
  return std::set<std::string>(found.begin(), found.end());
}

TEST(ManPage, NamesEveryOptionOfTheHelpText) {
  const std::string help = helpText();
  const std::set<std::string> options = optionsIn(help);
  // The help text is what it should be: a failed run would make this test pass on nothing.
  ASSERT_TRUE(options.count("--headless")) << help;
  ASSERT_TRUE(options.count("--data")) << help;
  const std::set<std::string> documented = optionsIn(manPageText());
  for (const std::string& o : options)
    EXPECT_TRUE(documented.count(o)) << o << " is printed by saku --help but not in docs/saku.1";
}

// The subcommands a help text lists, as lines "  saku NAME  what it does".
std::vector<std::string> subcommandsIn(const std::string& text) {
  return secondGroups(text, std::regex(R"((^|\n)\s+saku ([a-z][a-z-]*)(\s|$))"));
}

TEST(ManPage, NamesEverySubcommandAndItsOptions) {
  const std::string man = manPageText();
  const std::set<std::string> documented = optionsIn(man);
  for (const std::string& sub : subcommandsIn(helpText())) {
    SCOPED_TRACE(sub);
    EXPECT_NE(man.find("saku " + sub), std::string::npos)
        << "saku --help lists the subcommand " << sub << ", docs/saku.1 does not";
    const std::string help = helpText(sub + " --help");
    const std::set<std::string> options = optionsIn(help);
    EXPECT_FALSE(options.empty()) << "saku " << sub << " --help printed no option:\n" << help;
    for (const std::string& o : options)
      EXPECT_TRUE(documented.count(o)) << o << " of saku " << sub << " is not in docs/saku.1";
  }
}

TEST(ManPage, OptionFinderSeesOptionsOnlyWhereTheyStand) {
  EXPECT_EQ(subcommandsIn("usage: saku [options]\n  saku eclipses  list\n  saku line  table\n"),
            (std::vector<std::string>{"eclipses", "line"}));
  // "-3000" is a year, "built-in" a word; "[--scale N]" and "(--data)" options.
  EXPECT_EQ(optionsIn("from -3000 to 4000, built-in maps [--scale N] (--data) -h, --help"),
            (std::set<std::string>{"--data", "--help", "--scale", "-h"}));
}

}  // namespace
}  // namespace saku
