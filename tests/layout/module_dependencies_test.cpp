// Every #include of ours in src/ points down the module arrows that CMakeLists.txt links:
// a folder may include its own headers and those of the modules its library links,
// directly or through them. The arrows are read from the build file itself, so a new
// include that reaches upward (say map/ into the main loop's app/) fails here by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSource = fs::path(SAKU_SOURCE_DIR) / "src";

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct ModuleGraph {
  std::map<std::string, std::string> folderOfLibrary;      // saku_map -> map
  std::map<std::string, std::vector<std::string>> links;   // library -> linked libraries
};

// saku_module(<library> <folder> <linked...>) lines, and the header-only common library.
ModuleGraph readModuleGraph() {
  ModuleGraph g;
  const std::string cmake = readText(fs::path(SAKU_SOURCE_DIR) / "CMakeLists.txt");
  const std::regex line(R"(\n\s*saku_module\(([^)]*)\))");
  for (std::sregex_iterator it(cmake.begin(), cmake.end(), line), end; it != end; ++it) {
    std::istringstream words((*it)[1].str());
    std::string library, folder, linked;
    words >> library >> folder;
    g.folderOfLibrary[library] = folder;
    auto& out = g.links[library];
    while (words >> linked) out.push_back(linked);
  }
  if (cmake.find("add_library(saku_common INTERFACE)") != std::string::npos) {
    g.folderOfLibrary["saku_common"] = "common";
    g.links["saku_common"];
  }
  // The engine: the libraries that the interface library saku_engine gathers.
  const std::regex engine(R"(target_link_libraries\(saku_engine INTERFACE([^)]*)\))");
  if (std::smatch m; std::regex_search(cmake, m, engine)) {
    std::istringstream words(m[1].str());
    std::string linked;
    auto& out = g.links["saku_engine"];
    while (words >> linked) out.push_back(linked);
  }
  return g;
}

// The folders a module may include from: its own and those of every library it reaches.
std::set<std::string> reachableFolders(const ModuleGraph& g, const std::string& library) {
  std::set<std::string> seen, folders;
  std::vector<std::string> todo{library};
  while (!todo.empty()) {
    std::string l = todo.back();
    todo.pop_back();
    if (!seen.insert(l).second) continue;
    auto f = g.folderOfLibrary.find(l);
    if (f != g.folderOfLibrary.end()) folders.insert(f->second);
    auto out = g.links.find(l);
    if (out != g.links.end())
      for (const auto& next : out->second) todo.push_back(next);
  }
  return folders;
}

// The folders named by the quoted includes of the files directly in src/<folder>.
std::map<std::string, std::string> includedFolders(const std::string& folder) {
  std::map<std::string, std::string> found;  // included folder -> "file: line" of one use
  const std::regex include(R"(#include\s+"([^"]+)/[^/"]+")");
  for (const auto& e : fs::directory_iterator(kSource / folder)) {
    if (!e.is_regular_file()) continue;
    const std::string text = readText(e.path());
    for (std::sregex_iterator it(text.begin(), text.end(), include), end; it != end; ++it)
      found.emplace((*it)[1].str(), e.path().filename().string() + ": " + (*it)[0].str());
  }
  return found;
}

TEST(ModuleLayout, EveryIncludePointsDownTheLinkedModules) {
  const ModuleGraph g = readModuleGraph();
  ASSERT_GE(g.folderOfLibrary.size(), 8u) << "saku_module lines not found in CMakeLists.txt";
  for (const auto& [library, folder] : g.folderOfLibrary) {
    const auto allowed = reachableFolders(g, library);
    for (const auto& [included, where] : includedFolders(folder))
      EXPECT_TRUE(allowed.count(included))
          << "src/" << folder << "/" << where << " reaches " << included
          << "/, which " << library << " does not link";
  }
}

TEST(ModuleLayout, SharedPlainTypesIncludeNothingOfOurs) {
  const auto included = includedFolders("common");
  for (const auto& [folder, where] : included) ADD_FAILURE() << "src/common/" << where;
  EXPECT_TRUE(fs::exists(kSource / "common" / "run_state.h"));
  EXPECT_TRUE(fs::exists(kSource / "common" / "command_keys.h"));
}

// The engine knows no screen, window or page, and the batch front end uses the engine alone:
// neither includes anything of the screens (screen, map, place, line, app).
TEST(ModuleLayout, TheEngineAndTheBatchIncludeNothingOfTheScreens) {
  const ModuleGraph g = readModuleGraph();
  ASSERT_TRUE(g.links.count("saku_engine")) << "saku_engine not found in CMakeLists.txt";
  const std::set<std::string> engine = reachableFolders(g, "saku_engine");
  for (const char* folder : {"common", "text", "files", "catalogue", "besselian", "local",
                             "eclipse_path", "central"})
    EXPECT_TRUE(engine.count(folder)) << folder << "/ is not part of saku_engine";
  for (const char* folder : {"screen", "map", "map/coastline", "place", "line", "app", "batch"})
    EXPECT_FALSE(engine.count(folder)) << "saku_engine reaches " << folder << "/";
  std::vector<std::string> checked(engine.begin(), engine.end());
  checked.push_back("batch");
  for (const auto& folder : checked)
    for (const auto& [included, where] : includedFolders(folder))
      EXPECT_TRUE(engine.count(included) || included == folder)
          << "src/" << folder << "/" << where << " reaches " << included << "/, outside the engine";
}

// Only the main loop and main.cpp sit above app/: no module folder includes it.
TEST(ModuleLayout, NoLowerModuleIncludesTheMainLoop) {
  for (const char* folder : {"screen", "catalogue", "besselian", "map", "map/coastline", "local",
                             "central", "common", "text", "files", "eclipse_path", "place",
                             "line"}) {
    const auto included = includedFolders(folder);
    EXPECT_FALSE(included.count("app")) << "src/" << folder << "/" << included.at("app");
  }
}

}  // namespace
