// How nagiroo.scr starts under Wine when other programs' windows share its titles, and when
// several starts come at the same moment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace nagiroo::wine_test {
namespace {

constexpr char kSaverTitle[] = "SAVER Screen";
constexpr char kDialogTitle[] = "Nagiroo";

int windows_titled(WineSession& session, const std::string& title) {
  std::string output;
  session.run("win_probe.exe", {"count", title}, &output);
  const auto at = output.find("count ");
  return at == std::string::npos ? -1 : std::stoi(output.substr(at + 6));
}

// Another program's window titled "Nagiroo" or "SAVER Screen" is not a copy of this one:
// the saver and the dialog still start.
TEST(WineForeignWindow, NeverStopsTheSaverOrTheDialog) {
  auto session = session_for_this_test();
  for (const char* foreign : {kDialogTitle, kSaverTitle}) {
    SCOPED_TRACE(foreign);
    Process other = session->start("win_probe.exe", {"hold-window", foreign});
    ASSERT_TRUE(eventually([&] { return windows_titled(*session, foreign) == 1; }, 20s))
        << other.output();
    for (const char* mode : {"/c", "/s"}) {
      SCOPED_TRACE(mode);
      const std::string ours = std::string(mode) == "/c" ? kDialogTitle : kSaverTitle;
      const int expected = ours == foreign ? 2 : 1;
      Process program = session->start("nagiroo.scr", {mode});
      EXPECT_TRUE(eventually([&] { return windows_titled(*session, ours) == expected; }, 20s))
          << program.output();
      if (ours == kSaverTitle) {
        // The window is counted once made, before it shows; a key ends it once it shows.
        EXPECT_TRUE(eventually(
            [&] {
              session->input({"key", "a"});
              return program.wait_for_exit(2s).has_value();
            },
            20s));
      } else {
        session->run("win_probe.exe", {"close", kDialogTitle});
      }
      EXPECT_EQ(program.wait_for_exit(15s), 0) << program.output();
    }
    EXPECT_TRUE(other.running()) << "the other program's window went";
    session->run("win_probe.exe", {"close", std::string("other:") + foreign});
    other.wait_for_exit(10s);
  }
}

// Four starts at the same moment, three rounds: one saver each time; the others end at once.
TEST(WineRacingStarts, FourSaversAtOnceGiveExactlyOne) {
  auto session = session_for_this_test();
  for (int round = 0; round < 3; ++round) {
    std::vector<Process> starts;
    for (int j = 0; j < 4; ++j) starts.push_back(session->start("nagiroo.scr", {"/s"}));
    ASSERT_TRUE(session->wait_for_window(kSaverTitle)) << "round " << round;
    int ended = 0;
    EXPECT_TRUE(eventually(
        [&] {
          ended = 0;
          for (Process& p : starts) ended += p.running() ? 0 : 1;
          return ended == 3;
        },
        20s))
        << "round " << round << ": " << 4 - ended << " still running";
    EXPECT_EQ(windows_titled(*session, kSaverTitle), 1) << "round " << round;
    Process* saver = nullptr;
    for (Process& p : starts) {
      if (p.running()) saver = &p;
    }
    ASSERT_NE(saver, nullptr);
    // A key ends it once its window shows on the screen.
    EXPECT_TRUE(eventually(
        [&] {
          session->input({"key", "a"});
          return saver->wait_for_exit(2s).has_value();
        },
        20s))
        << "round " << round;
    for (Process& p : starts) EXPECT_EQ(p.wait_for_exit(15s), 0) << "round " << round;
    EXPECT_TRUE(session->wait_for_no_window(kSaverTitle, 10s));
  }
}

}  // namespace
}  // namespace nagiroo::wine_test
