// The full-screen saver while nothing of it can be seen: it neither ticks nor wakes more than once
// a second, and once it shows again it goes on with one late tick, not a burst.
// gtest first: Xlib defines None and Bool as macros.
#include "x11_fixture.h"

#include <X11/Xlib.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace nagiroo::x11test {
namespace {

constexpr int kInterval = 20;  // ms: the stored speed
constexpr auto kHiddenSpell = 2000ms;

std::string options(int mouse_mode) {
  return "[Option]\nmouse mode=" + std::to_string(mouse_mode) +
         "\ntiko speed=" + std::to_string(kInterval) + "\nkage mode=0\n";
}

// CLOCK_MONOTONIC in milliseconds, as the tick log counts.
double monotonic_ms() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The wall clock in seconds, as strace -ttt counts.
double wall_seconds() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

int ticks_between(const std::vector<double>& ticks, double from, double to) {
  int count = 0;
  for (const double tick : ticks) count += tick >= from && tick < to ? 1 : 0;
  return count;
}

// The waits for events (ppoll) that strace -ttt logged in `trace` between `from` and `to`.
int waits_between(const std::filesystem::path& trace, double from, double to) {
  std::ifstream in(trace);
  int count = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    double at = 0;
    std::string call;
    if (fields >> at >> call && call.starts_with("ppoll(") && at >= from && at < to) ++count;
  }
  return count;
}

// A window of the test's own over `area` of the screen, above every other, as a lock screen's.
class Cover {
 public:
  Cover(Display* display, const Rect& area) : display_(display) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel(display, DefaultScreen(display));
    window_ = XCreateWindow(display, DefaultRootWindow(display), area.x, area.y,
                            static_cast<unsigned int>(area.w), static_cast<unsigned int>(area.h), 0,
                            CopyFromParent, InputOutput, CopyFromParent,
                            CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, window_);
    XSync(display, False);
  }
  ~Cover() {
    XDestroyWindow(display_, window_);
    XSync(display_, False);
  }
  Cover(const Cover&) = delete;
  Cover& operator=(const Cover&) = delete;
  void remove() {
    XUnmapWindow(display_, window_);
    XSync(display_, False);
  }

 private:
  Display* display_;
  Window window_ = None;
};

enum class Hiding { covered, half_covered, unmapped };

struct UnseenCase {
  const char* name;
  Hiding hiding;
  bool stops;  // nothing of the saver can be seen
};

class SaverUnseen : public X11Test, public ::testing::WithParamInterface<UnseenCase> {
 protected:
  SaverUnseen() : X11Test(320, 240) {}

  // nagiroo /s under strace, which logs its waits for events.
  std::unique_ptr<Process> start_traced_saver() {
    return std::make_unique<Process>(
        std::vector<std::string>{"strace", "-qq", "-ttt", "-e", "trace=ppoll", "-o",
                                 trace().string(), NAGIROO_X11_BINARY, "/s"},
        nagiroo_environment({{"NAGIROO_TICK_LOG", tick_log().string()}}));
  }
  std::filesystem::path tick_log() const { return scratch() / "ticks"; }
  std::filesystem::path trace() const { return scratch() / "waits"; }
};

