// nagiroo-render as a separate process under what a terminal and a shell do to it: writing to
// a device (as in `--gif /dev/null`: the output goes into the device, which stays what it is;
// a copy of /dev/null's node in a scratch folder stands in for the real one), signals, a kill
// that leaves no time to clean up, named pipes that nobody writes or reads, and readers that go
// away.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "reliability/child_process.h"

namespace nagiroo::reliability {
namespace {

namespace fs = std::filesystem;

struct DeviceOutput {
  const char* name;
  std::vector<std::string> arguments;  // the output name is appended
};

class RenderToDevice : public ::testing::TestWithParam<DeviceOutput> {};

TEST_P(RenderToDevice, WritesIntoItAndLeavesTheDevice) {
  Scratch scratch;
  const fs::path node = scratch.path() / "null-node";
  if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    GTEST_SKIP() << "cannot make a device node here";
  std::vector<std::string> argv{NAGIROO_RENDER_BINARY, "--size", "64x48"};
  for (const std::string& a : GetParam().arguments) argv.push_back(a);
  argv.push_back(node.string());
  const ChildResult result = run_child(argv, scratch.path());
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_TRUE(fs::is_character_file(node)) << "the device node was replaced";
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(scratch.path())) {
    const std::string name = entry.path().filename();
    if (name != "null-node" && name != "child.out" && name != "child.err") left.push_back(name);
  }
  EXPECT_EQ(left, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Outputs, RenderToDevice,
                         ::testing::Values(DeviceOutput{"gif", {"--ticks", "2", "--gif"}},
                                           DeviceOutput{"preview_png", {"--preview", "--png"}}),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

// Outputs into /dev/full, large enough that the encoder's own writes fail, not only the last
// flush: the message names the file and the system's reason, never a bare "Write Error".
class RenderToFullDisk : public ::testing::TestWithParam<DeviceOutput> {};

TEST_P(RenderToFullDisk, SaysWhichFileAndWhy) {
  Scratch scratch;
  std::vector<std::string> argv{NAGIROO_RENDER_BINARY, "--size", "2000x2000"};
  for (const std::string& a : GetParam().arguments) argv.push_back(a);
  argv.push_back("/dev/full");
  const ChildResult result = run_child(argv, scratch.path());
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, "nagiroo-render: cannot write /dev/full: No space left on device\n");
}

INSTANTIATE_TEST_SUITE_P(Outputs, RenderToFullDisk,
                         ::testing::Values(DeviceOutput{"gif", {"--ticks", "2", "--gif"}},
                                           DeviceOutput{"preview_png", {"--preview", "--png"}}),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

// What the scratch folder holds besides the child's own output files.
std::vector<std::string> left_in(const fs::path& folder) {
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().lexically_relative(folder).string();
    if (name != "child.out" && name != "child.err" && name != "pipe") left.push_back(name);
  }
  return left;
}

// Waits until `ready` holds (checked every 10 ms) or 10 s pass.
bool wait_until(const std::function<bool()>& ready) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// ---- Signals ----

struct StopCase {
  const char* name;
  int signal_number;
  std::vector<std::string> outputs;  // after the long render's options
};

class RenderStopped : public ::testing::TestWithParam<StopCase> {};

// A long render stopped by a signal once it has written frames: no output and no temporary
// file is left, and the exit status names the signal (as a shell shows it: 128 + its number).
TEST_P(RenderStopped, RemovesEverythingItStartedAndExitsWithTheSignal) {
  const StopCase& c = GetParam();
  Scratch scratch;
  std::vector<std::string> argv{NAGIROO_RENDER_BINARY, "--size", "64x48", "--ticks", "100000000"};
  for (const std::string& o : c.outputs) {
    argv.push_back(o.starts_with("--") ? o : (scratch.path() / o).string());
  }
  const pid_t pid = spawn(argv, scratch.path());
  // Under way: its temporary file or folder of frames exists.
  ASSERT_TRUE(wait_until([&] { return !left_in(scratch.path()).empty(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  kill(pid, c.signal_number);
  const ChildResult result = collect(pid, scratch.path(), std::chrono::seconds(5));
  EXPECT_EQ(result.exit_code, 128 + c.signal_number) << result.err;
  EXPECT_EQ(result.err, "nagiroo-render: interrupted; nothing written\n");
  EXPECT_EQ(left_in(scratch.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Signals, RenderStopped,
    ::testing::Values(StopCase{"hangup_gif", SIGHUP, {"--gif", "out.gif"}},
                      StopCase{"hangup_frames", SIGHUP, {"--png-dir", "st"}},
                      StopCase{"hangup_both", SIGHUP, {"--gif", "out.gif", "--png-dir", "st"}},
                      StopCase{"interrupt_gif", SIGINT, {"--gif", "out.gif"}},
                      StopCase{"interrupt_frames", SIGINT, {"--png-dir", "st"}},
                      StopCase{"terminate_gif", SIGTERM, {"--gif", "out.gif"}},
                      StopCase{"terminate_frames", SIGTERM, {"--png-dir", "st"}}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

// ---- Killed outright ----

// The hidden names in `folder`: what runs have under way or left there (not its lock).
std::set<std::string> hidden_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename();
    // The folder's lock is there only while a render tidies up or names its files.
    if (name.starts_with(".") && name != ".nagiroo-lock") names.insert(name);
  }
  return names;
}

// SIGKILL (as the out-of-memory killer sends it) mid-write leaves the temporary GIF and the
// folder of frames. The next run into the same place removes them; the files of a user named
// like them and the temporaries of a render still running there stay, and that render ends as
// any other.
TEST(RenderKilled, TheNextRunRemovesWhatAKilledRunLeftAndNothingElse) {
  Scratch scratch;
  const fs::path out = scratch.path() / "out";
  fs::create_directories(out);
  // A failed assertion returns early: the renders still running then end with the test.
  struct EndedWithTheTest {
    std::vector<pid_t> pids;
    ~EndedWithTheTest() {
      for (const pid_t pid : pids) {
        if (waitpid(pid, nullptr, WNOHANG) != 0) continue;  // reaped already, or not ours
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    }
  } renders;
  const auto long_render = [&](const std::string& gif, const fs::path& logs) {
    fs::create_directories(logs);
    const pid_t pid = spawn({NAGIROO_RENDER_BINARY, "--size", "64x48", "--ticks", "100000000",
                             "--gif", (out / gif).string(), "--png-dir", out.string()},
                            logs);
    renders.pids.push_back(pid);
    return pid;
  };
  // A user's own files, named as the temporaries were named before.
  const std::set<std::string> users{".k.gif.a1B2c3", ".k.gif.backup", ".frames.a1B2c3"};
  std::ofstream(out / ".k.gif.a1B2c3") << "mine";
  std::ofstream(out / ".k.gif.backup") << "mine";
  fs::create_directory(out / ".frames.a1B2c3");
  std::ofstream(out / ".frames.a1B2c3" / "frame_000000.png") << "mine";

  // Two renders under way: each has its temporary GIF and its folder of frames, written into.
  const pid_t killed = long_render("k.gif", scratch.path() / "killed");
  ASSERT_TRUE(wait_until([&] { return hidden_in(out).size() == users.size() + 2; }));
  std::set<std::string> of_the_killed = hidden_in(out);
  for (const std::string& name : users) of_the_killed.erase(name);
  const pid_t running = long_render("running.gif", scratch.path() / "running");
  ASSERT_TRUE(wait_until([&] { return hidden_in(out).size() == users.size() + 4; }));
  std::set<std::string> of_the_running = hidden_in(out);
  for (const std::string& name : users) of_the_running.erase(name);
  for (const std::string& name : of_the_killed) of_the_running.erase(name);
  ASSERT_EQ(of_the_running.size(), 2u);
  ASSERT_EQ(of_the_killed.size(), 2u);
  // Killed once both of its temporaries hold data.
  const auto written_into = [&](const std::string& name) {
    std::error_code error;
    return fs::is_regular_file(out / name, error) ? fs::file_size(out / name, error) > 0
                                                  : !fs::is_empty(out / name, error);
  };
  ASSERT_TRUE(wait_until(
      [&] { return std::all_of(of_the_killed.begin(), of_the_killed.end(), written_into); }));
  kill(killed, SIGKILL);
  EXPECT_EQ(collect(killed, scratch.path() / "killed").exit_code, 128 + SIGKILL);
  for (const std::string& name : of_the_killed) {
    EXPECT_TRUE(written_into(name)) << name;
    EXPECT_EQ(fs::is_regular_file(out / name), name.starts_with(".k.gif.")) << name;
  }

  const fs::path next_logs = scratch.path() / "next";
  fs::create_directories(next_logs);
  const ChildResult next = run_child({NAGIROO_RENDER_BINARY, "--size", "64x48", "--ticks", "2",
                                      "--gif", (out / "k.gif").string(), "--png-dir", out.string()},
                                     next_logs);
  EXPECT_EQ(next.exit_code, 0) << next.err;
  std::set<std::string> expected = users;
  expected.insert(of_the_running.begin(), of_the_running.end());
  EXPECT_EQ(hidden_in(out), expected);
  EXPECT_EQ(slurp(out / ".k.gif.a1B2c3"), "mine");
  EXPECT_EQ(slurp(out / ".frames.a1B2c3" / "frame_000000.png"), "mine");
  EXPECT_EQ(slurp(out / "k.gif").substr(0, 6), "GIF89a");

  // The running render went on undisturbed and still ends cleanly, removing its own.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  kill(running, SIGTERM);
  const ChildResult stopped = collect(running, scratch.path() / "running", std::chrono::seconds(5));
  EXPECT_EQ(stopped.exit_code, 128 + SIGTERM) << stopped.err;
  EXPECT_EQ(stopped.err, "nagiroo-render: interrupted; nothing written\n");
  EXPECT_EQ(hidden_in(out), users);
  EXPECT_FALSE(fs::exists(out / "running.gif"));
}

// Starts argv[0] with its standard output on `out_fd`, or on `out_path` opened by the child
// (a pipe's open waits there, not here), and its errors in `folder`/child.err.
pid_t spawn_onto(const std::vector<std::string>& argv, int out_fd, const fs::path& out_path,
                 const fs::path& folder) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = out_path.empty() ? out_fd : open(out_path.c_str(), O_WRONLY);
    dup2(out, 1);
    const int err = open((folder / "child.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  return pid;
}

// A reader of standard output that takes a little and closes it, as `| head -c 100` does.
ChildResult run_into_a_short_reader(const std::vector<std::string>& argv, const fs::path& folder) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return {};
  const pid_t pid = spawn_onto(argv, ends[1], {}, folder);
  close(ends[1]);
  char some[100];
  [[maybe_unused]] const ssize_t got = read(ends[0], some, sizeof some);
  close(ends[0]);
  return collect(pid, folder, std::chrono::seconds(10));
}

TEST(RenderReaderGone, ATraceOrGifReaderThatLeavesEndsTheRunAndLeavesNothing) {
  const struct {
    const char* name;
    std::vector<std::string> outputs;
    int exit_code;
  } cases[] = {
      {"trace", {"--trace", "--png-dir", "st"}, 141},  // quietly, as any filter before `head`
      {"gif_on_standard_output", {"--gif", "/dev/stdout", "--png-dir", "st"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch scratch;
    std::vector<std::string> argv{NAGIROO_RENDER_BINARY, "--size", "64x48", "--ticks", "100000"};
    for (const std::string& o : c.outputs) {
      argv.push_back(o == "st" ? (scratch.path() / o).string() : o);
    }
    const ChildResult result = run_into_a_short_reader(argv, scratch.path());
    EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
    EXPECT_EQ(left_in(scratch.path()), std::vector<std::string>{});
  }
}

// ---- Named pipes ----

// An input must be a file: a pipe with no writer, a device that never ends and a folder are
// refused at once.
TEST(RenderPipes, ADesktopThatIsNotAFileIsRefusedAtOnce) {
  Scratch scratch;
  const fs::path fifo = scratch.path() / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  for (const std::string& desktop :
       {fifo.string(), std::string("/dev/zero"), std::string("/tmp")}) {
    SCOPED_TRACE(desktop);
    const auto start = std::chrono::steady_clock::now();
    const ChildResult result =
        collect(spawn({NAGIROO_RENDER_BINARY, "--mode", "1", "--desktop", desktop, "--ticks", "1",
                       "--gif", (scratch.path() / "a.gif").string()},
                      scratch.path()),
                scratch.path(), std::chrono::seconds(5));
    EXPECT_EQ(result.exit_code, 2) << result.err;
    EXPECT_NE(result.err.find("not a regular file"), std::string::npos) << result.err;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(left_in(scratch.path()), std::vector<std::string>{});
  }
}

// An output pipe: one signal ends every wait on it, whether nobody opened it for reading yet
// or the reader opened it and reads nothing.
TEST(RenderPipes, OneSignalEndsAWaitForAReader) {
  const struct {
    const char* name;
    bool reader_opens;
    bool to_standard_output;
    int signal_number;
  } cases[] = {
      {"gif_no_reader_sigterm", false, false, SIGTERM},
      {"gif_no_reader_sigint", false, false, SIGINT},
      {"gif_reader_reads_nothing", true, false, SIGTERM},
      {"trace_reader_reads_nothing", true, true, SIGINT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch scratch;
    const fs::path fifo = scratch.path() / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    int reader = -1;
    if (c.reader_opens) reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    pid_t pid = -1;
    std::vector<std::string> argv{
        NAGIROO_RENDER_BINARY,           "--size", "320x240", "--ticks", "100000000", "--png-dir",
        (scratch.path() / "st").string()};
    if (c.to_standard_output) {
      argv.push_back("--trace");
      pid = spawn_onto(argv, -1, fifo, scratch.path());
    } else {
      argv.insert(argv.end(), {"--gif", fifo.string()});
      pid = spawn(argv, scratch.path());
    }
    // Long enough to be stuck: the pipe is full, or it waits for a reader.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    kill(pid, c.signal_number);
    const ChildResult result = collect(pid, scratch.path(), std::chrono::seconds(3));
    if (reader >= 0) close(reader);
    EXPECT_EQ(result.exit_code, 128 + c.signal_number) << result.err;
    EXPECT_EQ(left_in(scratch.path()), std::vector<std::string>{});
  }
}

TEST(RenderPipes, AReaderThatComesLateGetsTheWholeGif) {
  Scratch scratch;
  const fs::path fifo = scratch.path() / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const pid_t pid =
      spawn({NAGIROO_RENDER_BINARY, "--size", "64x48", "--ticks", "30", "--gif", fifo.string()},
            scratch.path());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  std::string gif;
  {
    const int reader = open(fifo.c_str(), O_RDONLY);
    char buffer[4096];
    for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;)
      gif.append(buffer, static_cast<std::size_t>(n));
    close(reader);
  }
  const ChildResult result = collect(pid, scratch.path());
  EXPECT_EQ(result.exit_code, 0) << result.err;
  ASSERT_GT(gif.size(), 7u);
  EXPECT_EQ(gif.substr(0, 6), "GIF89a");
  EXPECT_EQ(gif.back(), ';');  // the trailer: the whole file came through
}

// Nobody ever reads it: the render gives up with a message instead of waiting for ever.
TEST(RenderPipes, AnOutputPipeNobodyReadsIsGivenUpWithAMessage) {
  Scratch scratch;
  const fs::path fifo = scratch.path() / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const ChildResult result = collect(
      spawn({NAGIROO_RENDER_BINARY, "--ticks", "1", "--gif", fifo.string()}, scratch.path()),
      scratch.path(), std::chrono::seconds(30));
  EXPECT_EQ(result.exit_code, 2) << result.err;
  EXPECT_NE(result.err.find("no program opened the pipe"), std::string::npos) << result.err;
  EXPECT_TRUE(fs::is_fifo(fifo));
}

}  // namespace
}  // namespace nagiroo::reliability
