// The full-screen saver over several monitors and at a scale: two Xinerama heads, RandR
// monitors that come and go, and the Xft.dpi density.
// gtest first: Xlib defines None and Bool as macros.
#include "x11_fixture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <unordered_map>

#include "assets/embedded_assets.h"
#include "engine/frame_pipeline.h"
#include "engine/random_source.h"
#include "platform/headless/headless_host.h"
#include "platform/x11/input_grab.h"

namespace nagiroo::x11test {
namespace {

constexpr const char* kFrozen = "30000";  // no tick comes during a test

// `more` is appended after the last key and so lands in the same [Option] section. It must bring
// its own line break, as in "bear scale=3\n".
std::string options(int mouse_mode, const char* speed, int mode, const std::string& more = "") {
  return "[Option]\nmouse mode=" + std::to_string(mouse_mode) + "\ntiko speed=" + speed +
         "\nkage mode=" + std::to_string(mode) + "\n" + more;
}

std::string size_text(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

// The result has its own origin: pixel (x, y) of `picture` becomes (0, 0) of the part. A monitor's
// piece of the desktop or of a screenshot can therefore be compared with a picture rendered for
// that monitor alone.
Surface crop(const Surface& picture, int x, int y, int width, int height) {
  Surface part(width, height);
  blit(part, {0, 0, width, height}, picture, {x, y}, Rop::SRCCOPY);
  return part;
}

struct SaverWindow {
  Window id = None;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  std::string title;
};

// nagiroo's mapped windows on the root, by their class.
std::vector<SaverWindow> saver_windows(Display* display) {
  // The list keeps the order of XQueryTree, which is the stacking order from bottom to top, not
  // the order of the monitors. Tests that need a certain window look it up by its place with
  // saver_window_at.
  std::vector<SaverWindow> found;
  Window root = None;
  Window parent = None;
  Window* children = nullptr;
  unsigned count = 0;
  // A failed query gives an empty list, the same answer as a screen without saver windows.
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
    return found;
  for (unsigned i = 0; i < count; ++i) {
    XClassHint hint{};
    // Windows without a class are passed over here, before anything was allocated for them.
    if (XGetClassHint(display, children[i], &hint) == 0) continue;
    // The comparison is finished before the two strings, which Xlib allocated for the caller, are
    // freed below.
    const bool ours = hint.res_class != nullptr && std::string(hint.res_class) == "Nagiroo";
    XFree(hint.res_name);
    XFree(hint.res_class);
    XWindowAttributes attributes{};
    // A window that exists but is not yet mapped does not count, so waiting for a number of
    // windows also waits until they are viewable. Since the windows are children of the root,
    // their x and y are screen coordinates.
    if (!ours || XGetWindowAttributes(display, children[i], &attributes) == 0 ||
        attributes.map_state != IsViewable) {
      continue;
    }
    SaverWindow window{children[i],      attributes.x,      attributes.y,
                       attributes.width, attributes.height, ""};
    char* name = nullptr;
    // A window without a name keeps the empty title, so a test for "" accepts both a missing and
    // an empty name.
    if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
      window.title = name;
      XFree(name);
    }
    found.push_back(window);
  }
  if (children != nullptr) XFree(children);
  return found;
}

// Position and size must match exactly. A window that only overlaps the monitor, or still has the
// monitor's former size, gives nullopt, which lets callers poll until a window has followed its
// monitor.
std::optional<SaverWindow> saver_window_at(Display* display, int x, int y, int width, int height) {
  for (const SaverWindow& window : saver_windows(display)) {
    if (window.x == x && window.y == y && window.width == width && window.height == height)
      return window;
  }
  return std::nullopt;
}

// Each pixel is mixed in by an xor and a multiplication that wraps at 64 bits, so the order of the
// pixels counts. The width and height are not mixed in: only pictures of one size should be
// compared. All 32 bits of a pixel take part, the top byte included.
std::uint64_t fingerprint(const Surface& picture) {
  std::uint64_t hash = 1469598103934665603ULL;
  for (const std::uint32_t pixel : picture.pixels()) hash = (hash ^ pixel) * 1099511628211ULL;
  return hash;
}

// The fingerprints of frames `from` to `to` of a black-background show, as nagiroo-render
// draws them: tick by fingerprint.
std::unordered_map<std::uint64_t, int> frame_fingerprints(int width, int height, std::uint64_t seed,
                                                          int from, int to) {
  // Loaded on the first call and shared by later ones; the test below calls this once for each
  // monitor.
  static const SpriteSheets sheets = load_embedded_sprite_sheets();
  // The objects handed to the show are declared before it and so are destroyed after it.
  SceneRecord m;
  SeededRandom random(seed);
  const Surface no_desktop;
  PictureScreen screen(no_desktop);
  FrameKeeper window;
  Show show(m, sheets, random, screen, window);
  show.size_screen(width, height, 1);
  std::unordered_map<std::uint64_t, int> ticks;
  start_show(show);
  // The show has to run from tick 1 even if `from` is much later, because each frame builds on the
  // state the earlier ones left. Ticks before `from` are drawn but not recorded.
  for (int tick = 1; tick <= to; ++tick) {
    next_frame(show);
    // A frame shown on several ticks (the bear out of sight) tells no tick: marked -1.
    if (tick >= from) {
      // try_emplace leaves an existing entry alone and reports it. A picture seen at ticks 500 and
      // 501 is first stored as 500 and then set to -1, where it stays on further repeats. A repeat
      // of a picture from before `from` goes unnoticed.
      const auto [at, fresh] = ticks.try_emplace(fingerprint(show.work), tick);
      if (!fresh) at->second = -1;
    }
  }
  return ticks;
}

class TwoMonitors : public X11Test {
 protected:
  TwoMonitors() : X11Test(OnTwoMonitors{}) {}
};

// The expected pictures are rendered one by one, each from the monitor's own crop of the desktop
// and with seed 7 or 8, and then looked for at the monitor's place on the shared screen.
TEST_F(TwoMonitors, EachMonitorShowsTheFirstFrameOfItsOwnSizeSeedAndDesktop) {
  write_settings(config_home(), options(1, kFrozen, 1));
  const auto& [primary, second] = kTwoMonitors;
  // The picture reaches to the second monitor's right edge and is as high as the primary. This
  // relies on the second monitor lying to the right and ending no lower than the primary.
  const Surface desktop = test_desktop(second.x + second.w, primary.h);
  show_on_root(display(), desktop);
  std::vector<Surface> expected;
  for (int i = 0; i < 2; ++i) {
    const Rect& monitor = kTwoMonitors[i];
    const auto own_desktop = save_png(crop(desktop, monitor.x, monitor.y, monitor.w, monitor.h),
                                      "desktop-" + std::to_string(i) + ".png");
    expected.push_back(
        first_rendered_frame({"--size", size_text(monitor.w, monitor.h), "--mode", "1", "--seed",
                              std::to_string(7 + i), "--desktop", own_desktop.string()}));
  }

  auto saver = start_nagiroo({"/s"});
  ASSERT_TRUE(wait_for_saver_window());
  // The windows need not appear together, so the second one is waited for before either is looked
  // up.
  ASSERT_TRUE(wait_until([&] { return saver_windows(display()).size() == 2; }));
  for (int i = 0; i < 2; ++i) {
    const Rect& monitor = kTwoMonitors[i];
    const auto window = saver_window_at(display(), monitor.x, monitor.y, monitor.w, monitor.h);
    // This must stop the test, since the lines below dereference the window.
    ASSERT_TRUE(window) << "no window covers monitor " << i;
    // Only the primary's window carries the title a second start looks for.
    EXPECT_EQ(window->title, i == 0 ? "SAVER Screen" : "") << "monitor " << i;
    EXPECT_TRUE(screen_shows(expected[static_cast<std::size_t>(i)], monitor.x, monitor.y))
        << "monitor " << i;
  }
  // The pointer's square is on the primary.
  const x11::RootPointerPosition at = x11::pointer_position(display());
  // The square is 50 pixels wide and starts at 250, so its middle is 250 + 25 = 275.
  EXPECT_EQ(at.x, 275);
  EXPECT_EQ(at.y, 275);
  auto second_start = start_nagiroo({"/s"});
  EXPECT_EQ(second_start->wait_for_exit(5000ms), 0);
  EXPECT_TRUE(saver->running());

  // A key on the second monitor's window ends both.
  const auto second_window = saver_window_at(display(), second.x, second.y, second.w, second.h);
  ASSERT_TRUE(second_window);
  // Only the press: the window is gone before a release could reach it.
  xdotool(display_name(), {"keydown", "--window", std::to_string(second_window->id), "a"});
  EXPECT_EQ(saver->wait_for_exit(), 0);
  EXPECT_TRUE(saver_windows(display()).empty());
  EXPECT_TRUE(input_is_free());
}

// Both shows are computed beforehand as tables from fingerprint to tick. Screenshots of the
// running saver are then looked up in them until one shows a known tick on both monitors, at most
// one apart.
TEST_F(TwoMonitors, EachMonitorRunsTheFramesOfSeedNPlusItsIndexAndBothTickTogether) {
  write_settings(config_home(), options(1, "10", 0));
  // Past the walk-ins, whose frames no seed changes.
  std::vector<std::unordered_map<std::uint64_t, int>> ticks_of;
  for (int i = 0; i < 2; ++i) {
    const Rect& monitor = kTwoMonitors[i];
    // The first tick recorded grows with the width: a monitor 640 pixels wide gives 840 / 5 + 2 =
    // 170.
    const int walk_in = (monitor.w + 200) / 5 + 2;
    // At 10 ms a tick, 2400 ticks last 24 seconds, which fits into the 40 seconds allowed below.
    // Later frames are not in the table and could not be recognised.
    ticks_of.push_back(
        frame_fingerprints(monitor.w, monitor.h, static_cast<std::uint64_t>(7 + i), walk_in, 2400));
  }
  auto saver = start_nagiroo({"/s"});
  ASSERT_TRUE(wait_for_saver_window());
  std::string seen;
  const bool together = wait_until(
      [&] {
        // One picture of both monitors, so both are seen at the same moment; the server may
        // take it between the two monitors' frames of one tick.
        const Surface both =
            screenshot(display(), 0, 0, kTwoMonitors[1].x + kTwoMonitors[1].w, kTwoMonitors[0].h);
        // -1 stands both for a picture not in the table and for one that recurs. Either way this
        // screenshot proves nothing and the next one is tried.
        int ticks[2] = {-1, -1};
        for (int i = 0; i < 2; ++i) {
          const Rect& monitor = kTwoMonitors[i];
          const auto& known = ticks_of[static_cast<std::size_t>(i)];
          const auto found =
              known.find(fingerprint(crop(both, monitor.x, monitor.y, monitor.w, monitor.h)));
          if (found != known.end()) ticks[i] = found->second;
        }
        // Kept only for the failure message; screenshots in which neither monitor was recognised
        // would merely fill it.
        if (ticks[0] >= 0 || ticks[1] >= 0) {
          seen += " " + std::to_string(ticks[0]) + "/" + std::to_string(ticks[1]);
        }
        // 812/813 is accepted, as the screenshot may fall between the two drawings of one tick.
        // 812/815 is not, and the polling goes on.
        return ticks[0] >= 0 && ticks[1] >= 0 && std::abs(ticks[1] - ticks[0]) <= 1;
      },
      40s);
  EXPECT_TRUE(together) << "ticks seen on the two monitors:" << seen;
  xdotool(display_name(), {"key", "Escape"});
  EXPECT_EQ(saver->wait_for_exit(), 0);
}

// At 192 dpi each pixel of the bear is a 2 x 2 block on the full-resolution desktop.
TEST_F(X11Test, AtXftDpi192TheScreenIsTheEnlargedFrameOfHalfTheSize) {
  // The macro is needed because a fatal failure inside a helper only leaves the helper, and the
  // test would run on at the wrong density.
  ASSERT_NO_FATAL_FAILURE(merge_resources("Xft.dpi: 192\n"));
  write_settings(config_home(), options(1, kFrozen, 1));
  const Surface small_desktop = test_desktop(320, 240);
  const auto small_file = save_png(small_desktop, "small.png");
  // The desktop itself consists of 2 x 2 blocks, so the whole screen can equal the enlarged frame.
  // A finer desktop would show details between the bear's pixels that a 320 x 240 frame cannot
  // hold.
  show_on_root(display(), enlarged(small_desktop, 2));
  const Surface frame = first_rendered_frame(
      {"--size", "320x240", "--mode", "1", "--seed", kSeed, "--desktop", small_file.string()});

  auto saver = start_nagiroo({"/s"});
  ASSERT_TRUE(wait_for_saver_window());
  EXPECT_TRUE(screen_shows(enlarged(frame, 2), 0, 0));
  xdotool(display_name(), {"key", "a"});
  EXPECT_EQ(saver->wait_for_exit(), 0);
}

// The density alone would give a scale of 2, as in the test above; the stored 3 leads to a
// different picture, so the comparison tells which of them was used.
TEST_F(X11Test, TheStoredBearScaleWinsOverTheDensity) {
  ASSERT_NO_FATAL_FAILURE(merge_resources("Xft.dpi: 192\n"));
  write_settings(config_home(), options(1, kFrozen, 1, "bear scale=3\n"));
  // 640 = 213 * 3 + 1 leaves one column over, while 480 = 160 * 3 leaves no row.
  const auto desktop = show_desktop(640, 480);
  // 640 x 480 is no multiple of 3: a column of desktop stays at the right edge.
  const Surface expected = first_rendered_frame({"--size", "640x480", "--scale", "3", "--mode", "1",
                                                 "--seed", kSeed, "--desktop", desktop.string()});
  auto saver = start_nagiroo({"/s"});
  ASSERT_TRUE(wait_for_saver_window());
  EXPECT_TRUE(screen_shows(expected, 0, 0));
  xdotool(display_name(), {"key", "a"});
  EXPECT_EQ(saver->wait_for_exit(), 0);
}

// RandR 1.5 monitors, made by the test's own connection (they go when it closes).
class RandrMonitors : public X11Test {
 protected:
  // Wide enough for a 640 and an 800 pixel monitor side by side, and as high as the taller one,
  // 600.
  RandrMonitors() : X11Test(1440, 600) {}

