/*
 * Two sources of idleness with opposite ways of working. The Wayland one hands the threshold to
 * the compositor, which sends an event when it is reached; dispatch runs the listeners, they set a
 * flag, and check merely reads it. The GNOME one has no events: each check asks for the idle time
 * over the bus and works out when to ask again. The open functions return null when the session
 * does not offer what the source needs.
 */
#include <poll.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstring>

#include "ext-idle-notify-v1-client-protocol.h"
#include "platform/idle_start/session_sources.h"
#ifdef NAGIROO_WITH_KDE_IDLE
#include "idle-client-protocol.h"
#endif

namespace nagiroo::idle_start {
namespace {

class WaylandIdleSource final : public IdleSource {
 public:
  // Takes over the display: the destructor disconnects it, also when find_globals has failed.
  WaylandIdleSource(wl_display* display, std::chrono::milliseconds threshold)
      : display_(display), threshold_(threshold) {}
  ~WaylandIdleSource() override {
    // Objects go before the globals they were made from, and the connection last, since destroying
    // a proxy still needs it.
    drop_notification();
    if (notifier_ != nullptr) ext_idle_notifier_v1_destroy(notifier_);
#ifdef NAGIROO_WITH_KDE_IDLE
    if (kde_idle_ != nullptr) org_kde_kwin_idle_destroy(kde_idle_);
#endif
    if (seat_ != nullptr) wl_seat_destroy(seat_);
    if (registry_ != nullptr) wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
  }
  WaylandIdleSource(const WaylandIdleSource&) = delete;
  WaylandIdleSource& operator=(const WaylandIdleSource&) = delete;

  // The globals; false when it offers no way to tell idleness.
  bool find_globals() {
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kRegistryListener, this);
    // The round trip returns once the compositor has announced its globals, so the listener has
    // filled in the pointers tested next.
    if (wl_display_roundtrip(display_) < 0) return false;
    return seat_ != nullptr && (notifier_ != nullptr || has_kde_idle());
  }

  std::string name() const override {
    return notifier_ != nullptr ? "ext-idle-notify-v1" : "org_kde_kwin_idle";
  }
  void arm() override {
    // The protocol starts counting when a notification is created, so a new threshold period takes
    // a new object.
    drop_notification();
    // The old object can no longer report the user's return, so its last state has to be cleared
    // by hand.
    idle_ = false;
    const auto timeout = static_cast<std::uint32_t>(threshold_.count());
    if (notifier_ != nullptr) {
      notification_ = ext_idle_notifier_v1_get_idle_notification(notifier_, timeout, seat_);
      ext_idle_notification_v1_add_listener(notification_, &kNotificationListener, this);
    }
#ifdef NAGIROO_WITH_KDE_IDLE
    else {
      // `kde_idle_` is set here: find_globals accepts a session without the notifier only if this
      // one is there.
      kde_timeout_ = org_kde_kwin_idle_get_idle_timeout(kde_idle_, seat_, timeout);
      org_kde_kwin_idle_timeout_add_listener(kde_timeout_, &kKdeTimeoutListener, this);
    }
#endif
    // Requests are merely buffered until a flush; unsent, the compositor would never start to
    // count.
    wl_display_flush(display_);
  }
  IdleCheck check() override {
    wl_display_flush(display_);
    // No time to ask again, because a change arrives as an event on the descriptor.
    return {idle_, std::chrono::milliseconds(-1)};
  }
  int fd() const override {
    return wl_display_get_fd(display_);
  }
  bool dispatch() override {
    // Blocks when no event is there, so it is meant to be called after poll has reported the
    // descriptor.
    if (wl_display_dispatch(display_) < 0) return false;
    // EAGAIN means that the socket is full for now; the rest stays buffered for the flush in the
    // next check.
    return wl_display_flush(display_) >= 0 || errno == EAGAIN;
  }

 private:
  bool has_kde_idle() const {
#ifdef NAGIROO_WITH_KDE_IDLE
    return kde_idle_ != nullptr;
#else
    return false;
#endif
  }
  // Clears the pointers, so that a second call, such as the destructor's, finds nothing to
  // destroy.
  void drop_notification() {
    if (notification_ != nullptr) ext_idle_notification_v1_destroy(notification_);
    notification_ = nullptr;
#ifdef NAGIROO_WITH_KDE_IDLE
    if (kde_timeout_ != nullptr) org_kde_kwin_idle_timeout_release(kde_timeout_);
    kde_timeout_ = nullptr;
#endif
  }

