#include <gtest/gtest.h>

#include <algorithm>

#include "program/program_fixture.h"
#include "saver/saver.h"

namespace nagiroo::testing {
namespace {

class Saver : public ProgramTest {
 protected:
  // Starts the full-screen saver and forgets the set-up's calls.
  void start_saver(const std::string& mouse_mode = "0", const std::string& speed = "20",
                   const std::string& background_mode = "0") {
    store_settings(mouse_mode, speed, background_mode);
    start("/s");
    host.log.clear();
  }
};

TEST_F(Saver, SetUpShowsTheWindowOnlyWhereAndWhenItShould) {
  store_settings("0", "35", "1");
  host.caret = {12, 7};
  start("/s");
  const FakeSaverWindow& window = host.saver_window;
  // The claim comes before any window, so that of racing starts only one saver goes on.
  EXPECT_TRUE(host.claimed);
  EXPECT_FALSE(host.window_before_claim);
  EXPECT_EQ(program.options.speed, 35);
  EXPECT_EQ(program.options.background_mode, 1);
  EXPECT_EQ(host.count("get_setting bear scale"), 1);  // only the saver draws at a scale
  // The pointer is held in its square from when the saver window exists.
  EXPECT_TRUE(host.window_before_confinement);
  EXPECT_EQ(host.count("confine_cursor 250 250 300 300"), 1);
  EXPECT_EQ(host.cursor, (Point{275, 275}));
  EXPECT_TRUE(program.cursor_confined);
  // The keys go to the focus holder, which the window took while shown wholly off screen.
  EXPECT_EQ(window.focus_holder, (Rect{-50, 0, 30, 30}));
  ASSERT_TRUE(host.when_focused.has_value());
  EXPECT_TRUE(host.when_focused->shown);
  EXPECT_EQ(host.when_focused->area.w, 640);
  EXPECT_FALSE(host.on_screen(host.when_focused->area));
  // The desktop is taken while no saver window is on the screen.
  ASSERT_EQ(host.when_captured.size(), 1u);
  EXPECT_FALSE(host.when_captured[0].shown && host.on_screen(host.when_captured[0].area));
  // On the screen it only ever shows with a frame in it, the pointer hidden and the speed's
  // interval set.
  int seen_on_screen = 0;
  for (const FakeSaverWindow& seen : host.sightings) {
    if (!host.on_screen(seen.area)) continue;
    ++seen_on_screen;
    EXPECT_EQ(seen.area, (Rect{0, 0, 640, 480}));
    EXPECT_GE(seen.images, 1);
    EXPECT_EQ(seen.pointer, MousePointer::invisible);
    EXPECT_EQ(seen.tick_interval, 35);
  }
  EXPECT_GE(seen_on_screen, 1);
  // It ends over the whole screen, top-most, the keys in its holder.
  EXPECT_TRUE(window.made);
  EXPECT_EQ(window.parent, 0);
  EXPECT_EQ(window.area, (Rect{0, 0, 640, 480}));
  EXPECT_TRUE(window.shown);
  EXPECT_TRUE(window.on_top);
  EXPECT_TRUE(window.focused);
  EXPECT_EQ(window.pointer, MousePointer::invisible);
  EXPECT_EQ(window.tick_interval, 35);
  EXPECT_TRUE(program.saver_on);
  EXPECT_EQ(program.record.scr_w, 640);
  EXPECT_EQ(program.record.scr_h, 480);
  EXPECT_EQ(program.show.work.width(), 640);
  EXPECT_EQ(program.show.background.height(), 480);
  // The first tick's baseline is where the pointer was put.
  EXPECT_EQ(program.input.mouse_x, 275);
  EXPECT_EQ(program.input.mouse_y, 275);
  EXPECT_EQ(program.input.caret_x, 12);
  EXPECT_EQ(program.input.caret_y, 7);
  EXPECT_EQ(host.last_frame.width(), 640);
  EXPECT_FALSE(program.ended);
}

// The pointer's 50 x 50 square stays at (250, 250) wherever it fits, and on a smaller screen
// moves up and left just enough to lie inside it (or takes the whole of a tinier one).
TEST_F(Saver, ThePointersSquareLiesInsideEveryScreen) {
  const struct {
    int width, height;
    const char* cage;
    const char* home;
  } cases[] = {
      {640, 480, "250 250 300 300", "275 275"}, {300, 300, "250 250 300 300", "275 275"},
      {299, 280, "249 230 299 280", "274 255"}, {200, 150, "150 100 200 150", "175 125"},
      {30, 20, "0 0 30 20", "15 10"},           {1, 1, "0 0 1 1", "0 0"},
      {2000, 120, "250 70 300 120", "275 95"},
  };
  for (const auto& c : cases) {
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    FakeHost screen;
    screen.screen_width_px = c.width;
    screen.screen_height_px = c.height;
    Program run{screen.parts(), sheets, random};
    SettingsDialog run_dialog{run};
    start_up(run, run_dialog, request_for(StartMode::saver));
    const auto has = [&](const std::string& entry) {
      return std::find(screen.log.begin(), screen.log.end(), entry) != screen.log.end();
    };
    EXPECT_TRUE(has(std::string("confine_cursor ") + c.cage)) << size;
    EXPECT_TRUE(has(std::string("set_cursor_position ") + c.home)) << size;
  }
}

TEST_F(Saver, BlackBackgroundTakesNoScreen) {
  start_saver("0", "20", "0");
  EXPECT_EQ(host.count("capture_screen 640 480"), 0);
}

TEST_F(Saver, TimerIntervalComesFromTheSpeed) {
  struct Case {
    const char* stored;
    const char* interval;
  };
  for (const Case& c : {Case{"1", "set_tick_interval 1"}, Case{"200", "set_tick_interval 200"},
                        Case{"500", "set_tick_interval 500"},
                        // Below 1 the timer would stop: the default.
                        Case{"0", "set_tick_interval 20"}, Case{"-5", "set_tick_interval 20"}}) {
    FakeHost fresh;
    fresh.arguments = "/s";
    fresh.store.memory.values[std::string(kSpeedSetting.key)] = c.stored;
    StartedRun run{fresh, sheets, random};
    EXPECT_EQ(fresh.count(c.interval), 1) << c.stored;
  }
}

TEST_F(Saver, FirstTickWithTheCursorUnmovedEndsNothing) {
  start_saver("0");
  saver_timer_ticked(program);
  EXPECT_EQ(host.log, (CallLog{"present", "caret_position", "cursor_position"}));
  EXPECT_EQ(program.input.mouse_x, 275);
  EXPECT_FALSE(program.ended);
}

struct WatchCase {
  const char* mouse_mode;
  bool click;        // a click rather than a tick
  bool move_cursor;  // the cursor moved since the previous tick
  bool move_caret;
  bool asks_to_end;
};

class InputWatch : public Saver, public ::testing::WithParamInterface<WatchCase> {};

TEST_P(InputWatch, DecidesByTheMouseMode) {
  const WatchCase& c = GetParam();
  start_saver(c.mouse_mode);
  host.check_answers = {false};
  if (c.move_cursor) host.cursor = {290, 260};
  if (c.move_caret) host.caret = {3, 0};
  if (c.click) {
    saver_clicked(program);
  } else {
    saver_timer_ticked(program);
  }
  EXPECT_EQ(host.count("verify_password"), c.asks_to_end ? 1 : 0);
  // Either way the snapshot follows the positions.
  EXPECT_EQ(program.input.mouse_x, host.cursor.x);
  EXPECT_EQ(program.input.mouse_y, host.cursor.y);
  EXPECT_EQ(program.input.caret_x, host.caret.x);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, InputWatch,
    ::testing::Values(
        WatchCase{"0", false, false, false, false}, WatchCase{"0", false, true, false, true},
        WatchCase{"0", false, false, true, true}, WatchCase{"0", true, false, false, true},
        WatchCase{"1", false, true, true, false}, WatchCase{"1", true, false, false, true},
        // Only 1 ignores movements: other stored values act as 0.
        WatchCase{"7", false, true, false, true}, WatchCase{"-1", false, false, true, true},
        WatchCase{"7", false, false, false, false}));

TEST_F(Saver, KeyPressIsAskingToEnd) {
  start_saver("1");
  host.check_answers = {false};
  saver_key_pressed(program);
  EXPECT_EQ(host.count("verify_password"), 1);
}

TEST_F(Saver, RefusedCheckHidesThePointerAgainAndTakesANewBaseline) {
  start_saver("0");
  host.check_answers = {false};
  host.during_check = [this] { host.cursor = {300, 290}; };
  saver_clicked(program);
  EXPECT_EQ(host.log,
            (CallLog{"present", "caret_position", "cursor_position", "set_saver_pointer arrow",
                     "verify_password", "set_saver_pointer invisible", "caret_position",
                     "cursor_position"}));
  EXPECT_EQ(program.input.mouse_x, 300);
  EXPECT_EQ(program.input.mouse_y, 290);
  EXPECT_TRUE(program.cursor_confined);
  EXPECT_FALSE(program.ended);

  // The movement made during the check does not start another one.
  host.during_check = nullptr;
  host.log.clear();
  saver_timer_ticked(program);
  EXPECT_EQ(host.count("verify_password"), 0);
}

TEST_F(Saver, ConsentingCheckEndsRightAfterTheFrameOfThatClick) {
  start_saver("1");
  saver_clicked(program);
  EXPECT_EQ(host.log,
            (CallLog{"present", "caret_position", "cursor_position", "set_saver_pointer arrow",
                     "verify_password", "release_cursor", "end_program"}));
  EXPECT_TRUE(program.ended);
  EXPECT_FALSE(program.cursor_confined);

  // Nothing is served after the end.
  host.log.clear();
  saver_timer_ticked(program);
  saver_key_pressed(program);
  shutdown(program);
  EXPECT_TRUE(host.log.empty());
}

TEST_F(Saver, EventsDuringAnOpenCheckDrawButNeverOpenASecondCheck) {
  start_saver("0");
  host.check_answers = {false};
  int frames_during_check = 0;
  host.during_check = [this, &frames_during_check] {
    host.cursor = {260, 251};
    const int before = host.count("present");
    saver_timer_ticked(program);
    saver_clicked(program);
    saver_key_pressed(program);
    frames_during_check = host.count("present") - before;
  };
  saver_timer_ticked(program);  // the cursor has not moved yet
  host.cursor = {280, 280};
  saver_timer_ticked(program);
  EXPECT_EQ(frames_during_check, 3);
  EXPECT_EQ(host.count("verify_password"), 1);
  EXPECT_FALSE(program.password_check_open);

  // Once it has returned, the next request opens a check again.
  host.during_check = nullptr;
  host.check_answers = {true};
  saver_clicked(program);
  EXPECT_EQ(host.count("verify_password"), 2);
  EXPECT_TRUE(program.ended);
}

TEST_F(Saver, EveryOtherWayOutReleasesTheCursorOnce) {
  start_saver("0");
  shutdown(program);
  shutdown(program);
  EXPECT_EQ(host.log, (CallLog{"release_cursor"}));
  saver_timer_ticked(program);
  EXPECT_EQ(host.log.size(), 1u);
}

TEST_F(Saver, TheWindowClosedDuringTheCheckEndsWithoutASecondEnd) {
  start_saver("1");
  host.during_check = [this] { shutdown(program); };
  saver_clicked(program);
  EXPECT_EQ(host.count("release_cursor"), 1);
  EXPECT_EQ(host.count("end_program"), 0);
}

TEST_F(Saver, FailedCheckResetsTheOpenCheckMark) {
  start_saver("1");
  host.during_check = [] { throw std::runtime_error("password service gone"); };
  EXPECT_THROW(saver_clicked(program), std::runtime_error);
  EXPECT_FALSE(program.password_check_open);
  shutdown(program);
  EXPECT_EQ(host.count("release_cursor"), 1);
}

TEST_F(Saver, HandlersDoNothingOutsideTheFullScreenRun) {
  host.windows[9] = {0, 0, 152, 112};
  start("/p 9");
  host.log.clear();
  saver_timer_ticked(program);
  saver_clicked(program);
  saver_key_pressed(program);
  EXPECT_TRUE(host.log.empty());
}

TEST_F(Saver, FramesKeepComing) {
  start_saver("1", "20", "2");
  for (int tick = 0; tick < 200; ++tick) saver_timer_ticked(program);
  EXPECT_EQ(host.count("present"), 200);
  EXPECT_EQ(host.count("verify_password"), 0);
  EXPECT_NE(program.record.scene, Scene::none);
}

}  // namespace
}  // namespace nagiroo::testing