  // `output`: the screen's one output is part of it, which replaces the server's own monitor.
  void set_monitor(const char* name, int x, int y, int width, int height, bool primary,
                   bool output) {
    XRRScreenResources* resources = XRRGetScreenResources(display(), root());
    XRRMonitorInfo* monitor = XRRAllocateMonitor(display(), output ? 1 : 0);
    // The atom is the monitor's identity on the server: delete_monitor finds it again by interning
    // the same name.
    monitor->name = XInternAtom(display(), name, False);
    monitor->x = x;
    monitor->y = y;
    monitor->width = width;
    monitor->height = height;
    // The physical size is in millimetres. Four pixels to the millimetre, 640 to 160, is about 102
    // dpi.
    monitor->mwidth = width / 4;
    monitor->mheight = height / 4;
    monitor->primary = primary ? True : False;
    if (output) monitor->outputs[0] = resources->outputs[0];
    XRRSetMonitor(display(), root(), monitor);
    XFree(monitor);
    XRRFreeScreenResources(resources);
    // Waits until the server has handled the request. The saver has a connection of its own, and
    // without this it could start before the monitor exists.
    XSync(display(), False);
  }
  void delete_monitor(const char* name) {
    XRRDeleteMonitor(display(), root(), XInternAtom(display(), name, False));
    XSync(display(), False);
  }
  Window root() const { return DefaultRootWindow(display()); }
};

TEST_F(RandrMonitors, ThePrimaryComesFirstWhereverItLies) {
  // The left monitor is set first, lies at the origin and owns the output, yet is not primary.
  // Only the primary flag can therefore put the right one first.
  set_monitor("LEFT", 0, 0, 640, 480, false, true);
  set_monitor("RIGHT", 640, 0, 800, 600, true, false);
  write_settings(config_home(), options(1, kFrozen, 1));
  const Surface desktop = test_desktop(1440, 600);
  show_on_root(display(), desktop);
  // The primary is monitor 0 (seed 7), the other monitor 1 (seed 8).
  const Rect right{640, 0, 800, 600};
  const Rect left{0, 0, 640, 480};
  std::vector<Surface> expected;
  for (const auto& [monitor, seed] : {std::pair{right, 7}, std::pair{left, 8}}) {
    const auto file = save_png(crop(desktop, monitor.x, monitor.y, monitor.w, monitor.h),
                               "desktop-" + std::to_string(seed) + ".png");
    expected.push_back(
        first_rendered_frame({"--size", size_text(monitor.w, monitor.h), "--mode", "1", "--seed",
                              std::to_string(seed), "--desktop", file.string()}));
  }
  auto saver = start_nagiroo({"/s"});
  // Two windows are needed before the lookups, which do not wait themselves.
  ASSERT_TRUE(wait_until([&] { return saver_windows(display()).size() == 2; }));
  const auto primary_window = saver_window_at(display(), 640, 0, 800, 600);
  ASSERT_TRUE(primary_window);
  EXPECT_EQ(primary_window->title, "SAVER Screen");
  EXPECT_TRUE(saver_window_at(display(), 0, 0, 640, 480));
  EXPECT_TRUE(screen_shows(expected[0], 640, 0));
  EXPECT_TRUE(screen_shows(expected[1], 0, 0));
  // The pointer's square is 250 pixels into the primary.
  EXPECT_TRUE(wait_until([&] {
    const x11::RootPointerPosition at = x11::pointer_position(display());
    return at.x == 640 + 275 && at.y == 275;
  }));
  // This point is on the other monitor, up and to the left of the square, so the pointer ends at
  // the square's nearest corner, (640 + 250, 250). In mouse mode 1 the move does not end the
  // saver.
  xdotool(display_name(), {"mousemove", "10", "10"});
  EXPECT_TRUE(wait_until([&] {
    const x11::RootPointerPosition at = x11::pointer_position(display());
    return at.x == 640 + 250 && at.y == 250;
  })) << "the pointer left its square";
  xdotool(display_name(), {"key", "a"});
  EXPECT_EQ(saver->wait_for_exit(), 0);
  EXPECT_TRUE(input_is_free());
}

// One saver runs through all the changes: a monitor goes, another comes, and the primary changes
// its size. Mode 0 has a black background, so no desktop has to be prepared for the pictures.
TEST_F(RandrMonitors, MonitorsThatComeGoOrChangeAreCoveredOrDroppedWithinASecond) {
  set_monitor("A", 0, 0, 640, 480, true, true);
  set_monitor("B", 640, 0, 800, 600, false, false);
  write_settings(config_home(), options(1, kFrozen, 0));
  auto saver = start_nagiroo({"/s"});
  ASSERT_TRUE(wait_until([&] { return saver_windows(display()).size() == 2; }));
  // Its id is kept to be compared after the primary has changed its size.
  const auto primary_window = saver_window_at(display(), 0, 0, 640, 480);
  ASSERT_TRUE(primary_window);

  delete_monitor("B");
  EXPECT_TRUE(wait_until([&] { return saver_windows(display()).size() == 1; }, 1000ms))
      << "the window of a monitor that went stays";

  // With B gone the new monitor is the second again and gets index 1. It starts 100 pixels below
  // the top, so a window placed by x alone would not match.
  set_monitor("C", 640, 100, 400, 300, false, false);
  EXPECT_TRUE(wait_until([&] { return saver_window_at(display(), 640, 100, 400, 300).has_value(); },
                         1000ms))
      << "no window for the new monitor";
  // Its own bear from its own walk-in: monitor 1, seed 8.
  EXPECT_TRUE(screen_shows(
      first_rendered_frame({"--size", "400x300", "--mode", "0", "--seed", "8"}), 640, 100));

  // The server lets no two monitors share the output, not even a monitor and its successor.
  delete_monitor("A");
  set_monitor("A", 0, 0, 600, 400, true, true);
  EXPECT_TRUE(
      wait_until([&] { return saver_window_at(display(), 0, 0, 600, 400).has_value(); }, 1000ms))
      << "the primary's window did not follow its monitor";
  // The window of C must have survived the change of the primary, and no additional window may be
  // left from the old size.
  EXPECT_EQ(saver_windows(display()).size(), 2u);
  const auto resized = saver_window_at(display(), 0, 0, 600, 400);
  ASSERT_TRUE(resized);
  // A second start finds the running saver by this window's title, so the window has to be
  // resized, not replaced.
  EXPECT_EQ(resized->id, primary_window->id)
      << "the saver window stays the one window with the title";
  // At the new size the show begins again with its first frame, and the slow speed keeps that
  // frame on the screen.
  EXPECT_TRUE(screen_shows(first_rendered_frame({"--size", "600x400", "--mode", "0"}), 0, 0));
  EXPECT_TRUE(saver->running());

  xdotool(display_name(), {"key", "a"});
  EXPECT_EQ(saver->wait_for_exit(), 0);
  // One key closes the windows of all monitors, including the one that was added during the run.
  EXPECT_TRUE(saver_windows(display()).empty());
}

}  // namespace
}  // namespace nagiroo::x11test
