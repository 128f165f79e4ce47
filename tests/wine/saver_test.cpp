// nagiroo.scr /s under Wine: what the screen shows, what ends the saver, what it leaves behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "expected_frames.h"
#include "test_support.h"

namespace nagiroo::wine_test {
namespace {

constexpr char kSaverTitle[] = "SAVER Screen";
const std::string kConfined = "clip 250 250 300 300";
const std::string kReleased = "clip 0 0 800 600";

class SaverTest : public ::testing::Test {
 protected:
  void SetUp() override { session = session_for_this_test(); }

  // Starts /s and waits until its window covers the screen.
  Process start_saver(const std::map<std::string, std::string>& env = {}) {
    Process saver = session->start("nagiroo.scr", {"/s"}, env);
    const auto window = session->wait_for_window(kSaverTitle);
    EXPECT_TRUE(window) << saver.output();
    if (window) {
      EXPECT_EQ(window->x, 0);
      EXPECT_EQ(window->y, 0);
      EXPECT_EQ(window->width, session->width());
      EXPECT_EQ(window->height, session->height());
    }
    return saver;
  }

  std::vector<int> matching_ticks(
      std::int16_t mode, const Surface& desktop, int wanted,
      const std::function<void()>& between = [] {}) {
    return matching_show_ticks(*session, mode, desktop, wanted, between);
  }

