/*
 * Wraps one sd-bus connection for a caller that runs its own poll loop. That loop polls with fd,
 * events and timeout_ms, then calls process, which runs the registered handlers. The questions
 * about names, idle time and inhibitions are blocking calls, and each turns a failure into a plain
 * "no" or an empty value.
 */
#include "platform/idle_start/session_bus.h"

#include <poll.h>
#include <systemd/sd-bus.h>

#include <limits>

namespace nagiroo::idle_start {
namespace {

// A reply and an error that free themselves.
struct Call {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  Call() = default;
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;
  // Both calls accept a value that was never filled in, so this holds whether the method call
  // succeeded or failed.
  ~Call() {
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
  }
};

}  // namespace

std::unique_ptr<SessionBus> SessionBus::open() {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) return nullptr;
  // A session service that hangs must not hold the watch for long.
  sd_bus_set_method_call_timeout(bus, 5000000);
  // The constructor is private, out of reach of std::make_unique.
  return std::unique_ptr<SessionBus>(new SessionBus(bus));
}

SessionBus::~SessionBus() {
  sd_bus_flush_close_unref(bus_);
}

int SessionBus::fd() const {
  return sd_bus_get_fd(bus_);
}

short SessionBus::events() const {
  const int events = sd_bus_get_events(bus_);
  // If sd-bus reports an error, the descriptor is still polled for reading, so that the loop can
  // wake and process() can find the fault.
  return static_cast<short>(events < 0 ? POLLIN : events);
}

int SessionBus::timeout_ms() const {
  std::uint64_t deadline = 0;
  if (sd_bus_get_timeout(bus_, &deadline) <= 0 ||
      deadline == std::numeric_limits<std::uint64_t>::max()) {
    return -1;
  }
  // An absolute CLOCK_MONOTONIC time in microseconds.
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const std::uint64_t now_us = static_cast<std::uint64_t>(now.tv_sec) * 1000000U +
                               static_cast<std::uint64_t>(now.tv_nsec) / 1000U;
  // Also keeps the unsigned subtraction below from wrapping.
  if (deadline <= now_us) return 0;
  // Rounded up: 1500 microseconds left give 2 ms. Rounding down would wake the poll before the
  // deadline and let it spin with a wait of 0.
  const std::uint64_t wait = (deadline - now_us + 999U) / 1000U;
  // A longer wait is cut to a minute, after which the loop simply asks again.
  return wait > 60000U ? 60000 : static_cast<int>(wait);
}

bool SessionBus::process() {
  for (;;) {
    // Each call handles at most one step, so it is repeated until nothing is left. Messages sd-bus
    // has already read into its queue would not wake the poll.
    const int result = sd_bus_process(bus_, nullptr);
    if (result < 0) return false;
    if (result == 0) return true;
  }
}

bool SessionBus::has_owner(const std::string& name) const {
  Call call;
  // An int, not a bool: sd-bus writes a "b" value as an int.
  int owned = 0;
  return sd_bus_call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                            "org.freedesktop.DBus", "NameHasOwner", &call.error, &call.reply, "s",
                            name.c_str()) >= 0 &&
         sd_bus_message_read(call.reply, "b", &owned) >= 0 && owned != 0;
}

std::optional<std::chrono::milliseconds> SessionBus::mutter_idle_time() const {
  Call call;
  std::uint64_t idle = 0;
  if (sd_bus_call_method(bus_, "org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
                         "org.gnome.Mutter.IdleMonitor", "GetIdletime", &call.error, &call.reply,
                         "") < 0 ||
      sd_bus_message_read(call.reply, "t", &idle) < 0) {
    return std::nullopt;
  }
  constexpr std::uint64_t kMost = std::numeric_limits<std::int32_t>::max();
  // The cap keeps a huge unsigned value from turning negative in the signed count of milliseconds.
  return std::chrono::milliseconds(idle > kMost ? kMost : idle);
}

bool SessionBus::gnome_idle_inhibited() const {
  constexpr std::uint32_t kInhibitIdle = 8;
  Call call;
  int inhibited = 0;
  return sd_bus_call_method(bus_, "org.gnome.SessionManager", "/org/gnome/SessionManager",
                            "org.gnome.SessionManager", "IsInhibited", &call.error, &call.reply,
                            "u", kInhibitIdle) >= 0 &&
         sd_bus_message_read(call.reply, "b", &inhibited) >= 0 && inhibited != 0;
}

}  // namespace nagiroo::idle_start
