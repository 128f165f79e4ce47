// The idle watch on a private Xvfb and session bus: it starts the saver once the display has
// had no input for the threshold, and again each time it has ended; input, a player's
// inhibition and GNOME's session manager hold it off; another screen saver is left alone.
#include <gtest/gtest.h>
#include <signal.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <thread>

#include "idle_start/session_fixtures.h"

namespace nagiroo::idle_test {
namespace {

constexpr std::chrono::milliseconds kThreshold = 1500ms;

class IdleWatch : public ::testing::Test {
 protected:
  Child::Environment environment() const {
    return {{"DISPLAY", xvfb_.name()},
            {"DBUS_SESSION_BUS_ADDRESS", bus_.address()},
            {"WAYLAND_DISPLAY", std::nullopt},
            {"LC_ALL", "C"},
            {"LANGUAGE", std::nullopt}};
  }
  std::unique_ptr<Child> start_watch(const Child::Environment& changes = {}) const {
    Child::Environment environment = this->environment();
    for (const auto& [name, value] : changes) environment[name] = value;
    return std::make_unique<Child>(
        std::vector<std::string>{NAGIROO_IDLE_WATCH_PROBE, std::to_string(kThreshold.count()),
                                 saver_.program().string()},
        environment);
  }
  void move_pointer(int x) const {
    Child xdotool({"xdotool", "mousemove", std::to_string(x), "10"}, {{"DISPLAY", xvfb_.name()}});
    ASSERT_EQ(xdotool.wait_for_exit(5s), 0);
  }
  bool saver_starts_within(std::size_t count, std::chrono::milliseconds timeout) const {
    return wait_until([&] { return saver_.starts().size() >= count; }, timeout);
  }

  SessionBusDaemon bus_;
  PrivateXvfb xvfb_;
  StandInSaver saver_{1000ms};
};

// Seconds the watch took for each start after the one before ended (the first: after the
// watch began, as no input came since).
TEST_F(IdleWatch, StartsTheSaverAfterTheThresholdAndAgainAfterEachEnd) {
  move_pointer(5);
  const double begun = monotonic_seconds();
  const auto watch = start_watch();
  ASSERT_TRUE(saver_starts_within(3, 15s)) << watch->errors();
  const std::vector<double> starts = saver_.starts();
  const double threshold = static_cast<double>(kThreshold.count()) / 1000.0;
  // /proc/uptime has hundredths of seconds.
  EXPECT_GE(starts[0] - begun, threshold - 0.02);
  for (std::size_t i = 1; i < starts.size(); ++i) {
    // The stand-in saver runs for a second; then the threshold passes again.
    EXPECT_GE(starts[i] - starts[i - 1], 1.0 + threshold - 0.02) << "start " << i;
    EXPECT_LT(starts[i] - starts[i - 1], 1.0 + threshold + 1.5) << "start " << i;
  }
  EXPECT_EQ(watch->errors(), "");
}

// A person moving the pointer now and then keeps it off, and so does a player that resets
// the X server's own screen saver as it plays (as mpv and SDL do); once they stop, it comes.
TEST_F(IdleWatch, InputAndServerResetsHoldItOff) {
  struct Case {
    const char* what;
    std::vector<std::string> command;
  };
  for (const Case& c : {Case{"the pointer moving", {"xdotool", "mousemove_relative", "3", "0"}},
                        Case{"a player resetting the server's saver", {"xset", "s", "reset"}}}) {
    SCOPED_TRACE(c.what);
    StandInSaver saver(1000ms);
    const auto watch = std::make_unique<Child>(
        std::vector<std::string>{NAGIROO_IDLE_WATCH_PROBE, std::to_string(kThreshold.count()),
                                 saver.program().string()},
        environment());
    for (int i = 0; i < 8; ++i) {
      Child activity(c.command, {{"DISPLAY", xvfb_.name()}});
      ASSERT_EQ(activity.wait_for_exit(5s), 0);
      std::this_thread::sleep_for(500ms);
    }
    EXPECT_TRUE(saver.starts().empty()) << "started during " << c.what;
    EXPECT_TRUE(wait_until([&] { return !saver.starts().empty(); }, 5s)) << watch->errors();
  }
}

// What a player does: Inhibit while it plays, UnInhibit with the cookie after.
std::uint32_t inhibit(sd_bus* bus, const char* path) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  std::uint32_t cookie = 0;
  const int result =
      sd_bus_call_method(bus, "org.freedesktop.ScreenSaver", path, "org.freedesktop.ScreenSaver",
                         "Inhibit", &error, &reply, "ss", "a player", "playing a film");
  EXPECT_GE(result, 0) << (error.message != nullptr ? error.message : "");
  if (result >= 0) sd_bus_message_read(reply, "u", &cookie);
  sd_bus_message_unref(reply);
  sd_bus_error_free(&error);
  return cookie;
}

int uninhibit(sd_bus* bus, std::uint32_t cookie) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  const int result =
      sd_bus_call_method(bus, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                         "org.freedesktop.ScreenSaver", "UnInhibit", &error, nullptr, "u", cookie);
  sd_bus_error_free(&error);
  return result;
}

