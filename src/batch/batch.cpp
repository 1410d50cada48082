#include "batch/batch.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "batch/commands.h"

namespace saku::batch {
namespace {

// The subcommands, in the order --help lists them.
const std::vector<const CommandSpec*>& commandTable() {
  static const std::vector<const CommandSpec*> table = {
      &eclipsesCommand(),
      &localCommand(),
      &lineCommand(),
      &pathCommand(),
  };
  return table;
}

const CommandSpec* findCommand(std::string_view word) {
  for (const CommandSpec* c : commandTable())
    if (word == c->name) return c;
  return nullptr;
}

}  // namespace

bool isSubcommand(std::string_view word) { return findCommand(word) != nullptr; }

std::string subcommandList() {
  std::string s;
  for (const CommandSpec* c : commandTable()) {
    std::string name = std::string("  saku ") + c->name;
    if (name.size() < 16) name.resize(16, ' ');
    s += name + c->summary + "\n";
  }
  return s;
}

int runSubcommand(int count, char** args) {
#if defined(__GLIBC__)
  // A subcommand lives for milliseconds and frees what its threads made (the element files'
  // texts and entries, the rows): blocks of its arenas are freed at once, where each mapping
  // of its own would be unmapped (and the other CPUs told) one by one.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
#endif
  const CommandSpec* command = findCommand(args[0]);
  if (command == nullptr) {
    std::fprintf(stderr, "saku: unknown subcommand \"%s\"\n", args[0]);
    return kBadInput;
  }
  const std::vector<std::string> words(args + 1, args + count);
  try {
    bool help = false;
    Invocation inv = parseCommandLine(*command, words, help);
    if (help) {
      std::fputs(helpText(*command).c_str(), stdout);
      return 0;
    }
    return command->run(inv);
  } catch (const BatchError& e) {
    std::fprintf(stderr, "saku %s: %s\n", command->name, e.what());
    return e.status;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "saku %s: %s\n", command->name, e.what());
    return kMissingData;
  }
}

}  // namespace saku::batch
