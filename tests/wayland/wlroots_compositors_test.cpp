// The full-screen saver on the other wlroots compositors Debian packages, each headless with
// two outputs, seen through grim: phoc (layer shell, a virtual keyboard).
#include <gtest/gtest.h>
// gtest first: Xlib defines None and Bool as macros.
#include <signal.h>

#include <fstream>
#include <map>

#include "picture_files/picture_decoder.h"
#include "wayland/compositor_session.h"

namespace nagiroo::waylandtest {
namespace {

constexpr int kSeed = 7;

bool on_path(const std::string& program) {
  Process which({"sh", "-c", "command -v \"$0\" >/dev/null", program}, {});
  return which.wait_for_exit(10s) == 0;
}

// Frame 0 as nagiroo-render draws it, the bear frozen (mode 0).
Surface rendered_frame(const std::filesystem::path& folder, int width, int height, int seed) {
  const auto frames = folder / ("frames-" + std::to_string(width) + "x" + std::to_string(height) +
                                "-" + std::to_string(seed));
  Process renderer(
      {NAGIROO_RENDER_BINARY, "--size", std::to_string(width) + "x" + std::to_string(height),
       "--seed", std::to_string(seed), "--ticks", "0", "--png-dir", frames.string()},
      {});
  EXPECT_EQ(renderer.wait_for_exit(60s), 0) << "nagiroo-render failed";
  return read_picture_file((frames / "frame_000000.png").string());
}

struct CoveredOutput {
  const char* name;
  int width;
  int height;
};

// The saver as the test user: a copy of the binary (the build folder need not be open to
// them), settings that freeze the bear on its first frame, a fixed seed.
std::unique_ptr<Process> start_saver(const WlrootsSession& session) {
  const auto binary = session.scratch() / "nagiroo";
  std::filesystem::copy_file(NAGIROO_BINARY, binary);
  const auto config = session.scratch() / "config";
  std::filesystem::create_directories(config / "Mopeton");
  std::ofstream(config / "Mopeton" / "settings.ini")
      << "[Option]\nmouse mode=1\ntiko speed=30000\nkage mode=0\n";
  session.hand_over(binary);
  session.hand_over(config);
  return session.start({binary.string(), "/s"}, {{"XDG_CONFIG_HOME", config.string()},
                                                 {"NAGIROO_SEED", std::to_string(kSeed)}});
}

// Each covered output shows the renderer's frame for its size and one of the seeds N, N + 1,
// ..., the one the order the compositor announces its outputs in gives it.
void expect_covered(const WlrootsSession& session, const std::vector<CoveredOutput>& outputs,
                    int seeds) {
  x11test::ScratchFolder renders;
  for (const CoveredOutput& output : outputs) {
    std::map<int, Surface> frame_of_seed;
    for (int seed = kSeed; seed < kSeed + seeds; ++seed) {
      frame_of_seed[seed] = rendered_frame(renders.path(), output.width, output.height, seed);
      // An output with nothing on it is black: the frame must be told apart from it.
      ASSERT_FALSE(frame_of_seed[seed] == Surface(output.width, output.height));
    }
    Surface shot;
    std::optional<int> matched;
    const bool covered = wait_until(
        [&] {
          shot = session.capture(output.name);
          for (const auto& [seed, frame] : frame_of_seed) {
            if (!shot.empty() && x11test::count_differences(shot, frame) == 0) matched = seed;
          }
          return matched.has_value();
        },
        20s);
    if (!covered) {
      if (!shot.empty()) keep_picture(shot, std::string(output.name) + "-screen");
      keep_picture(frame_of_seed[kSeed], std::string(output.name) + "-expected");
      ADD_FAILURE() << output.name << " (" << shot.width() << "x" << shot.height()
                    << ") never shows the renderer's frame for " << output.width << "x"
                    << output.height << " and a seed of " << kSeed << ".." << kSeed + seeds - 1
                    << "; pictures kept";
      continue;
    }
  }
}

// phoc 0.24 writes its outputs' modes into its configuration file.
std::vector<std::string> phoc_command(const std::filesystem::path& scratch) {
  std::ofstream(scratch / "phoc.ini") << "[core]\nxwayland = false\n"
                                         "[output:HEADLESS-1]\nmode = 1280x720\nx = 0\ny = 0\n"
                                         "[output:HEADLESS-2]\nmode = 800x600\nx = 1280\ny = 0\n"
                                         "[output:X11-1]\nmode = 640x480\nx = 2080\ny = 0\n";
  return {"phoc", "-C", (scratch / "phoc.ini").string()};
}

// phoc offers the layer shell: an overlay surface on each output, at the size phoc gives it.
TEST(Phoc, CoversBothOutputsWithTheRenderersFrames) {
  if (!on_path("phoc")) GTEST_SKIP() << "phoc is not installed (Debian's phoc package)";
  WlrootsSession phoc(WlrootsCompositor{"phoc", 2, false, phoc_command});
  EXPECT_TRUE(phoc.announced().offers("zwlr_layer_shell_v1"));
  auto saver = start_saver(phoc);
  expect_covered(phoc, {{"HEADLESS-1", 1280, 720}, {"HEADLESS-2", 800, 600}}, 2);
  EXPECT_TRUE(saver->running());
  saver->send_signal(SIGTERM);
  EXPECT_EQ(saver->wait_for_exit(), 128 + SIGTERM);
}

// phoc has a seat only with input devices: the X11 backend's, whose window is a third output.
// wtype's virtual keyboard then reaches the saver.
TEST(Phoc, AKeyEndsIt) {
  if (!on_path("phoc")) GTEST_SKIP() << "phoc is not installed (Debian's phoc package)";
  WlrootsSession phoc(WlrootsCompositor{"phoc", 2, true, phoc_command});
  auto saver = start_saver(phoc);
  const bool covered = wait_until([&] {
    const Surface shot = phoc.capture("X11-1");
    return !phoc.compositor_running() || (!shot.empty() && !(shot == Surface(640, 480)));
  });
  // phoc 0.24 and 0.46 crash when a client locks the pointer on a layer surface: the saver
  // leaves the pointer free there, and phoc stays up.
  ASSERT_TRUE(phoc.compositor_running()) << "phoc ended once the saver's surfaces were up";
  ASSERT_TRUE(covered) << "nothing of the saver on X11-1";
  EXPECT_EQ(phoc.type_key("a"), 0) << "wtype failed";
  EXPECT_EQ(saver->wait_for_exit(), 0);
}

}  // namespace
}  // namespace nagiroo::waylandtest
