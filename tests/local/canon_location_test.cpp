// Where the tests find the reference canon: the folder of SAKU_REFERENCE_DIR when it is set,
// else shared/reference/ beside the checkout or a folder above it; a test that cannot find
// it says where it looked and how to supply it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../support/canon_elements.h"

namespace saku {
namespace {

namespace fs = std::filesystem;

class CanonLocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* was = std::getenv("SAKU_REFERENCE_DIR");
    saved_ = was != nullptr;
    if (saved_) old_ = was;
    dir_ = fs::temp_directory_path() / ("saku_canon_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (saved_)
      ::setenv("SAKU_REFERENCE_DIR", old_.c_str(), 1);
    else
      ::unsetenv("SAKU_REFERENCE_DIR");
    fs::remove_all(dir_);
  }
  fs::path dir_;
  bool saved_ = false;
  std::string old_;
};

TEST_F(CanonLocationTest, TheFolderOfTheEnvironmentVariableIsUsed) {
  std::ofstream(dir_ / "canon-elements.csv") << "td_year,td_month,td_day\n";
  ::setenv("SAKU_REFERENCE_DIR", dir_.c_str(), 1);
  const CanonLocation found = findCanonElements();
  EXPECT_EQ(found.path, (dir_ / "canon-elements.csv").string());
  EXPECT_EQ(found.looked, "");
}

TEST_F(CanonLocationTest, AMissingTableSaysWhereItLookedAndHowToSupplyIt) {
  ::setenv("SAKU_REFERENCE_DIR", (dir_ / "none").c_str(), 1);
  const CanonLocation missing = findCanonElements();
  EXPECT_EQ(missing.path, "");
  EXPECT_NE(missing.looked.find((dir_ / "none" / "canon-elements.csv").string()),
            std::string::npos)
      << missing.looked;
  EXPECT_NE(missing.looked.find("set SAKU_REFERENCE_DIR"), std::string::npos) << missing.looked;
}

// Without the variable every folder from the checkout up to the root is asked for
// shared/reference/, the nearest first.
TEST_F(CanonLocationTest, WithoutTheVariableTheFoldersAboveTheCheckoutAreAsked) {
  ::unsetenv("SAKU_REFERENCE_DIR");
  const CanonLocation where = findCanonElements();
  const fs::path beside =
      fs::weakly_canonical(SAKU_SOURCE_DIR).parent_path() / "shared" / "reference" / "canon-elements.csv";
  if (where.path.empty()) {
    EXPECT_EQ(where.looked.find(beside.string()), where.looked.find("looked at ") + 10)
        << where.looked;
    EXPECT_NE(where.looked.find("/shared/reference/canon-elements.csv)"), std::string::npos)
        << where.looked;
  } else {
    EXPECT_TRUE(fs::is_regular_file(where.path));
    EXPECT_NE(where.path.find("shared/reference/canon-elements.csv"), std::string::npos);
  }
}

}  // namespace
}  // namespace saku
