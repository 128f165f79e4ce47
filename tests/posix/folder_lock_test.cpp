// The lock of a folder that writers make temporaries in: no other user can hold it, a lock file
// that is not ours is refused, and a lock not held is said.
#include "platform/posix/folder_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace nagiroo::posix {
namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;

class FolderLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "nagiroo-lock-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    ::chmod(folder_.c_str(), 0755);
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path lock_file() const { return folder_ / kLockFileName; }

  // Takes the lock, with what it wrote on stderr and how long it took.
  struct Taken {
    bool held;
    std::string said;
    double seconds;
  };
  Taken take(const std::function<void(const FolderLock&)>& while_held = {}) const {
    ::testing::internal::CaptureStderr();
    const auto start = steady_clock::now();
    bool held = false;
    {
      const FolderLock lock(folder_);
      held = lock.held();
      if (while_held) while_held(lock);
    }
    const double seconds = std::chrono::duration<double>(steady_clock::now() - start).count();
    return {held, ::testing::internal::GetCapturedStderr(), seconds};
  }

  fs::path folder_;
};

// Runs `body` in a child process as user and group 65534 and gives its exit status.
int as_nobody(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Anyone who can read a folder can flock it; the lock is no longer that flock.
TEST_F(FolderLockTest, AReaderOfTheFolderCannotHoldIt) {
  const int reader = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(::flock(reader, LOCK_EX | LOCK_NB), 0);
  const Taken taken = take([&](const FolderLock&) {
    struct stat info {};
    ASSERT_EQ(::lstat(lock_file().c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_uid, ::geteuid());
    if (::geteuid() == 0) {
      // Another user can neither open the lock file nor make one in its place.
      EXPECT_EQ(as_nobody([&] {
                  const int fd = ::open(lock_file().c_str(), O_RDONLY);
                  return fd < 0 && errno == EACCES ? 0 : 1;
                }),
                0);
    }
  });
  ::close(reader);
  EXPECT_TRUE(taken.held);
  EXPECT_LT(taken.seconds, 1.0);
  EXPECT_EQ(taken.said, "");
  EXPECT_FALSE(fs::exists(fs::symlink_status(lock_file()))) << "the lock file was left";
}

struct ForeignCase {
  const char* name;
  std::function<void(const fs::path& lock_file, const fs::path& folder)> make;
  bool needs_root;
};

class ForeignLockFile : public FolderLockTest, public ::testing::WithParamInterface<ForeignCase> {};

TEST_P(ForeignLockFile, IsRefusedLeftAsItIsAndSaid) {
  const ForeignCase& c = GetParam();
  if (c.needs_root && ::geteuid() != 0) GTEST_SKIP() << "needs root to make another user's file";
  c.make(lock_file(), folder_);
  struct stat before {};
  ASSERT_EQ(::lstat(lock_file().c_str(), &before), 0);

  const Taken taken = take();
  EXPECT_FALSE(taken.held);
  EXPECT_LT(taken.seconds, 1.0) << "waited for a lock it refused";
  EXPECT_EQ(taken.said, std::string(program_invocation_short_name) + ": cannot lock " +
                            folder_.string() + ": " + lock_file().string() +
                            " is not a plain file of this user's; leftover temporary files there "
                            "were not removed\n");
  struct stat after {};
  ASSERT_EQ(::lstat(lock_file().c_str(), &after), 0) << "the file was removed";
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_uid, before.st_uid);
  if (fs::exists(folder_ / "target")) {
    std::ifstream target(folder_ / "target");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(target), {}), "mine\n");
  }
}

void write_target(const fs::path& folder) {
  std::ofstream(folder / "target") << "mine\n";
}

