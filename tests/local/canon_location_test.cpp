// Where the tests find the reference canon: the folder of SAKU_REFERENCE_DIR when it is set,
// else the repository's own copy in tests/reference/; a test that cannot find it says where it
// looked and how to supply it.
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

// Without the variable the repository's own copy is read: a clone runs every test that needs
// it. It is the whole canon, -1999 to 3000.
TEST_F(CanonLocationTest, WithoutTheVariableTheRepositorysCopyIsRead) {
  ::unsetenv("SAKU_REFERENCE_DIR");
  const CanonLocation where = findCanonElements();
  EXPECT_EQ(where.path, std::string(SAKU_SOURCE_DIR) + "/tests/reference/canon-elements.csv")
      << where.looked;
  std::ifstream in(where.path);
  std::string header, line, first, last;
  std::getline(in, header);
  std::size_t rows = 0;
  while (std::getline(in, line)) {
    if (rows++ == 0) first = line;
    last = line;
  }
  EXPECT_EQ(header.rfind("td_h,td_m,td_s,jd_td,gamma,magnitude,lunation,nasa_type,saros,", 0), 0u);
  EXPECT_EQ(rows, 11898u);
  EXPECT_NE(first.find(",-1999,6,12,"), std::string::npos) << first;
  EXPECT_NE(last.find(",3000,"), std::string::npos) << last;
}

}  // namespace
}  // namespace saku