// Hidden for two seconds: no tick and at most one wait for events a second where nothing can be
// seen, the ticks as before where a part still shows; shown again, a tick at once and then one an
// interval.
TEST_P(SaverUnseen, StopsTickingAndWakingUntilItShowsAgain) {
  const UnseenCase& c = GetParam();
  write_settings(config_home(), options(1));
  auto saver = start_traced_saver();
  const auto window = wait_for_saver_window();
  ASSERT_TRUE(window);
  ASSERT_TRUE(wait_until([&] { return logged_ticks(tick_log()).size() >= 10; }));

  std::optional<Cover> cover;
  switch (c.hiding) {
    case Hiding::covered:
      cover.emplace(display(), Rect{0, 0, 320, 240});
      break;
    case Hiding::half_covered:
      cover.emplace(display(), Rect{0, 0, 160, 240});
      break;
    case Hiding::unmapped:
      XUnmapWindow(display(), *window);
      XSync(display(), False);
      break;
  }
  std::this_thread::sleep_for(300ms);  // the saver hears of it
  const double hidden_from = monotonic_ms();
  const double waits_from = wall_seconds();
  std::this_thread::sleep_for(kHiddenSpell);
  const double hidden_to = monotonic_ms();
  const double waits_to = wall_seconds();
  const int hidden_ticks = ticks_between(logged_ticks(tick_log()), hidden_from, hidden_to);
  const int hidden_waits = waits_between(trace(), waits_from, waits_to);
  const int spell_intervals = static_cast<int>((hidden_to - hidden_from) / kInterval);
  if (c.stops) {
    EXPECT_EQ(hidden_ticks, 0);
    // The look at the monitors, once a second, and the wait it ends.
    EXPECT_LE(hidden_waits, 3);
  } else {
    EXPECT_GE(hidden_ticks, spell_intervals * 8 / 10);
  }

  if (cover) {
    cover->remove();
  } else {
    XMapRaised(display(), *window);
    XSync(display(), False);
  }
  const double shown_at = monotonic_ms();
  ASSERT_TRUE(wait_until([&] {
    const auto ticks = logged_ticks(tick_log());
    return !ticks.empty() && ticks.back() > shown_at + 300;
  }));
  const std::vector<double> ticks = logged_ticks(tick_log());
  // At once: the late tick, within a few intervals of showing.
  EXPECT_GE(ticks_between(ticks, shown_at, shown_at + 5 * kInterval), 1);
  // No burst of the ticks missed: the late one, and the next at its due time.
  EXPECT_LE(ticks_between(ticks, shown_at, shown_at + 2 * kInterval), 3);
  // Then one an interval (a loaded machine may drop a few, never add any).
  const int later = ticks_between(ticks, shown_at + 100, shown_at + 300);
  EXPECT_GE(later, 200 / kInterval / 2);
  EXPECT_LE(later, 200 / kInterval + 1);
  xdotool(display_name(), {"key", "Escape"});
  EXPECT_EQ(saver->wait_for_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Hidings, SaverUnseen,
                         ::testing::Values(UnseenCase{"CoveredByAWindow", Hiding::covered, true},
                                           UnseenCase{"UnmappedByAnotherClient", Hiding::unmapped,
                                                      true},
                                           UnseenCase{"HalfCovered", Hiding::half_covered, false}),
                         [](const ::testing::TestParamInfo<UnseenCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// While covered the ticks that watch the pointer stand still; a move still ends the saver in
// mouse mode 0, within the second of the look that replaces them.
TEST_F(X11Test, AMoveEndsTheSaverWhileAWindowCoversIt) {
  write_settings(config_home(), options(0));
  const auto log = scratch() / "ticks";
  auto saver = start_nagiroo({"/s"}, {{"NAGIROO_TICK_LOG", log.string()}});
  ASSERT_TRUE(wait_for_saver_window());
  ASSERT_TRUE(wait_until([&] { return !input_is_free(); }));
  Cover cover(display(), Rect{0, 0, 640, 480});
  std::this_thread::sleep_for(300ms);
  const std::size_t ticks_covered = logged_ticks(log).size();
  xdotool(display_name(), {"mousemove", "10", "10"});
  EXPECT_EQ(saver->wait_for_exit(2500ms), 0);
  EXPECT_LE(logged_ticks(log).size(), ticks_covered + 1) << "it ticked on while covered";
}

class TwoMonitorsUnseen : public X11Test {
 protected:
  TwoMonitorsUnseen() : X11Test(OnTwoMonitors{}) {}
};

// The saver is seen while any of its windows shows: the primary covered, it ticks on over the
// other monitor; both covered, it stops.
TEST_F(TwoMonitorsUnseen, TicksWhileAnyMonitorWindowShows) {
  write_settings(config_home(), options(1));
  const auto log = scratch() / "ticks";
  auto saver = start_nagiroo({"/s"}, {{"NAGIROO_TICK_LOG", log.string()}});
  ASSERT_TRUE(wait_for_saver_window());
  ASSERT_TRUE(wait_until([&] { return logged_ticks(log).size() >= 10; }));
  const auto& [primary, second] = kTwoMonitors;
  const auto ticks_over = [&](const Rect& covered) {
    Cover cover(display(), covered);
    std::this_thread::sleep_for(300ms);
    const double from = monotonic_ms();
    std::this_thread::sleep_for(1000ms);
    return ticks_between(logged_ticks(log), from, monotonic_ms());
  };
  EXPECT_GE(ticks_over(primary), 1000 / kInterval * 8 / 10) << "the primary covered";
  EXPECT_EQ(ticks_over({0, 0, second.x + second.w, primary.h}), 0) << "both covered";
  xdotool(display_name(), {"key", "Escape"});
  EXPECT_EQ(saver->wait_for_exit(), 0);
}

}  // namespace
}  // namespace nagiroo::x11test
