// `-o FILE` through the real binary on what FILE may be besides a plain file: a FIFO whose
// reader gets the table, a link whose target is replaced, a file that keeps its mode, a name
// as long as a file system allows, and a full device whose error is reported with status 1.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "batch_run.h"

namespace saku::batch_test {
namespace {

namespace fs = std::filesystem;

class BatchOutputFile : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!catalogueBundled()) GTEST_SKIP() << "no element catalogue in data/";
    dir_ = fs::temp_directory_path() / ("saku-batch-output-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    table_ = runBatch(kArgs + data()).out;
    ASSERT_EQ(lines(table_).size(), 6u);  // header, rule and the four eclipses of 2024-2025
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string data() const { return " --data '" + dataDir() + "'"; }
  std::vector<std::string> names() const {
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(dir_)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
  }
  static constexpr const char* kArgs = "eclipses --from 2024 --to 2025";
  fs::path dir_;
  std::string table_;
};

TEST_F(BatchOutputFile, AFifoGivesItsReaderTheWholeTable) {
  ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  std::string got;
  std::thread reader([&] { got = slurpFile(dir_ / "pipe"); });
  const BatchRun r = runBatch(std::string(kArgs) + " -o pipe" + data(), dir_);
  reader.join();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(got, table_);
  EXPECT_TRUE(fs::is_fifo(dir_ / "pipe"));
  EXPECT_EQ(names(), std::vector<std::string>{"pipe"});
}

TEST_F(BatchOutputFile, ALinkedFileIsReplacedAndAFileKeepsItsMode) {
  fs::create_directories(dir_ / "tables");
  { std::ofstream(dir_ / "tables" / "2024.txt") << "stale\n"; }
  ASSERT_EQ(::chmod((dir_ / "tables" / "2024.txt").c_str(), 0600), 0);
  fs::create_symlink("tables/2024.txt", dir_ / "latest.txt");
  BatchRun r = runBatch(std::string(kArgs) + " -o latest.txt" + data(), dir_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(dir_ / "latest.txt"));
  EXPECT_EQ(slurpFile(dir_ / "tables" / "2024.txt"), table_);
  EXPECT_EQ(fs::status(dir_ / "tables" / "2024.txt").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);

  // A name of 250 characters, within the 255 of a file system's name but not with a suffix.
  const std::string longName(250, 'e');
  r = runBatch(std::string(kArgs) + " -o " + longName + data(), dir_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(slurpFile(dir_ / longName), table_);
  EXPECT_EQ(names(), (std::vector<std::string>{longName, "latest.txt", "tables"}));
}

TEST_F(BatchOutputFile, AFullDeviceIsReportedWithStatusOneAndStaysADevice) {
  if (::geteuid() != 0) GTEST_SKIP() << "device nodes are made by root only (mknod); run as root";
  // The node of the always-full memory device (1,7), made here; where this file system takes
  // no device nodes, on a tmpfs of a private mount namespace.
  const fs::path nodes = dir_ / "nodes";
  fs::create_directories(nodes);
  const std::string node = (nodes / "full").string();
  {
    std::ofstream script(dir_ / "run.sh");
    script << "mknod '" << node << "' c 1 7 && (: > '" << node << "') 2>/dev/null || exit 9\n"
           << "'" SAKU_BINARY "' " << kArgs << " -o '" << node << "'" << data()
           << " 2> '" << (dir_ / "err.txt").string() << "'\n"
           << "echo $? > '" << (dir_ / "status.txt").string() << "'\n"
           << "stat -c %F '" << node << "' > '" << (dir_ / "kind.txt").string() << "'\n";
  }
  const std::string script = "sh '" + (dir_ / "run.sh").string() + "'";
  if (std::system(script.c_str()) != 0) {
    fs::remove(node);
    const std::string isolated = "unshare -m --propagation private sh -c \"mount -t tmpfs tmpfs '" +
                                 nodes.string() + "' && " + script + "\" 2> /dev/null";
    if (std::system(isolated.c_str()) != 0)
      GTEST_SKIP() << "no device node in " << nodes << " and no private mount namespace (unshare -m)";
  }
  EXPECT_EQ(slurpFile(dir_ / "status.txt"), "1\n");
  EXPECT_EQ(slurpFile(dir_ / "err.txt"),
            "saku eclipses: " + node + " could not be written (No space left on device)\n");
  EXPECT_EQ(slurpFile(dir_ / "kind.txt"), "character special file\n");
}

}  // namespace
}  // namespace saku::batch_test
