// Small element files written into a fresh temporary directory for the reader and search tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace saku::testing {

struct FixtureEclipse {
  double year, month, day, type, saros;
};

// The 31 numbers of an eclipse in three lines (10, 11, 10); the geometry is a plausible
// central eclipse so the local maximum search has something to work on.
inline std::string eclipseText(const FixtureEclipse& e) {
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "%.0f %.0f %.0f %.0f 1.02 0.3 2451545.0 0 %.0f 12\r\n"
                "0.1 0.55 0 -0.000008 0.25 -0.15 -0.0001 0.000002 20 0.004 0\r\n"
                "100 15.004 0.54 0.0001 -0.00001 -0.006 0.0001 -0.00001 0.0046 0.00458\r\n",
                e.year, e.month, e.day, e.type, e.saros);
  return buf;
}

class CatalogueDir : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("saku-cat-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  void writeFile(const std::string& name, const std::vector<FixtureEclipse>& eclipses) {
    std::string text;
    for (const auto& e : eclipses) text += eclipseText(e);
    writeRaw(name, text);
  }
  void writeRaw(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  std::string dir() const { return dir_.string(); }

  std::filesystem::path dir_;
};

}  // namespace saku::testing
