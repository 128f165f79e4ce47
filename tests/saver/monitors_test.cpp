// The full-screen saver on several monitors: a bear of its own on each, one timer, one
// dismissal, and monitors that come and go while it runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/frame_pipeline.h"
#include "program/program_fixture.h"
#include "saver/saver.h"

namespace nagiroo::testing {
namespace {

// The three areas span x from -200 to 960 and y from -100 to 480. The tests rely on these edges:
// the hidden place for the saver window is at their far right and bottom, and kLeft's negative
// origin shows up in the log names and desktop pixels.
constexpr Monitor kPrimary{{0, 0, 640, 480}};
constexpr Monitor kRight{{640, 0, 320, 240}};     // right of the primary
constexpr Monitor kLeft{{-200, -100, 200, 150}};  // left of and above it
// The seed of the monitor at place 0. The fixture adds the place in the monitor list, so with the
// usual order kRight draws from seed 41 and kLeft from 42.
constexpr std::uint64_t kSeed = 40;

// A show on its own, as nagiroo-render runs one: the reference for a monitor's frames.
struct LoneShow {
  // The size and mode are set before start_show, which draws the first frame. A LoneShow that has
  // not been ticked therefore matches a bear that has just been opened.
  LoneShow(const Monitor& monitor, std::uint64_t seed, const SpriteSheets& sheets,
           std::int16_t mode, int scale = 1)
      : random(seed), desktop(monitor), show(m, sheets, random, desktop, window) {
    show.background_mode = mode;
    show.size_screen(monitor.area.w, monitor.area.h, scale);
    start_show(show);
  }
  void tick() { next_frame(show); }

  class Desktop final : public ScreenCapture {
   public:
    explicit Desktop(const Monitor& monitor) : area_(monitor.area) {}
    void capture_screen(Surface& into) override {
      // Pixels are taken at the monitor's own offset, so for kLeft the corner (0, 0) is
      // desktop_pixel(-200, -100). Without the offset, a bear that captured the wrong part of the
      // desktop could not be told from a right one.
      for (int y = 0; y < into.height(); ++y)
        for (int x = 0; x < into.width(); ++x)
          into.set_pixel(x, y, desktop_pixel(area_.x + x, area_.y + y));
    }

   private:
    Rect area_;
  };
  class Keeper final : public FrameSink {
   public:
    // Frames are dropped, since the tests compare show.work directly.
    void present(const Surface&, const Rect&) override {}
  };

