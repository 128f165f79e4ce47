// The nagiroo-render program itself, run as a separate process with its built-in sheets.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "headless/render_test_support.h"

namespace nagiroo::test {
namespace {

struct ProcessRun {
  int status;
  std::string out;
  std::string err;
};

// Runs the program through the shell and gathers its exit status and both output streams. The args
// go in unquoted so that the shell splits them, which means a caller must quote any path it
// passes.
ProcessRun run_binary(const ScratchFolder& scratch, const std::string& args) {
  const std::string command = std::string("'") + NAGIROO_RENDER_BINARY + "' " + args + " >'" +
                              scratch.file(".out") + "' 2>'" + scratch.file(".err") + "'";
  const int raw = std::system(command.c_str());
  const auto text = [](const std::vector<std::uint8_t>& b) {
    return std::string(b.begin(), b.end());
  };
  // system() returns a wait status, which has to be decoded. A shell that did not exit normally
  // gives -1, which matches none of the statuses expected here.
  ProcessRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text(file_bytes(scratch.file(".out"))),
                 text(file_bytes(scratch.file(".err")))};
  // Removed once read, so that scratch.contents() shows only what the program itself wrote.
  std::filesystem::remove(scratch.file(".out"));
  std::filesystem::remove(scratch.file(".err"));
  return run;
}

TEST(RenderBinary, TraceStartsWithTheWalker) {
  ScratchFolder scratch;
  const ProcessRun run = run_binary(scratch, "--size 640x480 --seed 42 --ticks 3 --trace");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto lines = lines_of(run.out);
  // Three ticks give four lines, because the state at tick 0 is traced as well.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0],
            "tick=0 sheet=walker frame=4 x=635 y=395 scene=6 phase=2 step=5 drift=0 drift_tick=0 "
            "seq_tick=0 pos_x=635 pos_y=395 draws=0");
  EXPECT_EQ(run.err, "");  // no progress line when stderr is not a terminal
}

TEST(RenderBinary, BadInputExitsTwoWithOneLine) {
  ScratchFolder scratch;
  for (const std::string args : {"--size 0x0 --gif a.gif", "--mode 7 --trace", "--bogus",
                                 "--desktop /nonexistent/d.png --trace"}) {
    SCOPED_TRACE(args);
    const ProcessRun run = run_binary(scratch, args);
    // An exact 2 also tells a refusal from a program the shell could not start, which gives 127.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(lines_of(run.err).size(), 1u) << run.err;
    EXPECT_TRUE(scratch.contents().empty());
  }
}

TEST(RenderBinary, WritesADecodableGif) {
  ScratchFolder scratch;
  const ProcessRun run =
      run_binary(scratch, "--mode 1 --ticks 10 --gif '" + scratch.file("a.gif") + "'");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(scratch.contents(), std::set<std::string>{"a.gif"});
  const auto bytes = file_bytes(scratch.file("a.gif"));
  // Must stop the test here: the next lines read six bytes and the last one without checking
  // again.
  ASSERT_GT(bytes.size(), 6u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
  EXPECT_EQ(bytes.back(), 0x3B);  // the trailer: the file is complete
}

}  // namespace
}  // namespace nagiroo::test
