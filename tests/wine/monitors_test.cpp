// nagiroo.scr /s under Wine on two monitors and at 192 dpi.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "expected_frames.h"
#include "test_support.h"

namespace nagiroo::wine_test {
namespace {

constexpr char kSaverTitle[] = "SAVER Screen";

Surface crop(const Surface& picture, const Rect& area) {
  Surface part(area.w, area.h);
  blit(part, {0, 0, area.w, area.h}, picture, {area.x, area.y}, Rop::SRCCOPY);
  return part;
}

std::unique_ptr<WineSession> two_monitor_session() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::make_unique<WineSession>(std::string(info->test_suite_name()) + "." + info->name(), 0,
                                       0, WineSession::Layout::two_monitors);
}

// Empty when Wine lists the monitors where the X server's heads are (kTwoMonitors), as
// GetMonitorInfo promises; else what Wine lists. Wine 10 takes a monitor's rectangle from its
// display mode, which without RandR it knows for the primary only: it puts the second monitor
// at the primary's place and size (its work area alone is at the head's place), and its
// virtual screen is the primary's. win_probe asks Windows directly, without the saver.
std::string misplaced_monitors(WineSession& session) {
  std::string output;
  session.run("win_probe.exe", {"monitors"}, &output);
  std::vector<Rect> listed;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    Rect r{};
    int right = 0;
    int bottom = 0;
    if (std::sscanf(line.c_str(), "monitor %d %d %d %d", &r.x, &r.y, &right, &bottom) == 4) {
      r.w = right - r.x;
      r.h = bottom - r.y;
      listed.push_back(r);
    }
  }
  const std::vector<Rect> heads(std::begin(kTwoMonitors), std::end(kTwoMonitors));
  if (listed == heads) return {};
  return session.wine_version() + " lists the monitors of the X server's two heads at other " +
         "places than the heads (a fault of that Wine, not of the saver):\n" + output;
}

TEST(WineMonitors, EachMonitorShowsTheFirstFrameOfItsOwnSizeAndDesktopAndAKeyOnEitherEndsBoth) {
  const auto session = two_monitor_session();
  if (const std::string fault = misplaced_monitors(*session); !fault.empty()) GTEST_SKIP() << fault;
  const Surface desktop = test_desktop_picture(session->width(), session->height());
  session->set_desktop_picture(desktop);
  session->store_setting("tiko speed", "30000");  // no tick during the test
  session->store_setting("kage mode", "1");
  session->store_setting("mouse mode", "1");
  Process saver = session->start("nagiroo.scr", {"/s"}, {{"NAGIROO_SEED", "7"}});

  const auto primary = session->wait_for_window(kSaverTitle);
  ASSERT_TRUE(primary) << saver.output();
  EXPECT_EQ(primary->x, 0);
  EXPECT_EQ(primary->y, 0);
  EXPECT_EQ(primary->width, kTwoMonitors[0].w);
  EXPECT_EQ(primary->height, kTwoMonitors[0].h);
  const Rect& second = kTwoMonitors[1];
  std::optional<XWindow> second_window;
  ASSERT_TRUE(eventually(
      [&] {
        return (second_window = session->window_at(second.x, second.y, second.w, second.h))
            .has_value();
      },
      10s))
      << "no window on the second monitor";

  for (int i = 0; i < 2; ++i) {
    const Rect& monitor = kTwoMonitors[i];
    const Surface expected = first_show_frame(1, crop(desktop, monitor), monitor.w, monitor.h);
    Surface shot;
    EXPECT_TRUE(eventually(
        [&] {
          shot = session->screenshot(monitor.x, monitor.y, monitor.w, monitor.h);
          return differing_pixels(shot, expected) == 0;
        },
        10s))
        << "monitor " << i << ": " << differing_pixels(shot, expected) << " pixels differ";
    if (differing_pixels(shot, expected) != 0) {
      save_png(shot, session->dir() / ("monitor-" + std::to_string(i) + ".png"));
      save_png(expected, session->dir() / ("expected-" + std::to_string(i) + ".png"));
    }
  }
  // The pointer's square is on the primary.
  EXPECT_EQ(session->cursor_clip(), "clip 250 250 300 300");

  // Only the press: the windows go before a release could reach them.
  session->input({"keydown", "--window", std::to_string(second_window->id), "a"});
  EXPECT_EQ(saver.wait_for_exit(10s), 0) << saver.output();
  EXPECT_FALSE(session->find_window(kSaverTitle));
  EXPECT_FALSE(session->window_at(second.x, second.y, second.w, second.h));
}

