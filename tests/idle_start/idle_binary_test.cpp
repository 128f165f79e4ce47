// `nagiroo --idle`, --install-autostart and --remove-autostart as a person runs them: the
// errors of bad minutes, the entry that runs this very binary, and the real saver started
// on an idle Xvfb, ended by a key, and started again.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "idle_start/session_fixtures.h"

namespace nagiroo::idle_test {
namespace {

std::string read_text(const std::filesystem::path& path) {
  // A file that cannot be opened reads as "". savers_of needs that when a process ends between the
  // listing and the read.
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(IdleBinary, BadMinutesAreAUsageErrorThatNamesThem) {
  for (const char* minutes : {"0", "-1", "abc", "1e3", "0,5", "1441"}) {
    Child nagiroo({NAGIROO_BINARY, "--idle", minutes}, {{"LC_ALL", "C"}});
    EXPECT_EQ(nagiroo.wait_for_exit(10s), 1) << minutes;
    const std::string errors = nagiroo.errors();
    EXPECT_TRUE(errors.starts_with("nagiroo: --idle takes minutes")) << errors;
    EXPECT_NE(errors.find(std::string("not '") + minutes + "'"), std::string::npos) << errors;
    EXPECT_NE(errors.find("usage: nagiroo"), std::string::npos) << errors;
  }
}

TEST(IdleBinary, TheAutostartEntryRunsThisBinaryAndGoesAgain) {
  const std::filesystem::path config = scratch_folder("nagiroo-idle-config");
  const std::filesystem::path entry = config / "autostart" / "nagiroo.desktop";
  // Both runs get the same XDG_CONFIG_HOME, so the removal looks where the install wrote, inside
  // the scratch folder.
  const Child::Environment environment{{"LC_ALL", "C"}, {"XDG_CONFIG_HOME", config.string()}};
  Child install({NAGIROO_BINARY, "--install-autostart", "0.5"}, environment);
  EXPECT_EQ(install.wait_for_exit(10s), 0) << install.errors();
  const std::string text = read_text(entry);
  // The entry is expected to hold the path with its links resolved.
  const std::string binary = std::filesystem::canonical(NAGIROO_BINARY).string();
  EXPECT_NE(text.find("\nExec=" + binary + " --idle 0.5\n"), std::string::npos) << text;

  Child remove({NAGIROO_BINARY, "--remove-autostart"}, environment);
  EXPECT_EQ(remove.wait_for_exit(10s), 0) << remove.errors();
  EXPECT_FALSE(std::filesystem::exists(entry));
  std::filesystem::remove_all(config);
}

// The children of `parent` whose command line is that of the saver.
std::vector<pid_t> savers_of(pid_t parent) {
  std::vector<pid_t> savers;
  for (const auto& process : std::filesystem::directory_iterator("/proc")) {
    const std::string name = process.path().filename().string();
    // Only the all-digit names in /proc are processes.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = read_text(process.path() / "stat");
    // The second field of stat is the program's name in parentheses, which may itself hold blanks
    // or ')'. Reading on from the last ')' avoids it: "42 (a) b) S 7" gives state S and parent 7.
    const std::size_t end = stat.rfind(')');
    if (end == std::string::npos) continue;
    std::istringstream fields(stat.substr(end + 2));
    char state = 0;
    pid_t ppid = 0;
    fields >> state >> ppid;
    std::string command = read_text(process.path() / "cmdline");
    // A zombie has already ended and does not count. Each argument in cmdline ends in a NUL, so
    // this asks for a last argument of exactly "/s"; the length 4 keeps the literal from being cut
    // at its first NUL.
    if (ppid == parent && state != 'Z' && command.ends_with(std::string("\0/s\0", 4))) {
      savers.push_back(static_cast<pid_t>(std::stol(name)));
    }
  }
  return savers;
}

TEST(IdleBinary, StartsTheRealSaverOnAnIdleDisplayAndAgainAfterAKey) {
  SessionBusDaemon bus;
  PrivateXvfb xvfb;
  const Child::Environment environment{
      {"DISPLAY", xvfb.name()},          {"DBUS_SESSION_BUS_ADDRESS", bus.address()},
      {"WAYLAND_DISPLAY", std::nullopt}, {"XSCREENSAVER_WINDOW", std::nullopt},
      {"NAGIROO_BACKEND", std::nullopt}, {"LC_ALL", "C"}};
  // 1.2 seconds.
  Child watch({NAGIROO_BINARY, "--idle", "0.02"}, environment);
  std::vector<pid_t> first;
  // The condition also stores the pids it found, which the later waits compare against.
  ASSERT_TRUE(wait_until([&] { return !(first = savers_of(watch.pid())).empty(); }, 10s))
      << watch.errors();
  // The saver shows and takes the keyboard; a key ends it.
  std::this_thread::sleep_for(1500ms);
  Child key({"xdotool", "key", "x"}, {{"DISPLAY", xvfb.name()}});
  EXPECT_EQ(key.wait_for_exit(5s), 0);
  ASSERT_TRUE(wait_until(
      [&] {
        // The next saver may start 1.2 seconds after the key, so the moment without one can fall
        // between two looks; a changed list counts as well.
        const std::vector<pid_t> now = savers_of(watch.pid());
        return now.empty() || now != first;
      },
      10s));
  std::vector<pid_t> second;
  EXPECT_TRUE(wait_until(
      [&] { return !(second = savers_of(watch.pid())).empty() && second != first; }, 10s))
      << watch.errors();
  watch.send_signal(SIGTERM);
  // 128 plus the signal's number is how a shell reports a program ended by it: 143 for SIGTERM.
  EXPECT_EQ(watch.wait_for_exit(10s), 128 + SIGTERM);
  // The watch ended its saver and reaped it.
  for (const pid_t saver : second) {
    // A process that has ended but was not reaped keeps its folder in /proc, so a missing folder
    // proves both.
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(saver))) << saver;
  }
}

}  // namespace
}  // namespace nagiroo::idle_test
