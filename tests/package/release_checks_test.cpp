// What scripts/build-release checks before it builds anything: the time every file takes, a
// tree git does not account for, and a second release in the same folders.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "package/run_command.h"

namespace {

namespace fs = std::filesystem;
using nagiroo::package_test::CommandResult;
using nagiroo::package_test::quoted;
using nagiroo::package_test::run;

// A clone of the source in a folder of its own, so the test can add files to it.
class BuildReleaseChecks : public testing::Test {
 protected:
  void SetUp() override {
    // A folder of each test's own: ctest runs them side by side.
    work_ = fs::path(testing::TempDir()) /
            ("build-release-checks-" +
             std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(work_);
    fs::create_directories(work_);
    const CommandResult cloned =
        run({"git", "clone", "--quiet", NAGIROO_SOURCE_DIR, (work_ / "source").string()});
    ASSERT_EQ(cloned.status, 0) << cloned.output;
    // The script as it stands in this tree, committed in the clone, which is then clean.
    fs::copy_file(fs::path(NAGIROO_SOURCE_DIR) / "scripts/build-release",
                  work_ / "source/scripts/build-release", fs::copy_options::overwrite_existing);
    const CommandResult committed =
        run({"git", "-C", (work_ / "source").string(), "-c", "user.name=test", "-c",
             "user.email=test@localhost", "commit", "--quiet", "--allow-empty", "-am", "script"});
    ASSERT_EQ(committed.status, 0) << committed.output;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(work_, ignored);
  }

  // build-release --dry-run in the clone, with SOURCE_DATE_EPOCH as given (unset if empty).
  CommandResult dry_run(const std::string& source_date_epoch = "") const {
    std::string command =
        source_date_epoch.empty()
            ? "unset SOURCE_DATE_EPOCH NAGIROO_SOURCE_COMMIT; "
            : "unset NAGIROO_SOURCE_COMMIT; SOURCE_DATE_EPOCH=" + quoted(source_date_epoch) + " ";
    command += quoted((work_ / "source/scripts/build-release").string()) + " --dry-run " +
               quoted((work_ / "out").string()) + " " + quoted(build_dir().string());
    return run({"sh", "-c", command});
  }
  fs::path build_dir() const { return work_ / "build"; }
  std::string head() const {
    return run({"git", "-C", (work_ / "source").string(), "rev-parse", "HEAD"}).output;
  }

  fs::path work_;
};

TEST_F(BuildReleaseChecks, ACleanCheckoutNamesItsCommitAndTime) {
  const CommandResult result = dry_run();
  ASSERT_EQ(result.status, 0) << result.output;
  EXPECT_NE(result.output.find("Commit: " + head()), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("local changes"), std::string::npos) << result.output;
}

TEST_F(BuildReleaseChecks, AFileGitDoesNotTrackIsNamedAndTheCommitMarked) {
  std::ofstream(work_ / "source/assets/stray.bmp") << "BM";
  const CommandResult result = dry_run();
  ASSERT_EQ(result.status, 0) << result.output;
  EXPECT_NE(result.output.find("with local changes"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("?? assets/stray.bmp"), std::string::npos) << result.output;
}

TEST_F(BuildReleaseChecks, ATimeNoFileCanTakeIsRefusedBeforeBuilding) {
  for (const char* time : {"-1", "+5", " 5", "5x", "99999999999", "315532799", "4102444800"}) {
    const CommandResult result = dry_run(time);
    EXPECT_EQ(result.status, 2) << "SOURCE_DATE_EPOCH=" << time << ": " << result.output;
    EXPECT_NE(result.output.find("SOURCE_DATE_EPOCH"), std::string::npos) << result.output;
  }
  EXPECT_EQ(dry_run("315532800").status, 0) << "1980-01-01, the earliest time a zip holds";
}

TEST_F(BuildReleaseChecks, ASecondReleaseInTheSameFoldersStopsWithALine) {
  fs::create_directories(build_dir());
  const int held = open((build_dir() / ".build-release.lock").c_str(), O_CREAT | O_RDWR, 0644);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  const CommandResult second = dry_run();
  close(held);
  EXPECT_EQ(second.status, 3) << second.output;
  EXPECT_NE(second.output.find("another build-release is using"), std::string::npos)
      << second.output;
  EXPECT_EQ(dry_run().status, 0) << "the lock goes with its holder";
}

}  // namespace
