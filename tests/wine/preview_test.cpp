// nagiroo.scr /p under Wine: the saver window inside a host window of ours, and the end of the
// saver when that window goes.
//
// Wine does not put the drawing of a child window on the screen when its parent belongs to
// another process, so the still picture cannot be seen here; its composition is the engine's
// (tested with the engine) and the desktop capture and painting are those of /s (tested with
// screenshots there). What is Windows' own here is tested: the window, its place and its end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "test_support.h"

namespace nagiroo::wine_test {
namespace {

TEST(PreviewTest, LivesInsideTheHostWindowAndEndsWithIt) {
  auto session = session_for_this_test();
  session->store_setting("kage mode", "1");
  const std::filesystem::path close_file = session->dir() / "close-host";

  Process host = session->start("preview_host.exe",
                                {WineSession::windows_path(session->run_dir() / "nagiroo.scr"),
                                 WineSession::windows_path(close_file)});
  const auto window = session->wait_for_window("Preview Host");
  ASSERT_TRUE(window) << host.output();
  EXPECT_EQ(window->width, 152);
  EXPECT_EQ(window->height, 112);

  // The saver window, titled "SAVER Screen", is a visible child covering the host from its corner.
  std::string controls;
  const bool child_shown = eventually(
      [&] {
        session->run("win_probe.exe", {"controls", "Preview Host"}, &controls);
        return controls.find("NagirooSaverWindow|0 0 152 112|") != std::string::npos &&
               controls.find("|visible|") != std::string::npos;
      },
      15s);
  EXPECT_TRUE(child_shown) << controls;
  EXPECT_NE(controls.find("|SAVER Screen"), std::string::npos) << controls;
  unsigned long style = 0;
  const auto at = controls.find("|style ");
  if (at != std::string::npos) style = std::stoul(controls.substr(at + 7, 8), nullptr, 16);
  EXPECT_EQ(style & 0xC0000000UL, 0x40000000UL) << "WS_CHILD without WS_POPUP";

  // The preview does not count as a running saver: the dialog and the saver still start.
  Process dialog = session->start("nagiroo.scr", {"/c"});
  EXPECT_TRUE(session->wait_for_window("Nagiroo"));
  session->run("win_probe.exe", {"close", "Nagiroo"});
  EXPECT_EQ(dialog.wait_for_exit(10s), 0);

  std::ofstream(close_file) << "close";
  EXPECT_EQ(host.wait_for_exit(20s), 0) << host.output();
  EXPECT_NE(host.output().find("saver ended exit 0"), std::string::npos) << host.output();
}

// A small number is no sure example: a handle whose upper half is 0 stands for whichever
// window has that lower half (Wine 10 has one at 77). The handle of a window just destroyed
// names none, on Windows as on Wine.
TEST(PreviewTest, AHandleThatNamesNoWindowEndsAtOnce) {
  auto session = session_for_this_test();
  std::string gone;
  ASSERT_EQ(session->run("win_probe.exe", {"gone-window"}, &gone), 0) << gone;
  const auto at = gone.find("handle ");
  ASSERT_NE(at, std::string::npos) << gone;
  const std::string handle = std::to_string(std::stol(gone.substr(at + 7)));
  for (const std::string& argument :
       {std::string("/p 0"), std::string("/p 123456"), "/p " + handle, "/p:" + handle}) {
    std::string output;
    EXPECT_EQ(session->run("nagiroo.scr", {argument}, &output, 15s), 0) << argument << output;
  }
}

}  // namespace
}  // namespace nagiroo::wine_test
