// org.freedesktop.ScreenSaver on the session bus, for an X11 session that has no screen-saver
// daemon: video players and presentations call Inhibit while they play, and UnInhibit with the
// cookie it gave them after. An inhibition also ends when the connection that made it leaves
// the bus, so a player that crashes does not keep the saver off for ever.
#pragma once

#include <systemd/sd-bus.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/idle_start/session_bus.h"

namespace nagiroo::idle_start {

class ScreenSaverService {
 public:
  enum class Claim { owned, taken_by_another, failed };
  // Owns the name on `bus` and serves it at /org/freedesktop/ScreenSaver and /ScreenSaver
  // (players use either); `claim` says whether it worked and, if not, why.
  ScreenSaverService(SessionBus& bus, Claim& claim);
  ~ScreenSaverService();
  ScreenSaverService(const ScreenSaverService&) = delete;
  ScreenSaverService& operator=(const ScreenSaverService&) = delete;

  // Whether some connection on the bus holds an inhibition now.
  bool inhibited() const { return !inhibitions_.empty(); }

  // The most inhibitions held at once: a caller that never lets go runs into an error, not
  // into all of memory.
  static constexpr std::size_t kMostInhibitions = 1024;

 private:
  static int inhibit(sd_bus_message* message, void* self, sd_bus_error* error);
  static int uninhibit(sd_bus_message* message, void* self, sd_bus_error* error);
  static int name_owner_changed(sd_bus_message* message, void* self, sd_bus_error* error);

  SessionBus& bus_;
  sd_bus_slot* objects_[2] = {nullptr, nullptr};
  sd_bus_slot* owner_match_ = nullptr;
  std::map<std::uint32_t, std::string> inhibitions_;  // cookie -> the caller's unique name
  std::uint32_t last_cookie_ = 0;
};

}  // namespace nagiroo::idle_start