  static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t) {
    auto& self = *static_cast<WaylandIdleSource*>(data);
    if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0) {
      self.notifier_ = static_cast<ext_idle_notifier_v1*>(
          wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && self.seat_ == nullptr) {
      self.seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    }
#ifdef NAGIROO_WITH_KDE_IDLE
    else if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0) {
      self.kde_idle_ = static_cast<org_kde_kwin_idle*>(
          wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
    }
#endif
  }
  // Has nothing to do but must exist: libwayland aborts when an event meets a null handler.
  static void global_remove(void*, wl_registry*, std::uint32_t) {}
  static void became_idle(void* data, void*) {
    static_cast<WaylandIdleSource*>(data)->idle_ = true;
  }
  static void resumed(void* data, void*) {
    static_cast<WaylandIdleSource*>(data)->idle_ = false;
  }

  // The listeners are static because libwayland stores their address and does not copy them.
  static constexpr wl_registry_listener kRegistryListener{&global, &global_remove};
  static constexpr ext_idle_notification_v1_listener kNotificationListener{
      [](void* data, ext_idle_notification_v1*) { became_idle(data, nullptr); },
      [](void* data, ext_idle_notification_v1*) { resumed(data, nullptr); }};
#ifdef NAGIROO_WITH_KDE_IDLE
  static constexpr org_kde_kwin_idle_timeout_listener kKdeTimeoutListener{
      [](void* data, org_kde_kwin_idle_timeout*) { became_idle(data, nullptr); },
      [](void* data, org_kde_kwin_idle_timeout*) { resumed(data, nullptr); }};
  org_kde_kwin_idle* kde_idle_ = nullptr;
  org_kde_kwin_idle_timeout* kde_timeout_ = nullptr;
#endif

  wl_display* display_;
  std::chrono::milliseconds threshold_;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  ext_idle_notifier_v1* notifier_ = nullptr;
  ext_idle_notification_v1* notification_ = nullptr;
  bool idle_ = false;
};

class GnomeIdleSource final : public IdleSource {
 public:
  GnomeIdleSource(SessionBus& bus, std::chrono::milliseconds threshold)
      : bus_(bus), threshold_(threshold) {}
  std::string name() const override { return "org.gnome.Mutter.IdleMonitor"; }
  void arm() override { armed_ = Clock::now(); }
  IdleCheck check() override {
    using std::chrono::milliseconds;
    const auto idle_time = bus_.mutter_idle_time();
    // A failed call counts as not idle and is tried again after a second.
    if (!idle_time) return {false, milliseconds(1000)};
    const auto since_armed = std::chrono::duration_cast<milliseconds>(Clock::now() - armed_);
    // The session's idle time may reach back to before arm(), so the shorter one counts. With a
    // threshold of 600000 ms, an idle time of 900000 and 200000 since arm(), the result is 200000,
    // and the next check is due in 400000.
    const milliseconds idle = std::min(*idle_time, since_armed);
    if (idle < threshold_) return {false, threshold_ - idle};
    // What asks the screen to stay on, as gnome-session keeps it; asked again every few
    // seconds while it holds.
    if (bus_.gnome_idle_inhibited()) return {false, std::min(threshold_, milliseconds(5000))};
    // Nothing to wait for: the watch starts the saver on this answer and arms the source again
    // after it.
    return {true, milliseconds(-1)};
  }
  // The bus is the watch's own: polled and handled there.
  int fd() const override { return -1; }
  bool dispatch() override { return true; }

 private:
  SessionBus& bus_;
  std::chrono::milliseconds threshold_;
  // Starts at construction, so a check before the first arm() still has a sensible beginning.
  Clock::time_point armed_ = Clock::now();
};

}  // namespace

std::unique_ptr<IdleSource> open_wayland_source(std::chrono::milliseconds threshold) {
  // Null lets libwayland take the socket from the environment.
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return nullptr;
  auto source = std::make_unique<WaylandIdleSource>(display, threshold);
  if (!source->find_globals()) return nullptr;
  return source;
}

std::unique_ptr<IdleSource> open_gnome_source(SessionBus& bus,
                                              std::chrono::milliseconds threshold) {
  // Tests for the service before a source is made, so that other desktops fall through to the next
  // kind. The source keeps a reference to `bus`, which has to outlive it.
  if (!bus.has_owner("org.gnome.Mutter.IdleMonitor")) return nullptr;
  return std::make_unique<GnomeIdleSource>(bus, threshold);
}

}  // namespace nagiroo::idle_start