bool name_owned(sd_bus* bus, const char* name) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  int owned = 0;
  if (sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                         "org.freedesktop.DBus", "NameHasOwner", &error, &reply, "s", name) >= 0) {
    sd_bus_message_read(reply, "b", &owned);
  }
  sd_bus_message_unref(reply);
  sd_bus_error_free(&error);
  return owned != 0;
}

// An inhibition holds the saver off for as long as its cookie is held; only its own caller
// can end it; and a caller that leaves the bus without a word ends its inhibitions too.
TEST_F(IdleWatch, APlayersInhibitionHoldsItOffUntilReleasedOrGone) {
  const auto watch = start_watch();
  sd_bus* player = bus_.connect();
  sd_bus* stranger = bus_.connect();
  ASSERT_TRUE(wait_until([&] { return name_owned(player, "org.freedesktop.ScreenSaver"); }, 5s))
      << watch->errors();
  const std::uint32_t cookie = inhibit(player, "/org/freedesktop/ScreenSaver");
  const std::uint32_t second = inhibit(player, "/ScreenSaver");
  EXPECT_NE(cookie, 0U);
  EXPECT_NE(cookie, second);
  std::this_thread::sleep_for(kThreshold + 1500ms);
  EXPECT_TRUE(saver_.starts().empty()) << "started while inhibited";

  EXPECT_LT(uninhibit(stranger, cookie), 0) << "another caller ended the player's inhibition";
  EXPECT_LT(uninhibit(player, 12345), 0) << "a cookie never given was taken";
  EXPECT_GE(uninhibit(player, cookie), 0);
  std::this_thread::sleep_for(1000ms);
  EXPECT_TRUE(saver_.starts().empty()) << "started while the second inhibition held";

  // The player crashes: its connection goes, the second cookie with it.
  sd_bus_flush_close_unref(player);
  EXPECT_TRUE(saver_starts_within(1, 3s)) << watch->errors();
  sd_bus_flush_close_unref(stranger);
}

// Whoever owns org.freedesktop.ScreenSaver first (xfce4-screensaver, KDE) starts the savers.
TEST_F(IdleWatch, LeavesTheSessionToAnotherOwnerOfTheScreenSaverName) {
  sd_bus* other = bus_.connect();
  ASSERT_GE(sd_bus_request_name(other, "org.freedesktop.ScreenSaver", 0), 0);
  const auto watch = start_watch();
  EXPECT_EQ(watch->wait_for_exit(5s), 0);
  EXPECT_NE(watch->errors().find("another screen saver owns org.freedesktop.ScreenSaver"),
            std::string::npos)
      << watch->errors();
  std::this_thread::sleep_for(kThreshold);
  EXPECT_TRUE(saver_.starts().empty());
  sd_bus_flush_close_unref(other);
}

// XScreenSaver's daemon, run by the user as a session starts it.
TEST_F(IdleWatch, LeavesTheSessionToXScreenSaver) {
  const std::filesystem::path home = scratch_folder("nagiroo-idle-xscreensaver");
  hand_to_test_user(home);
  Child xscreensaver(as_test_user({"xscreensaver", "-no-splash"}),
                     {{"DISPLAY", xvfb_.name()}, {"HOME", home.string()}});
  // Its window, as xscreensaver-command finds it.
  const bool up = wait_until(
      [&] {
        Child command(as_test_user({"xscreensaver-command", "-time"}),
                      {{"DISPLAY", xvfb_.name()}, {"HOME", home.string()}});
        return command.wait_for_exit(5s) == 0;
      },
      20s);
  ASSERT_TRUE(up) << xscreensaver.errors();
  const auto watch = start_watch();
  EXPECT_EQ(watch->wait_for_exit(5s), 0);
  EXPECT_NE(watch->errors().find("XScreenSaver runs in this session"), std::string::npos)
      << watch->errors();
  EXPECT_TRUE(saver_.starts().empty());
  xscreensaver.send_signal(SIGTERM);
  xscreensaver.wait_for_exit(5s);
  std::filesystem::remove_all(home);
}

