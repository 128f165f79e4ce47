// nagiroo.scr under Wine with broken settings in the registry, a password check that refuses
// again and again, and the process killed from outside.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "test_support.h"

namespace nagiroo::wine_test {
namespace {

constexpr char kSaverTitle[] = "SAVER Screen";
const std::string kConfined = "clip 250 250 300 300";
const std::string kReleased = "clip 0 0 800 600";
const std::string kOptionKey = "HKCU\\Software\\Mopeton\\Option";

struct RegistryValue {
  std::string key;
  std::string type;  // REG_SZ, REG_DWORD, REG_BINARY, ...
  std::string data;
};

struct BrokenSettings {
  const char* name;
  std::vector<RegistryValue> values;
};

void PrintTo(const BrokenSettings& settings, std::ostream* out) {
  *out << settings.name;
}

class WineBrokenSettings : public ::testing::TestWithParam<BrokenSettings> {};

// Whatever the registry holds, the saver starts, runs and ends on a key with exit 0, and the
// values stay as they were: reading never writes.
TEST_P(WineBrokenSettings, SaverRunsAndEndsAndLeavesTheValues) {
  auto session = session_for_this_test();
  for (const RegistryValue& v : GetParam().values) {
    ASSERT_EQ(
        session->run("reg", {"add", kOptionKey, "/v", v.key, "/t", v.type, "/d", v.data, "/f"}), 0);
  }
  const auto before = session->stored_settings();
  Process saver = session->start("nagiroo.scr", {"/s"});
  ASSERT_TRUE(session->wait_for_window(kSaverTitle)) << saver.output();
  EXPECT_TRUE(eventually([&] { return session->cursor_clip() == kConfined; }, 5s));
  EXPECT_FALSE(saver.wait_for_exit(1000ms)) << "ended by itself: " << saver.output();
  session->input({"key", "space"});
  EXPECT_EQ(saver.wait_for_exit(10s), 0) << saver.output();
  EXPECT_EQ(session->cursor_clip(), kReleased);
  EXPECT_EQ(session->stored_settings(), before);
}

INSTANTIATE_TEST_SUITE_P(Registry, WineBrokenSettings,
                         ::testing::Values(BrokenSettings{"Words",
                                                          {{"mouse mode", "REG_SZ", "yes"},
                                                           {"tiko speed", "REG_SZ", "fast"},
                                                           {"kage mode", "REG_SZ", "two"}}},
                                           BrokenSettings{"Beyond16Bits",
                                                          {{"mouse mode", "REG_SZ", "65536"},
                                                           {"tiko speed", "REG_SZ", "99999"},
                                                           {"kage mode", "REG_SZ", "-32769"}}},
                                           BrokenSettings{"OutsideTheDialogRange",
                                                          {{"mouse mode", "REG_SZ", "7"},
                                                           {"tiko speed", "REG_SZ", "0"},
                                                           {"kage mode", "REG_SZ", "-1"}}},
                                           BrokenSettings{"NegativeSpeedAndEmptyTexts",
                                                          {{"mouse mode", "REG_SZ", ""},
                                                           {"tiko speed", "REG_SZ", "-5"},
                                                           {"kage mode", "REG_SZ", ""}}},
                                           BrokenSettings{"NumbersOfTheWrongType",
                                                          {{"mouse mode", "REG_DWORD", "1"},
                                                           {"tiko speed", "REG_DWORD", "35"},
                                                           {"kage mode", "REG_BINARY", "0102ff"}}},
                                           BrokenSettings{
                                               "ALongText",
                                               {{"tiko speed", "REG_SZ", std::string(4000, '7')}}}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The password service refusing ten times in a row, on clicks and keys: each asks once, the
// saver keeps running with the cursor confined, and the first consent ends it.
TEST(WineRefusedPassword, RefusedTenTimesKeepsRunningAndConsentEndsIt) {
  namespace fs = std::filesystem;
  auto session = session_for_this_test();
  session->install_system_file(session->dir() / "password.cpl");
  const fs::path answer = session->dir() / "password-answer";
  const fs::path log = session->dir() / "password-log";
  std::ofstream(answer) << "0";
  Process saver = session->start("nagiroo.scr", {"/s"},
                                 {{"NAGIROO_TEST_PASSWORD_ANSWER", answer.string()},
                                  {"NAGIROO_TEST_PASSWORD_LOG", log.string()}});
  ASSERT_TRUE(session->wait_for_window(kSaverTitle)) << saver.output();
  ASSERT_TRUE(eventually([&] { return session->pointer_hidden(); }, 5s));
  ASSERT_TRUE(eventually([&] { return session->cursor_clip() == kConfined; }, 5s));
  for (int refusal = 1; refusal <= 10; ++refusal) {
    session->input(refusal % 2 == 0 ? std::vector<std::string>{"key", "space"}
                                    : std::vector<std::string>{"click", "1"});
    ASSERT_TRUE(eventually([&] { return count_lines(read_file(log)) == refusal; }, 10s))
        << "refusal " << refusal << (saver.running() ? ", running" : ", ended") << ":\n"
        << read_file(log) << saver.output();
    EXPECT_TRUE(saver.running()) << "refusal " << refusal;
  }
  EXPECT_EQ(session->cursor_clip(), kConfined);
  std::ofstream(answer) << "1";
  session->input({"click", "1"});
  EXPECT_EQ(saver.wait_for_exit(10s), 0) << saver.output();
  EXPECT_EQ(count_lines(read_file(log)), 11) << read_file(log);
  EXPECT_EQ(session->cursor_clip(), kReleased);
}

// A check that takes its time, serving messages meanwhile as a password dialog does: the
// timer goes on ticking and clicks and keys arrive, but none of them opens a second check.
TEST(WineSlowPassword, EventsDuringTheCheckNeverOpenASecondOne) {
  namespace fs = std::filesystem;
  auto session = session_for_this_test();
  session->install_system_file(windows_build_dir() / "tests/reliability/wine_helpers/password.cpl");
  const fs::path answer = session->dir() / "password-answer";
  const fs::path log = session->dir() / "password-log";
  std::ofstream(answer) << "0";
  Process saver = session->start("nagiroo.scr", {"/s"},
                                 {{"NAGIROO_TEST_PASSWORD_ANSWER", answer.string()},
                                  {"NAGIROO_TEST_PASSWORD_LOG", log.string()}});
  ASSERT_TRUE(session->wait_for_window(kSaverTitle)) << saver.output();
  ASSERT_TRUE(eventually([&] { return session->pointer_hidden(); }, 5s));
  ASSERT_TRUE(eventually([&] { return session->cursor_clip() == kConfined; }, 5s));

  for (int round = 1; round <= 3; ++round) {
    session->input({"click", "1"});
    ASSERT_TRUE(eventually(
        [&] { return read_file(log).find("enter " + std::to_string(round)) != std::string::npos; },
        10s))
        << read_file(log);
    // While the check is open: the animation goes on,
    if (round == 1) {
      const Surface before = session->screenshot();
      std::this_thread::sleep_for(400ms);
      EXPECT_NE(session->screenshot(), before) << "no frame drawn during the check";
    }
    // and clicks and keys arrive.
    session->input({"click", "1"});
    session->input({"key", "space"});
    session->input({"click", "3"});
    ASSERT_TRUE(eventually(
        [&] { return read_file(log).find("leave " + std::to_string(round)) != std::string::npos; },
        10s))
        << read_file(log);
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(saver.running()) << "round " << round;
  }
  const std::string text = read_file(log);
  EXPECT_EQ(text.find("depth 2"), std::string::npos) << text;
  EXPECT_EQ(text.find("enter 4"), std::string::npos) << "a check opened by itself:\n" << text;
  EXPECT_EQ(session->cursor_clip(), kConfined);

  std::ofstream(answer) << "1";
  session->input({"key", "Return"});
  EXPECT_EQ(saver.wait_for_exit(10s), 0) << saver.output() << read_file(log);
  EXPECT_EQ(session->cursor_clip(), kReleased);
}

// Killed from outside, the program runs no code of its own; what the system does with the
// cursor confinement then is recorded.
TEST(WineKilledSaver, TerminatedFromOutsideEnds) {
  auto session = session_for_this_test();
  Process saver = session->start("nagiroo.scr", {"/s"});
  ASSERT_TRUE(session->wait_for_window(kSaverTitle)) << saver.output();
  ASSERT_TRUE(eventually([&] { return session->cursor_clip() == kConfined; }, 5s));
  std::string output;
  session->run("taskkill", {"/f", "/im", "nagiroo.scr"}, &output);
  EXPECT_TRUE(saver.wait_for_exit(10s)) << output;
  EXPECT_TRUE(session->wait_for_no_window(kSaverTitle, 5s));
  RecordProperty("clip_after_kill", session->cursor_clip());
}

// shcore.dll and ktmw32.dll beside nagiroo.scr, as a download folder may hold them: the saver
// (which asks shcore.dll for each monitor's DPI) and the dialog's OK (which asks ktmw32.dll for
// a registry transaction) load the system's own, and neither planted one runs. Wine (8.0) has no
// known DLLs: a bare "shcore.dll" found the planted copy first. For ktmw32.dll it takes its own
// built-in copy whatever the path, so there only shcore.dll shows the fault. (The helpers stay
// in their own folder: Wine's shell32, which win_probe uses, takes functions from shcore.dll.)
TEST(WinePlantedDll, NeitherTheSaverNorTheDialogLoadsADllFromItsOwnFolder) {
  namespace fs = std::filesystem;
  auto session = session_for_this_test();
  session->set_language("ja_JP.UTF-8");
  const fs::path planted = windows_build_dir() / "tests/reliability/wine_helpers/planted";
  const fs::path download = session->dir() / "download";
  fs::create_directories(download);
  fs::copy_file(session->run_dir() / "nagiroo.scr", download / "nagiroo.scr");
  for (const char* dll : {"shcore.dll", "ktmw32.dll"}) fs::copy_file(planted / dll, download / dll);
  const fs::path log = session->dir() / "planted-log";
  const std::map<std::string, std::string> logged{{"NAGIROO_TEST_PLANTED_LOG", log.string()}};
  const std::string program = (download / "nagiroo.scr").string();

  Process saver = session->start(program, {"/s"}, logged);
  ASSERT_TRUE(session->wait_for_window(kSaverTitle)) << saver.output();
  ASSERT_TRUE(eventually([&] { return session->cursor_clip() == kConfined; }, 5s));
  session->input({"key", "space"});
  EXPECT_EQ(saver.wait_for_exit(10s), 0) << saver.output();

  Process dialog = session->start(program, {"/c"}, logged);
  const auto window = session->wait_for_window("Nagiroo");
  ASSERT_TRUE(window) << dialog.output();
  const auto click_at = [&](int x, int y) {
    session->input({"mousemove", std::to_string(window->x + x), std::to_string(window->y + y)});
    session->input({"click", "1"});
  };
  click_at(2, 2);      // the keyboard goes where the pointer is
  click_at(436, 136);  // OK
  EXPECT_EQ(dialog.wait_for_exit(10s), 0) << dialog.output();
  EXPECT_FALSE(session->stored_settings().empty()) << "OK saved nothing";
  EXPECT_EQ(read_file(log), "");

  // The planted shcore.dll does run once loaded by its path; what Wine does with a planted
  // ktmw32.dll loaded by its path is recorded.
  for (const std::string dll : {"shcore.dll", "ktmw32.dll"}) {
    fs::remove(log);
    Process loader = session->start(
        "rundll32", {WineSession::windows_path(download / dll) + ",GetDpiForMonitor"}, logged);
    loader.wait_for_exit(30s);
    if (dll == "shcore.dll") {
      EXPECT_EQ(count_lines(read_file(log)), 1) << "the planted shcore.dll never runs";
    } else {
      RecordProperty("planted_ktmw32_runs_when_loaded_by_path", count_lines(read_file(log)));
    }
  }
}

// Preview handles that cannot name a window: too large for 32 bits, negative, not a number.
TEST(WineBadPreviewHandle, EndsAndShowsNothing) {
  auto session = session_for_this_test();
  for (const char* handle : {"99999999999999999999", "4294967297", "-1", "abc"}) {
    std::string output;
    EXPECT_EQ(session->run("nagiroo.scr", {"/p", handle}, &output, 15s), 0) << handle << output;
    EXPECT_FALSE(session->find_window(kSaverTitle)) << handle;
  }
}

}  // namespace
}  // namespace nagiroo::wine_test