  std::unique_ptr<WineSession> session;
};

TEST_F(SaverTest, FirstFramesOverBlackAreTheWalkInAndTheBearMoves) {
  session->store_setting("tiko speed", "50");  // a walk-in of 10 seconds
  Process saver = start_saver();
  const std::vector<int> ticks = matching_ticks(0, Surface(800, 600), 2);
  ASSERT_EQ(ticks.size(), 2u) << "screenshots in " << session->dir();
  EXPECT_LT(ticks[0], ticks[1]);
  session->input({"key", "x"});
  EXPECT_EQ(saver.wait_for_exit(10s), 0) << saver.output();
}

TEST_F(SaverTest, FirstFramesOverTheDesktopShowTheDesktopAsItWas) {
  const Surface desktop = test_desktop_picture(800, 600);
  session->set_desktop_picture(desktop);
  session->store_setting("tiko speed", "50");
  session->store_setting("kage mode", "1");
  Process saver = start_saver();
  // Between the screenshots the whole window is repainted from its persistent image.
  const std::vector<int> ticks = matching_ticks(1, desktop, 3, [&] {
    session->run("win_probe.exe", {"repaint", kSaverTitle});
  });
  ASSERT_EQ(ticks.size(), 3u) << "screenshots in " << session->dir();
  EXPECT_LT(ticks[0], ticks[1]);
  session->input({"click", "1"});
  EXPECT_EQ(saver.wait_for_exit(10s), 0) << saver.output();
}

struct Dismissal {
  const char* name;
  const char* mouse_mode;
  std::vector<std::vector<std::string>> input;  // xdotool commands, or {"close"}
  bool ends;
};

void PrintTo(const Dismissal& dismissal, std::ostream* out) {
  *out << dismissal.name;
}

class SaverDismissalTest : public SaverTest, public ::testing::WithParamInterface<Dismissal> {};

// Every way out ends with exit code 0 and the cursor set free; what does not end the saver
// leaves it running with the cursor still confined.
TEST_P(SaverDismissalTest, EndsOrGoesOnAndTheCursorIsFreeAfterwards) {
  const Dismissal& dismissal = GetParam();
  session->store_setting("mouse mode", dismissal.mouse_mode);
  Process saver = start_saver();
  ASSERT_TRUE(eventually([&] { return session->cursor_clip() == kConfined; }, 5s))
      << session->cursor_clip();
  for (const auto& command : dismissal.input) {
    if (command.front() == "close") {
      // The system closing the window, as at the end of a session.
      session->run("win_probe.exe", {"close", kSaverTitle});
    } else {
      session->input(command);
    }
  }
  if (dismissal.ends) {
    EXPECT_EQ(saver.wait_for_exit(10s), 0) << saver.output();
    EXPECT_EQ(session->cursor_clip(), kReleased);
  } else {
    EXPECT_FALSE(saver.wait_for_exit(1500ms)) << "ended by " << dismissal.name;
    EXPECT_EQ(session->cursor_clip(), kConfined);
    session->input({"key", "space"});
    EXPECT_EQ(saver.wait_for_exit(10s), 0) << saver.output();
    EXPECT_EQ(session->cursor_clip(), kReleased);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SaverDismissalTest,
    ::testing::Values(Dismissal{"KeyPress", "0", {{"key", "a"}}, true},
                      Dismissal{"AltF4IsAKeyPress", "1", {{"key", "alt+F4"}}, true},
                      Dismissal{"Click", "1", {{"click", "1"}}, true},
                      Dismissal{"RightClick", "0", {{"click", "3"}}, true},
                      Dismissal{"MouseMoveInMode0", "0", {{"mousemove", "290", "290"}}, true},
                      Dismissal{"MouseMoveInMode1",
                                "1",
                                {{"mousemove", "290", "290"}, {"mousemove", "260", "280"}},
                                false},
                      Dismissal{"CloseMessage", "0", {{"close"}}, true}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The system drops the confinement when another program takes the foreground, and another
// program may set the cursor free outright: either way the saver confines it again, and still
// leaves it free when it ends.
TEST_F(SaverTest, ConfinementUndoneFromOutsideComesBack) {
  session->store_setting("mouse mode", "1");
  Process saver = start_saver();
  ASSERT_TRUE(eventually([&] { return session->cursor_clip() == kConfined; }, 5s))
      << session->cursor_clip();

  // Set free while the saver holds the foreground, then while another program does.
  const auto set_free_and_wait = [&](const std::string& when) {
    for (int round = 0; round < 2; ++round) {
      ASSERT_EQ(session->run("win_probe.exe", {"unclip"}), 0);
      EXPECT_TRUE(eventually([&] { return session->cursor_clip() == kConfined; }, 5s))
          << "set free " << when << " (" << round << "): " << session->cursor_clip();
    }
  };
  set_free_and_wait("in the foreground");

  const std::string other_title = "Some other program";
  Process other = session->start("win_probe.exe", {"hold-window", other_title});
  ASSERT_TRUE(session->wait_for_window(other_title)) << other.output();
  EXPECT_TRUE(eventually([&] { return session->cursor_clip() == kConfined; }, 5s))
      << "after another program's window came up: " << session->cursor_clip();
  set_free_and_wait("behind another program");

  session->run("win_probe.exe", {"close", "other:" + other_title});
  EXPECT_TRUE(other.wait_for_exit(10s)) << other.output();
  EXPECT_TRUE(eventually([&] { return session->cursor_clip() == kConfined; }, 5s))
      << "after the other program's window went: " << session->cursor_clip();
  EXPECT_TRUE(saver.running());
  session->run("win_probe.exe", {"close", kSaverTitle});
  EXPECT_EQ(saver.wait_for_exit(10s), 0) << saver.output();
  EXPECT_EQ(session->cursor_clip(), kReleased);
}

TEST_F(SaverTest, SecondStartEndsAtOnceWhileTheSaverRuns) {
  Process saver = start_saver();
  for (const char* second : {"/s", "/c", "/p 0"}) {
    std::string output;
    EXPECT_EQ(session->run("nagiroo.scr", {second}, &output, 10s), 0) << second << output;
    EXPECT_FALSE(session->find_window("Nagiroo")) << second;
  }
  EXPECT_TRUE(saver.running());
  session->input({"key", "Escape"});
  EXPECT_EQ(saver.wait_for_exit(10s), 0) << saver.output();
}

// The Windows 95/98 password service, played by our password.cpl beside nagiroo.scr.
TEST_F(SaverTest, RefusedPasswordKeepsItRunningWithThePointerHiddenAndConsentEndsIt) {
  namespace fs = std::filesystem;
  // Windows 95/98 kept it in the system folder; that is the only place the saver loads it from.
  session->install_system_file(session->dir() / "password.cpl");
  const fs::path answer = session->dir() / "password-answer";
  const fs::path log = session->dir() / "password-log";
  std::ofstream(answer) << "0";
  Process saver = start_saver({{"NAGIROO_TEST_PASSWORD_ANSWER", answer.string()},
                               {"NAGIROO_TEST_PASSWORD_LOG", log.string()}});
  EXPECT_TRUE(eventually([&] { return session->pointer_hidden(); }, 5s));

  session->input({"click", "1"});
  ASSERT_TRUE(eventually([&] { return count_lines(read_file(log)) == 1; }, 10s)) << read_file(log);
  const std::string first = read_file(log);
  EXPECT_NE(first.find("owner window"), std::string::npos) << first;
  EXPECT_NE(first.find("pointer arrow"), std::string::npos) << first;  // visible during the check
  EXPECT_NE(first.find("answer refuse"), std::string::npos) << first;
  EXPECT_FALSE(saver.wait_for_exit(1s));
  EXPECT_TRUE(eventually([&] { return session->pointer_hidden(); }, 5s));
  EXPECT_EQ(session->cursor_clip(), kConfined);

  std::ofstream(answer) << "1";
  session->input({"key", "Return"});
  EXPECT_EQ(saver.wait_for_exit(10s), 0) << saver.output();
  EXPECT_EQ(count_lines(read_file(log)), 2) << read_file(log);
  EXPECT_EQ(session->cursor_clip(), kReleased);
}

// /a where the password services do not exist, and switches that match no mode: the program
// ends at once, shows nothing and leaves nothing behind.
// A password.cpl beside the program is not the system's and is never loaded.
TEST_F(SaverTest, PasswordServiceBesideTheProgramIsIgnored) {
  namespace fs = std::filesystem;
  fs::copy_file(session->dir() / "password.cpl", session->run_dir() / "password.cpl");
  const fs::path answer = session->dir() / "password-answer";
  const fs::path log = session->dir() / "password-log";
  std::ofstream(answer) << "0";
  Process saver = start_saver({{"NAGIROO_TEST_PASSWORD_ANSWER", answer.string()},
                               {"NAGIROO_TEST_PASSWORD_LOG", log.string()}});
  session->input({"key", "a"});
  EXPECT_EQ(saver.wait_for_exit(10s), 0) << saver.output();
  EXPECT_FALSE(fs::exists(log));
}

TEST_F(SaverTest, StartsThatOpenNoWindowEndAtOnce) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"/a"}, {"/a", "1234"}, {"/x"}, {"-s"}, {"s"}}) {
    std::string output;
    EXPECT_EQ(session->run("nagiroo.scr", args, &output, 15s), 0) << args.front() << output;
    EXPECT_EQ(session->cursor_clip(), kReleased);
  }
  EXPECT_TRUE(session->stored_settings().empty());
}

}  // namespace
}  // namespace nagiroo::wine_test