// Without a display, a compositor or GNOME's monitor nothing can tell idleness: one line.
TEST_F(IdleWatch, ASessionWithNoWayToTellIdlenessIsOneLineAndExit1) {
  for (const Child::Environment& session :
       {Child::Environment{{"DISPLAY", std::nullopt}},
        Child::Environment{{"DISPLAY", std::nullopt},
                           {"WAYLAND_DISPLAY", "no-such-compositor"},
                           {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"}}}) {
    const auto watch = start_watch(session);
    EXPECT_EQ(watch->wait_for_exit(5s), 1);
    const std::string errors = watch->errors();
    EXPECT_NE(errors.find("this session tells no program how long its user has been idle"),
              std::string::npos)
        << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  }
}

// Without a session bus it still starts the saver, and says what it cannot do.
TEST_F(IdleWatch, WithoutASessionBusStartsAndSaysPlayersCannotHoldItOff) {
  const auto watch = start_watch({{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"},
                                  {"XDG_RUNTIME_DIR", "/nonexistent"}});
  EXPECT_TRUE(saver_starts_within(1, 5s)) << watch->errors();
  EXPECT_NE(watch->errors().find("no session bus"), std::string::npos) << watch->errors();
}

// A termination signal ends the watch and the saver it runs.
TEST_F(IdleWatch, ATerminationSignalEndsTheSaverToo) {
  StandInSaver long_saver(60s);
  const auto watch = std::make_unique<Child>(
      std::vector<std::string>{NAGIROO_IDLE_WATCH_PROBE, "200", long_saver.program().string()},
      environment());
  ASSERT_TRUE(wait_until([&] { return long_saver.running(); }, 5s)) << watch->errors();
  watch->send_signal(SIGTERM);
  EXPECT_EQ(watch->wait_for_exit(5s), 128 + SIGTERM);
  EXPECT_TRUE(wait_until([&] { return !long_saver.running(); }, 2s));
}

// GNOME's session: org.gnome.Mutter.IdleMonitor's idle time and org.gnome.SessionManager's
// inhibitions, served here as gnome-shell and gnome-session serve them.
class GnomeSession {
 public:
  explicit GnomeSession(const SessionBusDaemon& bus) : bus_(bus.connect()) {
    static const sd_bus_vtable kMonitor[] = {
        SD_BUS_VTABLE_START(0), SD_BUS_METHOD("GetIdletime", "", "t", &GnomeSession::idle_time, 0),
        SD_BUS_VTABLE_END};
    static const sd_bus_vtable kManager[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("IsInhibited", "u", "b", &GnomeSession::is_inhibited, 0), SD_BUS_VTABLE_END};
    sd_bus_add_object_vtable(bus_, nullptr, "/org/gnome/Mutter/IdleMonitor/Core",
                             "org.gnome.Mutter.IdleMonitor", kMonitor, this);
    sd_bus_add_object_vtable(bus_, nullptr, "/org/gnome/SessionManager", "org.gnome.SessionManager",
                             kManager, this);
    sd_bus_request_name(bus_, "org.gnome.Mutter.IdleMonitor", 0);
    sd_bus_request_name(bus_, "org.gnome.SessionManager", 0);
    serving_ = std::thread([this] {
      while (!ending_) {
        while (sd_bus_process(bus_, nullptr) > 0) {
        }
        sd_bus_wait(bus_, 50000);
      }
    });
  }
  ~GnomeSession() {
    ending_ = true;
    serving_.join();
    sd_bus_flush_close_unref(bus_);
  }
  GnomeSession(const GnomeSession&) = delete;
  GnomeSession& operator=(const GnomeSession&) = delete;

  std::atomic<std::uint64_t> idle_ms{0};
  std::atomic<std::uint32_t> inhibited_flags{0};
  std::atomic<int> asked_flags{-1};

 private:
  static int idle_time(sd_bus_message* message, void* self, sd_bus_error*) {
    return sd_bus_reply_method_return(message, "t",
                                      static_cast<GnomeSession*>(self)->idle_ms.load());
  }
  static int is_inhibited(sd_bus_message* message, void* self, sd_bus_error*) {
    auto& session = *static_cast<GnomeSession*>(self);
    std::uint32_t flags = 0;
    sd_bus_message_read(message, "u", &flags);
    session.asked_flags = static_cast<int>(flags);
    return sd_bus_reply_method_return(message, "b", (flags & session.inhibited_flags) != 0);
  }
  sd_bus* bus_;
  std::atomic<bool> ending_{false};
  std::thread serving_;
};

TEST_F(IdleWatch, OnGnomeFollowsMuttersIdleTimeAndTheSessionsInhibitions) {
  GnomeSession gnome(bus_);
  // GNOME's idle time, not the X server's, counts: the X display sees no input at all here.
  const auto watch = start_watch();
  std::this_thread::sleep_for(kThreshold + 1000ms);
  EXPECT_TRUE(saver_.starts().empty()) << "started while GNOME said the user is active";
  // An inhibition of idleness (gnome-session's flag 8) holds it off; one of logging out not.
  gnome.inhibited_flags = 8;
  gnome.idle_ms = 60000;
  std::this_thread::sleep_for(2500ms);
  EXPECT_TRUE(saver_.starts().empty()) << "started while GNOME's session inhibited idleness";
  EXPECT_EQ(gnome.asked_flags, 8);
  gnome.inhibited_flags = 1;
  EXPECT_TRUE(saver_starts_within(1, 8s)) << watch->errors();
  sd_bus* observer = bus_.connect();
  EXPECT_FALSE(name_owned(observer, "org.freedesktop.ScreenSaver"))
      << "on GNOME the shell's own name is not taken";
  sd_bus_flush_close_unref(observer);
}

}  // namespace
}  // namespace nagiroo::idle_test
