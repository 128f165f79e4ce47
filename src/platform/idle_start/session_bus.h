// The user's session bus through sd-bus: the calls the idle watch makes on it, and its
// descriptor for the watch's poll.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct sd_bus;

namespace nagiroo::idle_start {

class SessionBus {
 public:
  // The bus of $DBUS_SESSION_BUS_ADDRESS (or $XDG_RUNTIME_DIR/bus); nullptr when there is none.
  static std::unique_ptr<SessionBus> open();
  ~SessionBus();
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  sd_bus* get() const { return bus_; }
  int fd() const;
  // The events to poll its descriptor for.
  short events() const;
  // How long a poll may wait before sd-bus has work of its own (a call's deadline): -1 none.
  int timeout_ms() const;
  // Handles everything waiting. false once the bus has hung up.
  bool process();

  // Whether some connection owns the name.
  bool has_owner(const std::string& name) const;
  // GNOME's idle time from org.gnome.Mutter.IdleMonitor; nullopt when the call fails.
  std::optional<std::chrono::milliseconds> mutter_idle_time() const;
  // Whether org.gnome.SessionManager holds an inhibition of idleness (flag 8); false where
  // no session manager answers.
  bool gnome_idle_inhibited() const;

 private:
  explicit SessionBus(sd_bus* bus) : bus_(bus) {}
  sd_bus* bus_;
};

}  // namespace nagiroo::idle_start