TEST(WineMonitors, EachMonitorRunsTheFramesOfSeedNPlusItsIndexAndBothTickTogether) {
  const auto session = two_monitor_session();
  if (const std::string fault = misplaced_monitors(*session); !fault.empty()) GTEST_SKIP() << fault;
  session->store_setting("tiko speed", "10");
  session->store_setting("mouse mode", "1");
  // Past the walk-ins, whose frames no seed changes.
  std::vector<std::map<std::uint64_t, int>> ticks_of;
  for (int i = 0; i < 2; ++i) {
    const Rect& monitor = kTwoMonitors[i];
    ticks_of.push_back(show_frame_ticks(monitor.w, monitor.h, static_cast<std::uint64_t>(7 + i),
                                        (monitor.w + 200) / 5 + 3, 2400));
  }
  Process saver = session->start("nagiroo.scr", {"/s"}, {{"NAGIROO_SEED", "7"}});
  ASSERT_TRUE(session->wait_for_window(kSaverTitle)) << saver.output();
  std::string seen;
  const bool together = eventually(
      [&] {
        // One picture of both monitors, so both are seen at the same moment; it may fall
        // between the two monitors' frames of one tick.
        const Surface both =
            session->screenshot(0, 0, kTwoMonitors[1].x + kTwoMonitors[1].w, kTwoMonitors[0].h);
        int ticks[2] = {-1, -1};
        for (int i = 0; i < 2; ++i) {
          const Rect& monitor = kTwoMonitors[i];
          const auto& table = ticks_of[static_cast<std::size_t>(i)];
          Surface part(monitor.w, monitor.h);
          blit(part, {0, 0, monitor.w, monitor.h}, both, {monitor.x, monitor.y}, Rop::SRCCOPY);
          const auto found = table.find(pixel_hash(part));
          if (found != table.end()) ticks[i] = found->second;
        }
        if (ticks[0] >= 0 || ticks[1] >= 0) {
          seen += " " + std::to_string(ticks[0]) + "/" + std::to_string(ticks[1]);
        }
        return ticks[0] >= 0 && ticks[1] >= 0 && std::abs(ticks[1] - ticks[0]) <= 1;
      },
      60s);
  EXPECT_TRUE(together) << "ticks seen on the two monitors:" << seen;
  session->input({"key", "x"});
  EXPECT_EQ(saver.wait_for_exit(10s), 0) << saver.output();
}

// The screen changes its size while the saver runs, as a monitor does that changes its mode;
// the X server says so through RandR. The saver window follows it, and the saver still ends on
// a key. (Wine itself takes a moment to list the monitor's new size.)
TEST(WineMonitors, TheSaverWindowFollowsAScreenThatChangesItsSize) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const auto session =
      std::make_unique<WineSession>(std::string(info->test_suite_name()) + "." + info->name(), 1024,
                                    768, WineSession::Layout::resizable_screen);
  session->store_setting("tiko speed", "30000");  // no tick during the test
  Process saver = session->start("nagiroo.scr", {"/s"}, {{"NAGIROO_SEED", "7"}});
  const auto before = session->wait_for_window(kSaverTitle);
  ASSERT_TRUE(before) << saver.output();
  EXPECT_EQ(before->width, 1024);
  EXPECT_EQ(before->height, 768);

  ASSERT_TRUE(session->resize_screen(800, 600));
  std::optional<XWindow> after;
  EXPECT_TRUE(eventually(
      [&] {
        after = session->find_window(kSaverTitle);
        return after && after->width == 800 && after->height == 600;
      },
      10s))
      << "the saver window is " << (after ? std::to_string(after->width) : "gone") << " wide";
  session->input({"key", "x"});
  EXPECT_EQ(saver.wait_for_exit(10s), 0) << saver.output();
}

// At LogPixels 192 each pixel of the bear is a 2 x 2 block on the full-resolution desktop.
TEST(WineDensity, AtLogPixels192TheScreenIsTheEnlargedFrameOfHalfTheSize) {
  const auto session = session_for_this_test(640, 480);
  ASSERT_TRUE(session->set_log_pixels(192));
  const Surface small_desktop = test_desktop_picture(320, 240);
  session->set_desktop_picture(enlarged(small_desktop, 2));
  session->store_setting("tiko speed", "30000");
  session->store_setting("kage mode", "1");
  Process saver = session->start("nagiroo.scr", {"/s"});
  ASSERT_TRUE(session->wait_for_window(kSaverTitle)) << saver.output();
  const Surface expected = enlarged(first_show_frame(1, small_desktop, 320, 240), 2);
  Surface shot;
  EXPECT_TRUE(eventually(
      [&] {
        shot = session->screenshot();
        return differing_pixels(shot, expected) == 0;
      },
      10s))
      << differing_pixels(shot, expected) << " pixels differ; pictures in " << session->dir();
  if (differing_pixels(shot, expected) != 0) {
    save_png(shot, session->dir() / "screen.png");
    save_png(expected, session->dir() / "expected.png");
  }
  session->input({"key", "x"});
  EXPECT_EQ(saver.wait_for_exit(10s), 0) << saver.output();
}

}  // namespace
}  // namespace nagiroo::wine_test