INSTANTIATE_TEST_SUITE_P(
    Files, ForeignLockFile,
    ::testing::Values(ForeignCase{"link_to_a_file_of_ours",
                                  [](const fs::path& lock, const fs::path& folder) {
                                    write_target(folder);
                                    fs::create_symlink("target", lock);
                                  },
                                  false},
                      ForeignCase{"dangling_link",
                                  [](const fs::path& lock, const fs::path&) {
                                    fs::create_symlink("nowhere", lock);
                                  },
                                  false},
                      ForeignCase{"named_pipe",
                                  [](const fs::path& lock, const fs::path&) {
                                    ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0);
                                  },
                                  false},
                      ForeignCase{
                          "folder",
                          [](const fs::path& lock, const fs::path&) { fs::create_directory(lock); },
                          false},
                      ForeignCase{"another_users_file",
                                  [](const fs::path& lock, const fs::path&) {
                                    std::ofstream(lock) << "";
                                    ASSERT_EQ(::chown(lock.c_str(), 65534, 65534), 0);
                                    ::chmod(lock.c_str(), 0644);
                                  },
                                  true},
                      ForeignCase{"another_users_file_in_a_sticky_folder",
                                  [](const fs::path& lock, const fs::path& folder) {
                                    ::chmod(folder.c_str(), 01777);
                                    std::ofstream(lock) << "";
                                    ASSERT_EQ(::chown(lock.c_str(), 65534, 65534), 0);
                                    ::chmod(lock.c_str(), 0600);
                                  },
                                  true}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

// A lock file of ours that others may open (only we or root could have widened it) is refused
// too: another user could hold it.
TEST_F(FolderLockTest, OurLockFileThatOthersMayOpenIsRefusedAndSaid) {
  std::ofstream(lock_file()) << "";
  ::chmod(lock_file().c_str(), 0644);
  const Taken taken = take();
  EXPECT_FALSE(taken.held);
  EXPECT_LT(taken.seconds, 1.0);
  EXPECT_NE(taken.said.find("cannot lock " + folder_.string() + ": " + lock_file().string() +
                            " can be opened by other users"),
            std::string::npos)
      << taken.said;
  EXPECT_TRUE(fs::exists(lock_file()));
}

// Holders of ours exclude one another, also while each removes the file as it lets go.
TEST_F(FolderLockTest, HoldersTakeTurnsAndLeaveNothing) {
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  std::atomic<int> not_held{0};
  std::vector<std::thread> holders;
  for (int t = 0; t < 6; ++t) {
    holders.emplace_back([&] {
      for (int round = 0; round < 100; ++round) {
        const FolderLock lock(folder_);
        if (!lock.held()) {
          ++not_held;
          continue;
        }
        if (++inside != 1) ++overlaps;
        std::this_thread::yield();
        --inside;
      }
    });
  }
  for (std::thread& holder : holders) holder.join();
  EXPECT_EQ(overlaps.load(), 0) << "two held the lock at once";
  EXPECT_EQ(not_held.load(), 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(lock_file()))) << "the lock file was left";
}

// One that never lets go is waited for 5 s, then the writer goes on and says so.
TEST_F(FolderLockTest, AHolderThatNeverLetsGoIsWaitedForAndSaid) {
  std::atomic<bool> holding{false};
  std::atomic<bool> done{false};
  std::thread holder([&] {
    const FolderLock lock(folder_);
    holding = lock.held();
    while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  });
  while (!holding) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const Taken taken = take();
  done = true;
  holder.join();
  EXPECT_FALSE(taken.held);
  EXPECT_GE(taken.seconds, 4.9);
  EXPECT_LT(taken.seconds, 6.0);
  EXPECT_NE(taken.said.find("cannot lock " + folder_.string() + ": another program kept " +
                            lock_file().string() + " locked for 5 s"),
            std::string::npos)
      << taken.said;
}

// A folder that takes no new file is not locked, silently: the writer's own file fails there
// in the same way and says so.
TEST_F(FolderLockTest, AFolderThatTakesNoFileIsNotLockedSilently) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to test as another user";
  ::chmod(folder_.c_str(), 0555);
  EXPECT_EQ(as_nobody([&] {
              ::testing::internal::CaptureStderr();
              const bool held = FolderLock(folder_).held();
              const bool silent = ::testing::internal::GetCapturedStderr().empty();
              return !held && silent ? 0 : 1;
            }),
            0);
}

}  // namespace
}  // namespace nagiroo::posix
