// nagiroo --add-to-xscreensaver and --remove-from-xscreensaver on a ~/.xscreensaver of tens of
// megabytes, in the shapes such a file can take: the program's peak memory (its maximum
// resident set, as the kernel counts it for a child) stays within four times the file's size
// and 16 MiB, and the edit is made.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "reliability/child_process.h"

namespace nagiroo::reliability {
namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kFileBytes = std::uintmax_t{24} << 20;

struct Measured {
  int exit_code = -1;
  long peak_kib = 0;  // ru_maxrss
  std::string out;
};

// Runs the program to its end with HOME set to `home` and takes its resource use as it ends.
Measured run_measured(const std::vector<std::string>& argv, const fs::path& home) {
  const pid_t pid = spawn({"env", "HOME=" + home.string(), argv[0], argv[1]}, home);
  int status = 0;
  rusage usage{};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (wait4(pid, &status, WNOHANG, &usage) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      wait4(pid, &status, 0, &usage);
      return {-2, usage.ru_maxrss, "hung, killed after the timeout"};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return {exit_code_of(status), usage.ru_maxrss, slurp(home / "child.out")};
}

// Writes `head`, then `line` until the file has about kFileBytes, then `tail`, without ever
// holding the file in this process (whose memory the child starts with).
void write_big_file(const fs::path& path, const std::string& head, const std::string& line,
                    const std::string& tail) {
  std::ofstream out(path, std::ios::binary);
  out << head;
  std::string chunk;
  while (chunk.size() < (64u << 10)) chunk += line;
  for (std::uintmax_t written = 0; written < kFileBytes; written += chunk.size()) out << chunk;
  out << tail;
}

struct BigFile {
  const char* label;
  std::string head, line, tail;
  const char* option;
  const char* message_part;
};

const std::string kListKey = "programs:\t\t\t\t\t\t\t\t      \\\n";
const std::string kAddedLine = "\t\t\t\tnagiroo --root\t\t\t\t    \\n\\\n";

class BigXScreenSaverFile : public ::testing::TestWithParam<BigFile> {};

TEST_P(BigXScreenSaverFile, TakesAtMostFourTimesItsSizeAnd16MiB) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's own memory would be counted";
#endif
  const BigFile& c = GetParam();
  Scratch home;
  const fs::path file = home.path() / ".xscreensaver";
  write_big_file(file, c.head, c.line, c.tail);
  const std::uintmax_t size = fs::file_size(file);
  const Measured run = run_measured({NAGIROO_X11_BINARY, c.option}, home.path());
  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_NE(run.out.find(c.message_part), std::string::npos) << run.out;
  EXPECT_NE(fs::file_size(file), size) << "the file was not edited";
  const long limit_kib = static_cast<long>(4 * size / 1024) + 16 * 1024;
  EXPECT_LE(run.peak_kib, limit_kib) << "for a file of " << size / 1024 << " KiB";
  RecordProperty("file_kib", static_cast<int>(size / 1024));
  RecordProperty("peak_kib", static_cast<int>(run.peak_kib));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, BigXScreenSaverFile,
    ::testing::Values(BigFile{"AListAsXScreenSaverWritesIt", "mode:\t\tone\n\n" + kListKey,
                              "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n",
                              "\n\npointerHysteresis:  10\n", "--add-to-xscreensaver",
                              "added Nagiroo"},
                      BigFile{"AListOfItsOwnEntryTakenOut", kListKey, kAddedLine, "\n",
                              "--remove-from-xscreensaver", "took Nagiroo out"},
                      BigFile{"ShortResources", "programs: maze --root\n", "a:b\n", "",
                              "--add-to-xscreensaver", "added Nagiroo"},
                      BigFile{"OneEntry", "programs: maze --root ", "x", "\n",
                              "--add-to-xscreensaver", "added Nagiroo"},
                      BigFile{"EntriesOnOneLine", "programs: ", "maze --root\\n", "\n",
                              "--add-to-xscreensaver", "added Nagiroo"}),
    [](const auto& test) { return std::string(test.param.label); });

}  // namespace
}  // namespace nagiroo::reliability
