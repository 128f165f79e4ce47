// The preview inside a host window, and the saver inside an XScreenSaver-style host window.
// gtest first: Xlib defines None and Bool as macros.
#include "x11_fixture.h"

#include <X11/Xlib.h>
#include <signal.h>

#include <cstdio>

#include "picture_files/picture_decoder.h"

namespace nagiroo::x11test {
namespace {

// The size of the preview monitor of the Windows display settings.
constexpr int kHostWidth = 152;
constexpr int kHostHeight = 112;
// Away from the screen's top-left corner, which the preview shows.
constexpr int kHostX = 300;
constexpr int kHostY = 200;

std::string id_text(Window window) {
  return std::to_string(window);
}

bool has_viewable_child(Display* display, Window window) {
  Window root = None;
  Window parent = None;
  Window* children = nullptr;
  unsigned count = 0;
  bool found = false;
  if (XQueryTree(display, window, &root, &parent, &children, &count) != 0) {
    for (unsigned i = 0; i < count; ++i) found = found || viewable(display, children[i]);
    if (children != nullptr) XFree(children);
  }
  return found;
}

class PreviewModes : public X11Test, public ::testing::WithParamInterface<int> {};

TEST_P(PreviewModes, ShowTheStillPictureUntilTheHostWindowGoes) {
  const int mode = GetParam();
  write_settings(config_home(), "[Option]\nkage mode=" + std::to_string(mode) + "\n");
  const auto desktop = show_desktop(640, 480);
  Surface expected(kHostWidth, kHostHeight, kBlack);
  if (mode <= 2) {
    const auto picture = scratch() / "preview.png";
    render({"--preview", "--size", "152x112", "--mode", std::to_string(mode), "--desktop",
            desktop.string(), "--png", picture.string()});
    expected = read_picture_file(picture.string());
  }

  const Window host = make_window(display(), kHostX, kHostY, kHostWidth, kHostHeight);
  auto preview = start_nagiroo({"/p", id_text(host)});
  EXPECT_TRUE(screen_shows(expected, kHostX, kHostY));
  // A click into the preview changes nothing and ends nothing.
  xdotool(display_name(),
          {"mousemove", std::to_string(kHostX + 50), std::to_string(kHostY + 50), "click", "1"});
  EXPECT_FALSE(preview->wait_for_exit(300ms).has_value());
  EXPECT_TRUE(screen_shows(expected, kHostX, kHostY, 1000ms));

  XDestroyWindow(display(), host);
  XSync(display(), False);
  EXPECT_EQ(preview->wait_for_exit(), 0);
}

// 3 stands for every value other than 0, 1 and 2: a black picture without the bear.
INSTANTIATE_TEST_SUITE_P(BackgroundModes, PreviewModes, ::testing::Values(0, 1, 2, 3));

TEST_F(X11Test, APreviewIdNamingNoWindowEndsAtOnce) {
  const Window gone = make_window(display(), 0, 0, 10, 10);
  XDestroyWindow(display(), gone);
  XSync(display(), False);
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"/p", id_text(gone)}, {"/p", "0"}, {"/p"}, {"/p", "-5"}}) {
    auto preview = start_nagiroo(arguments);
    const auto code = preview->wait_for_exit(5000ms);
    ASSERT_TRUE(code.has_value()) << arguments.back() << " kept running";
    EXPECT_NE(*code, 0) << arguments.back();
  }
}

TEST_F(X11Test, ThePreviewDoesNotStopTheSaverOrTheDialogFromStarting) {
  const Window host = make_window(display(), kHostX, kHostY, kHostWidth, kHostHeight);
  auto preview = start_nagiroo({"/p", id_text(host)});
  ASSERT_TRUE(wait_until([&] { return has_viewable_child(display(), host); }));
  auto saver = start_nagiroo({"/s"});
  EXPECT_TRUE(wait_for_saver_window());
  xdotool(display_name(), {"key", "a"});
  EXPECT_EQ(saver->wait_for_exit(), 0);
  auto dialog = start_nagiroo({"/c"});
  EXPECT_TRUE(wait_until([&] { return find_window(display(), "Nagiroo").has_value(); }));
  EXPECT_TRUE(dialog->running());
  EXPECT_TRUE(preview->running());
}

class HostedSaver : public X11Test {
 protected:
  static constexpr int kWidth = 200;
  static constexpr int kHeight = 150;
  static constexpr int kX = 50;
  static constexpr int kY = 60;
};

TEST_F(HostedSaver, DrawsIntoTheHostWindowTakesNoGrabsAndEndsOnSigterm) {
  write_settings(config_home(), "[Option]\ntiko speed=30000\nmouse mode=0\n");
  const Surface expected = rendered_frame(kWidth, kHeight, 0, false);
  const Window host = make_window(display(), kX, kY, kWidth, kHeight);
  char id[32];
  std::snprintf(id, sizeof id, "0x%lx", host);
  // XScreenSaver starts a hack with its window in the environment and adds --root.
  auto saver = start_nagiroo({"--root"}, {{"XSCREENSAVER_WINDOW", id}});
  EXPECT_TRUE(screen_shows(expected, kX, kY));
  EXPECT_TRUE(input_is_free());
  // Dismissal is the host's business: input does not end the hack.
  xdotool(display_name(), {"mousemove", "10", "10", "key", "a", "click", "1"});
  EXPECT_FALSE(saver->wait_for_exit(300ms).has_value());
  EXPECT_FALSE(find_window(display(), "SAVER Screen")) << "opened a window of its own";

  saver->send_signal(SIGTERM);
  EXPECT_EQ(saver->wait_for_exit(), 128 + SIGTERM);
}

TEST_F(HostedSaver, AnimatesInsideTheHostWindow) {
  write_settings(config_home(), "[Option]\ntiko speed=20\n");
  const Surface outside_before = screenshot(display(), 0, 0, kX, 480);
  const Window host = make_window(display(), kX, kY, kWidth, kHeight);
  auto saver = start_nagiroo({"/s", "--root"}, {{"XSCREENSAVER_WINDOW", std::to_string(host)}});
  // The walker enters from the right edge of the host window: something not black shows.
  const auto drawn = [&] {
    const Surface shot = screenshot(display(), kX, kY, kWidth, kHeight);
    return std::any_of(shot.pixels().begin(), shot.pixels().end(),
                       [](std::uint32_t p) { return p != 0; });
  };
  ASSERT_TRUE(wait_until(drawn));
  const Surface first = screenshot(display(), kX, kY, kWidth, kHeight);
  EXPECT_TRUE(wait_until([&] {
    return count_differences(first, screenshot(display(), kX, kY, kWidth, kHeight)) > 0;
  }));
  // Nothing drawn outside the host window.
  EXPECT_EQ(count_differences(outside_before, screenshot(display(), 0, 0, kX, 480)), 0);
  saver->send_signal(SIGTERM);
  EXPECT_EQ(saver->wait_for_exit(), 128 + SIGTERM);
}

}  // namespace
}  // namespace nagiroo::x11test