  SceneRecord m;
  SeededRandom random;
  Desktop desktop;
  Keeper window;
  // Stays last: members are initialised in the order they are declared, and the show is built from
  // all those above it.
  Show show;
};

class Monitors : public ProgramTest {
 protected:
  Monitors() {
    // Set before start_on, because the bears are made during the start and take their random
    // source then. Fixed seeds make each monitor's run repeatable.
    program.random_for_monitor = [](int index) {
      return std::make_unique<SeededRandom>(kSeed + static_cast<std::uint64_t>(index));
    };
  }
  // The default mouse mode "1" ignores movements, so tests can tick freely. Tests about the
  // pointer pass "0", under which a move since the last baseline asks to end.
  void start_on(std::vector<Monitor> monitors, const std::string& mouse_mode = "1",
                const std::string& background_mode = "1") {
    host.monitor_list = std::move(monitors);
    store_settings(mouse_mode, "20", background_mode);
    start("/s");
  }
  // The whole Monitor is compared, so after a resize the bear is found only by its new value. The
  // reference is good only while the bear stays in other_bears, which is why the tests copy a
  // record before they change the monitors.
  MonitorBear& bear_on(const Monitor& monitor) {
    for (const auto& bear : program.other_bears) {
      if (bear->monitor == monitor) return *bear;
    }
    throw std::runtime_error("no bear on that monitor");
  }
  // Gives the place of the first matching entry, or -1 when there is none. As -1 is also less than
  // any real place, a check that one call came before another needs a check for presence beside
  // it.
  int index_of(const std::string& call) const {
    const auto found = std::find(host.log.begin(), host.log.end(), call);
    return found == host.log.end() ? -1 : static_cast<int>(found - host.log.begin());
  }
};

TEST_F(Monitors, EachFurtherMonitorGetsAWindowAndABearOfItsOwnBeforeAnyWindowShows) {
  start_on({kPrimary, kRight, kLeft});
  ASSERT_EQ(program.other_bears.size(), 2u);
  // The saver window takes the keys below and right of every monitor, where nothing can see
  // it, and then covers the primary.
  ASSERT_TRUE(host.when_focused.has_value());
  // 960 is kRight's right edge (640 + 320) and 480 the primary's bottom edge, the lowest of the
  // three. The size is already the primary's.
  EXPECT_EQ(host.when_focused->area, (Rect{960, 480, 640, 480}));
  EXPECT_EQ(host.saver_window.area, kPrimary.area);
  for (const Monitor& monitor : {kRight, kLeft}) {
    SCOPED_TRACE(monitor.area.x);
    MonitorBear& bear = bear_on(monitor);
    const int width = monitor.area.w;
    const int height = monitor.area.h;
    EXPECT_EQ(bear.record.scr_w, width);
    EXPECT_EQ(bear.record.scr_h, height);
    // Its backdrop is its own part of the desktop.
    EXPECT_EQ(bear.show.background.pixel(0, 0), desktop_pixel(monitor.area.x, monitor.area.y));
    EXPECT_EQ(bear.show.background.pixel(width - 1, height - 1),
              desktop_pixel(monitor.area.right() - 1, monitor.area.bottom() - 1));
    // The walk-in along its own bottom edge, from its own right edge.
    EXPECT_EQ(bear.record.scene, Scene::walk_in);
    // For kRight this gives 320 - 5 = 315 and 240 - 85 = 155, for kLeft 195 and 65. Both are in
    // the monitor's own coordinates, not the desktop's.
    EXPECT_EQ(bear.record.pos_x, width - 5);
    EXPECT_EQ(bear.record.pos_y, height - 85);
  }
  // Every backdrop is taken, and every first frame drawn, before any saver window shows.
  const std::string right = "monitor 640,0:";
  const std::string left = "monitor -200,-100:";
  const int first_show = index_of("show_saver_window_on_top");
  ASSERT_GT(first_show, 0);
  for (const std::string& call :
       {std::string("capture_screen 640 480"), right + " capture_screen 320 240",
        right + " present", left + " capture_screen 200 150", left + " present"}) {
    EXPECT_GE(index_of(call), 0) << call;
    EXPECT_LT(index_of(call), first_show) << call;
  }
  EXPECT_GT(index_of(right + " show_on_top"), first_show);
  EXPECT_GT(index_of(left + " show_on_top"), first_show);
  // The pointer's square stays on the primary.
  EXPECT_EQ(host.count("confine_cursor 250 250 300 300"), 1);
}

TEST_F(Monitors, EachMonitorRunsTheStreamOfSeedNPlusItsIndex) {
  // Background mode 2 is given to the references as well, as the frames are compared pixel by
  // pixel.
  start_on({kPrimary, kRight, kLeft}, "1", "2");
  std::vector<std::unique_ptr<LoneShow>> references;
  references.push_back(std::make_unique<LoneShow>(kRight, kSeed + 1, sheets, 2));
  references.push_back(std::make_unique<LoneShow>(kLeft, kSeed + 2, sheets, 2));
  // Past the walk-in, so the random draws have begun on every monitor.
  for (int tick = 0; tick < 400; ++tick) {
    // The saver and the references advance in step. One tick more on either side would put the
    // records and frames apart.
    saver_timer_ticked(program);
    for (auto& reference : references) reference->tick();
  }
  // Without any draws the comparisons below would hold for every seed and prove nothing about the
  // streams.
  ASSERT_GT(references[0]->random.draws(), 0u);
  EXPECT_EQ(bear_on(kRight).record, references[0]->m);
  EXPECT_EQ(bear_on(kRight).show.work, references[0]->show.work);
  EXPECT_EQ(bear_on(kLeft).record, references[1]->m);
  EXPECT_EQ(bear_on(kLeft).show.background, references[1]->show.background);
  // The frame handed to the monitor's window, which the fake host keeps by the monitor's origin,
  // is the one in the work buffer.
  EXPECT_EQ(host.monitor_frames[std::pair(kRight.area.x, kRight.area.y)], references[0]->show.work);
}

TEST_F(Monitors, OneTimerTickDrawsOnEveryMonitorAndWatchesTheInputOnce) {
  start_on({kPrimary, kRight, kLeft});
  host.log.clear();
  saver_timer_ticked(program);
  // The whole log is compared, so the order counts too: all monitors draw first, then the caret
  // and pointer are read a single time.
  EXPECT_EQ(host.log, (CallLog{"present", "monitor 640,0: present", "monitor -200,-100: present",
                               "caret_position", "cursor_position"}));
}

TEST_F(Monitors, OneCheckEndsAllAndARefusedOneKeepsAllRunning) {
  start_on({kPrimary, kRight, kLeft}, "0");
  // One refusal is queued. Once it is used up the fake host consents, which is how the key press
  // below ends the run.
  host.check_answers = {false};
  host.cursor = {290, 290};  // a move anywhere
  saver_timer_ticked(program);
  EXPECT_EQ(host.count("verify_password"), 1);
  EXPECT_FALSE(program.ended);
  host.log.clear();
  // The pointer is still at (290, 290), but the refused check made that the new baseline, so this
  // tick asks nothing.
  saver_timer_ticked(program);
  EXPECT_EQ(host.count("monitor 640,0: present"), 1) << "still running after the refusal";
  EXPECT_EQ(host.count("verify_password"), 0);

  saver_key_pressed(program);
  EXPECT_EQ(host.count("verify_password"), 1);
  EXPECT_EQ(host.count("end_program"), 1);
  EXPECT_TRUE(program.ended);
  host.log.clear();
  saver_timer_ticked(program);
  monitors_changed(program);
  EXPECT_TRUE(host.log.empty()) << "nothing runs after the end";
}

TEST_F(Monitors, TheScaleFollowsEachMonitorsDensityUnlessTheSettingFixesIt) {
  struct Case {
    const char* stored;  // nullptr: no "bear scale" stored
    int primary_scale;
    int right_scale;
  };
  // A stored 1 or 3 fixes the scale on both monitors. A missing value, "0", "9" and "x" leave it
  // to the density, 2 on the primary and 1 on the right.
  for (const Case& c : {Case{nullptr, 2, 1}, Case{"0", 2, 1}, Case{"3", 3, 3}, Case{"1", 1, 1},
                        Case{"9", 2, 1}, Case{"x", 2, 1}}) {
    SCOPED_TRACE(c.stored == nullptr ? "missing" : c.stored);
    FakeHost fresh;
    fresh.arguments = "/s";
    fresh.monitor_list = {Monitor{kPrimary.area, 2}, Monitor{kRight.area, 1}};
    if (c.stored != nullptr)
      fresh.store.memory.values[std::string(kBearScaleSetting.key)] = c.stored;
    StartedRun started(fresh, sheets, random);
    const Program& run = started.program;
    ASSERT_EQ(run.other_bears.size(), 1u);
    EXPECT_EQ(run.show.scale, c.primary_scale);
    // The scene's grid is the monitor divided by the scale, rounded down: at scale 3 it is 213 by
    // 160 on the primary and 106 wide on the right.
    EXPECT_EQ(run.record.scr_w, 640 / c.primary_scale);
    EXPECT_EQ(run.record.scr_h, 480 / c.primary_scale);
    EXPECT_EQ(run.show.work.width(), 640) << "the buffers keep the full resolution";
    const MonitorBear& right = *run.other_bears.front();
    EXPECT_EQ(right.show.scale, c.right_scale);
    EXPECT_EQ(right.record.scr_w, 320 / c.right_scale);
    EXPECT_EQ(right.show.background.height(), 240);
    // The walk-in along the bottom of the grid.
    EXPECT_EQ(run.record.pos_y, 480 / c.primary_scale - 85);
  }
}

TEST_F(Monitors, MonitorsRepeatingAnAreaEmptyOrTooLargeForTheSceneGetNoWindow) {
  // Two entries repeat an area but differ in another field, so it is the area that decides. One
  // has no width and one is 40000 wide, which leaves kRight and kLeft to get windows.
  start_on({kPrimary, kRight, Monitor{kRight.area, 1, 7}, Monitor{kPrimary.area, 1, 9},
            Monitor{{0, 480, 0, 120}}, Monitor{{960, 0, 40000, 100}}, kLeft});
  EXPECT_EQ(program.other_bears.size(), 2u);
  EXPECT_EQ(host.count("monitor 640,0: open 320 240 1"), 1);
  EXPECT_EQ(host.count("monitor -200,-100: open 200 150 1"), 1);
  EXPECT_FALSE(program.ended);
}

TEST_F(Monitors, AMonitorAddedGetsItsBearAndTheOthersRunOnUndisturbed) {
  // Mouse mode "0" matters here: the pointer moved below would ask to end if monitors_changed did
  // not take a new baseline.
  start_on({kPrimary, kRight}, "0");
  for (int tick = 0; tick < 50; ++tick) saver_timer_ticked(program);
  const SceneRecord primary_before = program.record;
  const SceneRecord right_before = bear_on(kRight).record;

  host.monitor_list = {kPrimary, kRight, kLeft};
  host.cursor = {5, 5};  // the layout moved the pointer: no reason to end
  host.log.clear();
  monitors_changed(program);
  // Only the new monitor is opened, captured, drawn and then shown. The last two calls read the
  // new baseline for the input.
  EXPECT_EQ(host.log,
            (CallLog{"monitor -200,-100: open 200 150 1",
                     "monitor -200,-100: capture_screen 200 150", "monitor -200,-100: present",
                     "monitor -200,-100: show_on_top", "caret_position", "cursor_position"}));
  EXPECT_EQ(program.record, primary_before);
  EXPECT_EQ(bear_on(kRight).record, right_before);
  // Its stream is that of its place in the list.
  LoneShow reference(kLeft, kSeed + 2, sheets, 1);
  EXPECT_EQ(bear_on(kLeft).show.work, reference.show.work);

  saver_timer_ticked(program);
  EXPECT_EQ(host.count("verify_password"), 0);
  // One frame came from the opening and one from the tick, as the log was not cleared between
  // them.
  EXPECT_EQ(host.count("monitor -200,-100: present"), 2);
  host.log.clear();
  monitors_changed(program);
  EXPECT_TRUE(host.log.empty()) << "asking when nothing changed does nothing";
}

TEST_F(Monitors, AMonitorRemovedOrResizedLosesItsBearOrStartsAfresh) {
  start_on({kPrimary, kRight, kLeft});
  for (int tick = 0; tick < 50; ++tick) saver_timer_ticked(program);
  const SceneRecord left_before = bear_on(kLeft).record;

  // Taking kRight out moves kLeft from place 2 to place 1. Its bear must run on all the same, with
  // its record unchanged.
  host.monitor_list = {kPrimary, kLeft};
  host.log.clear();
  monitors_changed(program);
  EXPECT_EQ(host.count("monitor 640,0: close"), 1);
  EXPECT_EQ(program.other_bears.size(), 1u);
  EXPECT_EQ(bear_on(kLeft).record, left_before);

  // The origin stays and only the height grows, so the close and the open below carry the same
  // monitor name in the log.
  const Monitor taller{{-200, -100, 200, 300}};
  host.monitor_list = {kPrimary, taller};
  host.log.clear();
  monitors_changed(program);
  EXPECT_EQ(host.count("monitor -200,-100: close"), 1);
  EXPECT_EQ(host.count("monitor -200,-100: open 200 300 1"), 1);
  EXPECT_EQ(bear_on(taller).record.pos_y, 300 - 85) << "a fresh walk-in at its new size";
  // A bare "present" is the primary's window. The frames of other monitors are logged with their
  // name in front.
  EXPECT_EQ(host.count("present"), 0) << "the primary is left alone";
}

// A monitor whose density changes while the saver runs (another scale set for it) starts its
// bear afresh at the new scale; the saver window's own monitor does too, in its window.
TEST_F(Monitors, ADensityChangeStartsThatMonitorsBearAfreshAtItsNewScale) {
  start_on({kPrimary, kRight});
  for (int tick = 0; tick < 50; ++tick) saver_timer_ticked(program);
  const SceneRecord primary_before = program.record;
  const Monitor denser_right{kRight.area, 2};
  host.monitor_list = {kPrimary, denser_right};
  host.log.clear();
  monitors_changed(program);
  EXPECT_EQ(host.count("monitor 640,0: close"), 1);
  EXPECT_EQ(host.count("monitor 640,0: open 320 240 2"), 1);
  EXPECT_EQ(bear_on(denser_right).show.scale, 2);
  // 320 pixels at scale 2 make a grid 160 wide, though the window is still opened at 320 by 240.
  EXPECT_EQ(bear_on(denser_right).record.scr_w, 160);
  EXPECT_EQ(program.record, primary_before) << "the primary is left alone";

  const Monitor denser_primary{kPrimary.area, 2};
  host.monitor_list = {denser_primary, denser_right};
  host.cursor = {5, 5};  // the layout moved the pointer: no reason to end
  monitors_changed(program);
  EXPECT_EQ(program.show.scale, 2);
  EXPECT_EQ(program.record.scr_w, 320);
  // At scale 2 the primary's 480 rows become 240, so the walk-in starts at 155.
  EXPECT_EQ(program.record.pos_y, 240 - 85);
  EXPECT_EQ(host.saver_window.area, kPrimary.area);
  EXPECT_TRUE(host.saver_window.shown);
  EXPECT_EQ(program.other_bears.size(), 1u);
}

TEST_F(Monitors, AChangedPrimaryStartsTheSaverWindowAfreshWhileHidden) {
  start_on({kPrimary, kRight});
  for (int tick = 0; tick < 50; ++tick) saver_timer_ticked(program);
  const SceneRecord right_before = bear_on(kRight).record;
  const Monitor larger{{0, 0, 800, 600}};
  host.monitor_list = {larger, kRight};
  host.cursor = {5, 5};  // the layout moved the pointer: no reason to end
  const int images_before = host.saver_window.images;
  const std::size_t sightings_before = host.sightings.size();
  // The start has already recorded one capture. Clearing it leaves just the one taken for the new
  // area.
  host.when_captured.clear();
  monitors_changed(program);
  // The new backdrop is taken while the window is hidden, and the window shows again only
  // over the new area, with a new frame in it.
  ASSERT_EQ(host.when_captured.size(), 1u);
  EXPECT_FALSE(host.when_captured[0].shown);
  // Makes sure that the loop below has something to check.
  ASSERT_GT(host.sightings.size(), sightings_before);
  for (std::size_t i = sightings_before; i < host.sightings.size(); ++i) {
    EXPECT_EQ(host.sightings[i].area, larger.area);
    // More images than before the change means that a new frame was drawn before the window was
    // seen again.
    EXPECT_GT(host.sightings[i].images, images_before);
  }
  EXPECT_EQ(host.saver_window.area, larger.area);
  EXPECT_TRUE(host.saver_window.shown);
  EXPECT_TRUE(host.saver_window.on_top);
  EXPECT_EQ(program.show.work.width(), 800);
  EXPECT_EQ(program.show.background.height(), 600);
  EXPECT_EQ(program.record.scr_w, 800);
  EXPECT_EQ(program.record.pos_y, 600 - 85);
  EXPECT_EQ(bear_on(kRight).record, right_before);
  // The pointer where it is now is the new baseline.
  EXPECT_EQ(program.input.mouse_x, 5);
  saver_timer_ticked(program);
  EXPECT_EQ(host.count("verify_password"), 0);
}

TEST(ScaleForDpi, IsTheDensityOverNinetySixWithHalvesRoundedUp) {
  // 143.9 / 96 is just under 1.5 and gives 1, while 144 gives 2; likewise 239 gives 2 and 240
  // gives 3. Results stay within 1 to 8, so 2000 dpi gives 8 and zero or negative values give 1.
  // NaN gives 1 too, and needs care because converting it to an int is undefined.
  const std::vector<std::pair<double, int>> cases = {
      {96, 1},  {120, 1}, {143.9, 1}, {144, 2}, {168, 2}, {192, 2}, {239, 2},         {240, 3},
      {288, 3}, {768, 8}, {2000, 8},  {47, 1},  {0, 1},   {-96, 1}, {std::nan(""), 1}};
  for (const auto& [dpi, scale] : cases) EXPECT_EQ(scale_for_dpi(dpi), scale) << dpi << " dpi";
}

TEST_F(Monitors, PreviewAndDialogNeverOpenMonitorWindows) {
  host.monitor_list = {kPrimary, kRight};
  // The window that "/p 9" names as the preview's parent.
  host.windows[9] = {0, 0, 152, 112};
  start("/p 9");
  // Even when told of a change, with two monitors in the list, a preview opens no further windows.
  monitors_changed(program);
  EXPECT_TRUE(program.other_bears.empty());
  EXPECT_EQ(host.count("monitor 640,0: open 320 240 1"), 0);
}

}  // namespace
}  // namespace nagiroo::testing
