/*
 * Connects to the compositor, binds the globals the saver uses and turns Wayland events into calls
 * on DisplayEvents: outputs that come, change or go, pointer movement, clicks and key presses.
 * Listeners are static tables whose data pointer leads to the display, or to a tracked output that
 * knows its display. Handlers run inside roundtrip(), wait_until(), prepare_wait() and dispatch(),
 * so a caller of these must expect the callbacks there. The wish to lock or hide the pointer is
 * remembered and applied again as surfaces, pointer devices and outputs come and go. A lost
 * connection surfaces as ConnectionLost.
 */
#include "platform/wayland/wayland_display.h"

#include <linux/input-event-codes.h>
#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "fractional-scale-v1-client-protocol.h"
#include "platform/wayland/layer_shell_protocol.h"
#include "pointer-constraints-unstable-v1-client-protocol.h"
#include "program/translation.h"
#include "relative-pointer-unstable-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace nagiroo::wayland {
namespace {

WaylandDisplay& self(void* data) {
  return *static_cast<WaylandDisplay*>(data);
}

// Output listeners are registered with the TrackedOutput as data, the others with the display
// itself. The cast is unchecked, so a handler must use the helper that fits its registration.
WaylandDisplay::TrackedOutput& tracked_of(void* data) {
  return *static_cast<WaylandDisplay::TrackedOutput*>(data);
}

Output& output_of(void* data) {
  return tracked_of(data).output;
}

bool turned_sideways(std::int32_t transform) {
  return transform == WL_OUTPUT_TRANSFORM_90 || transform == WL_OUTPUT_TRANSFORM_270 ||
         transform == WL_OUTPUT_TRANSFORM_FLIPPED_90 ||
         transform == WL_OUTPUT_TRANSFORM_FLIPPED_270;
}

template <typename Proxy>
Proxy* bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface,
            std::uint32_t offered, std::uint32_t wanted) {
  // The lower of the two versions: offered 6 and wanted 4 binds 4, offered 3 binds 3. Asking for
  // more than is offered is a protocol error, and going above what is wanted could bring events
  // the listener has no handler for.
  return static_cast<Proxy*>(
      wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

// Buttons 1 to 3 click, as on the other systems; the wheel scrolls and side buttons do not.
bool is_click_button(std::uint32_t button) {
  return button == BTN_LEFT || button == BTN_RIGHT || button == BTN_MIDDLE;
}

}  // namespace

// The mode is given as the hardware scans it out, before the transform. A 1920x1080 mode turned by
// 90 degrees is therefore 1080 wide and 1920 high.
int Output::pixel_width() const {
  return turned_sideways(transform) ? mode_height : mode_width;
}

int Output::pixel_height() const {
  return turned_sideways(transform) ? mode_width : mode_height;
}

// Every listener fills each event of the version it binds: libwayland calls them unchecked.
const wl_registry_listener WaylandDisplay::kRegistryListener = {
    .global = [](void* data, wl_registry*, std::uint32_t name, const char* interface,
                 std::uint32_t version) { self(data).bind_global(name, interface, version); },
    .global_remove = [](void* data, wl_registry*,
                        std::uint32_t name) { self(data).remove_global(name); },
};

const wl_output_listener WaylandDisplay::kOutputListener = {
    .geometry =
        [](void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t,
           std::int32_t, const char*, const char*, std::int32_t transform) {
          Output& output = output_of(data);
          output.x = x;
          output.y = y;
          output.transform = transform;
        },
    .mode =
        [](void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
           std::int32_t) {
          // A compositor may list modes the output could use as well; taking one of those would
          // give the wrong pixel size.
          if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
          output_of(data).mode_width = width;
          output_of(data).mode_height = height;
        },
    .done =
        [](void* data, wl_output*) {
          // The events before "done" only fill in fields. Telling the rest of the program here
          // lets it see position, mode, transform and scale as one consistent set.
          TrackedOutput& tracked = tracked_of(data);
          tracked.display->output_described(tracked.output);
        },
    .scale = [](void* data, wl_output*,
                std::int32_t factor) { output_of(data).scale = std::max(1, factor); },
    .name = [](void* data, wl_output*, const char* name) { output_of(data).name = name; },
    .description = [](void*, wl_output*, const char*) {},
};

const wl_seat_listener WaylandDisplay::kSeatListener = {
    .capabilities = [](void* data, wl_seat*,
                       std::uint32_t capabilities) { self(data).seat_capabilities(capabilities); },
    .name = [](void*, wl_seat*, const char*) {},
};

// Each keymap event hands over a file descriptor the client owns, so it is closed even though
// nobody reads it; otherwise every new keymap would leak one.
const wl_keyboard_listener WaylandDisplay::kKeyboardListener = {
    // The keymap is not needed: any key ends the saver.
    .keymap = [](void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) { close(fd); },
    // Keys already held when the focus arrives were pressed for someone else.
    .enter = [](void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {},
    .leave = [](void*, wl_keyboard*, std::uint32_t, wl_surface*) {},
    .key =
        [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
           std::uint32_t state) {
          // Releases are dropped, so letting go of a key that was already down when the focus came
          // has no effect either.
          if (state == WL_KEYBOARD_KEY_STATE_PRESSED) self(data).events_.key_pressed(key);
        },
    .modifiers = [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                    std::uint32_t) {},
    .repeat_info = [](void*, wl_keyboard*, std::int32_t, std::int32_t) {},
};

// Set member by member: libwayland 1.22 and later add events at the end of this listener
// (axis_relative_direction, warp) that a pointer of the seat version bound here never sends.
const wl_pointer_listener WaylandDisplay::kPointerListener = [] {
  wl_pointer_listener listener{};
  listener.enter = [](void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface,
                      wl_fixed_t x, wl_fixed_t y) {
    self(data).pointer_entered(serial, surface, wl_fixed_to_double(x), wl_fixed_to_double(y));
  };
  listener.leave = [](void* data, wl_pointer*, std::uint32_t, wl_surface*) {
    // With the surface forgotten, hide_pointer() sends no cursor request for a surface the pointer
    // has left, and motion is not measured until the next enter gives a new starting point.
    self(data).pointer_surface_ = nullptr;
    self(data).position_known_ = false;
  };
  listener.motion = [](void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    self(data).pointer_motion(wl_fixed_to_double(x), wl_fixed_to_double(y));
  };
  listener.button = [](void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button,
                       std::uint32_t state) {
    // A click is a press and a release; it counts when the button comes up.
    if (state == WL_POINTER_BUTTON_STATE_RELEASED && is_click_button(button)) {
      self(data).events_.button_clicked(button);
    }
  };
  listener.axis = [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {};
  listener.frame = [](void*, wl_pointer*) {};
  listener.axis_source = [](void*, wl_pointer*, std::uint32_t) {};
  listener.axis_stop = [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {};
  listener.axis_discrete = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {};
  listener.axis_value120 = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {};
  return listener;
}();

const zwp_relative_pointer_v1_listener WaylandDisplay::kRelativePointerListener = {
    .relative_motion =
        [](void* data, zwp_relative_pointer_v1*, std::uint32_t, std::uint32_t, wl_fixed_t dx,
           wl_fixed_t dy, wl_fixed_t, wl_fixed_t) {
          // Only while the pointer is locked: otherwise its motion events tell the same.
          WaylandDisplay& display = self(data);
          // A locked pointer gets no ordinary motion events, so a movement is counted through this
          // path or through pointer_motion(), not through both.
          if (!display.lock_active_ || !display.pointer_entered_) return;
          if (dx == 0 && dy == 0) return;
          // These are the accelerated deltas, the ones that match how far the pointer would have
          // gone on screen; the unaccelerated pair is left unnamed above.
          display.events_.pointer_moved(wl_fixed_to_double(dx), wl_fixed_to_double(dy));
        },
};

const xdg_wm_base_listener WaylandDisplay::kWmBaseListener = {
    .ping = [](void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

WaylandDisplay::WaylandDisplay(DisplayEvents& events) : events_(events) {
  // With nullptr libwayland picks the display from the environment, which is why the message below
  // reads WAYLAND_DISPLAY.
  display_ = wl_display_connect(nullptr);
  if (display_ == nullptr) {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    throw ConnectionLost(fill_in(tr("cannot connect to the Wayland compositor '{display}'"),
                                 {{"display", name != nullptr ? name : ""}}));
  }
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &kRegistryListener, this);
  // The binds made while this runs are answered only in the next round trip. By the time the seat
  // reports a pointer, the relative pointer manager is thus already bound, if there is one.
  roundtrip();  // the globals
  roundtrip();  // what the outputs and the seat say about themselves
  // Only these three are required. The other globals stay null where they are not offered, and
  // code that uses them has to test for that.
  if (compositor_ == nullptr || shm_ == nullptr || wm_base_ == nullptr) {
    throw ConnectionLost(
        tr("the Wayland compositor offers no wl_compositor, wl_shm or xdg_wm_base"));
  }
}

// Objects go before the globals they were made from, and the registry and connection go last. The
// flush sends the destroy requests still buffered before the socket closes.
WaylandDisplay::~WaylandDisplay() {
  // Callbacks not answered yet still carry a pointer to this object.
  for (wl_callback* callback : rehide_callbacks_) wl_callback_destroy(callback);
  release_locks();
  if (relative_pointer_ != nullptr) zwp_relative_pointer_v1_destroy(relative_pointer_);
  if (pointer_ != nullptr) wl_pointer_destroy(pointer_);
  if (keyboard_ != nullptr) wl_keyboard_destroy(keyboard_);
  if (seat_ != nullptr) wl_seat_destroy(seat_);
  for (auto& tracked : outputs_) wl_output_destroy(tracked->output.proxy);
  if (relative_manager_ != nullptr) zwp_relative_pointer_manager_v1_destroy(relative_manager_);
  if (constraints_ != nullptr) zwp_pointer_constraints_v1_destroy(constraints_);
  if (fractional_scale_ != nullptr) wp_fractional_scale_manager_v1_destroy(fractional_scale_);
  if (layer_shell_ != nullptr) {
    // Its destroy request came with version 3.
    if (zwlr_layer_shell_v1_get_version(layer_shell_) >= 3) {
      zwlr_layer_shell_v1_destroy(layer_shell_);
    } else {
      // Frees the proxy on the client's side without sending anything; a request the bound version
      // does not know would be a protocol error.
      wl_proxy_destroy(reinterpret_cast<wl_proxy*>(layer_shell_));
    }
  }
  if (viewporter_ != nullptr) wp_viewporter_destroy(viewporter_);
  if (wm_base_ != nullptr) xdg_wm_base_destroy(wm_base_);
  if (shm_ != nullptr) wl_shm_destroy(shm_);
  if (compositor_ != nullptr) wl_compositor_destroy(compositor_);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  if (display_ != nullptr) {
    wl_display_flush(display_);
    wl_display_disconnect(display_);
  }
}

void WaylandDisplay::bind_global(std::uint32_t name, const char* interface, std::uint32_t version) {
  // As a string_view, the comparisons below look at the characters; two char pointers would be
  // compared by address.
  const std::string_view which = interface;
  if (which == wl_compositor_interface.name) {
    compositor_version_ = std::min<std::uint32_t>(version, 4);
    compositor_ = bind<wl_compositor>(registry_, name, &wl_compositor_interface, version, 4);
  } else if (which == wl_shm_interface.name) {
    shm_ = bind<wl_shm>(registry_, name, &wl_shm_interface, version, 1);
  } else if (which == xdg_wm_base_interface.name) {
    wm_base_ = bind<xdg_wm_base>(registry_, name, &xdg_wm_base_interface, version, 2);
    xdg_wm_base_add_listener(wm_base_, &kWmBaseListener, this);
  } else if (which == wl_seat_interface.name && seat_ == nullptr) {
    // Only the first seat is bound. Version 5 is the ceiling the keyboard and pointer listeners
    // are written for, so raising it means checking them for new events.
    seat_ = bind<wl_seat>(registry_, name, &wl_seat_interface, version, 5);
    wl_seat_add_listener(seat_, &kSeatListener, this);
  } else if (which == wp_viewporter_interface.name) {
    viewporter_ = bind<wp_viewporter>(registry_, name, &wp_viewporter_interface, version, 1);
  } else if (which == wp_fractional_scale_manager_v1_interface.name) {
    fractional_scale_ = bind<wp_fractional_scale_manager_v1>(
        registry_, name, &wp_fractional_scale_manager_v1_interface, version, 1);
  } else if (which == zwlr_layer_shell_v1_interface.name) {
    layer_shell_ =
        bind<zwlr_layer_shell_v1>(registry_, name, &zwlr_layer_shell_v1_interface, version, 4);
  } else if (which == zwp_pointer_constraints_v1_interface.name) {
    constraints_ = bind<zwp_pointer_constraints_v1>(
        registry_, name, &zwp_pointer_constraints_v1_interface, version, 1);
  } else if (which == zwp_relative_pointer_manager_v1_interface.name) {
    relative_manager_ = bind<zwp_relative_pointer_manager_v1>(
        registry_, name, &zwp_relative_pointer_manager_v1_interface, version, 1);
  } else if (which == "phosh_private") {
    // phoc (0.24 and 0.46) crashes when a client locks the pointer on a layer surface.
    compositor_locks_layer_surfaces_ = false;
  } else if (which == wl_output_interface.name) {
    // Held by pointer so that its address, which the listener keeps as data, stays the same when
    // outputs_ grows or loses another element.
    auto tracked = std::make_unique<TrackedOutput>();
    tracked->display = this;
    Output& output = tracked->output;
    output.global = name;
    // remove_global() leaves the counter alone, so an output plugged in again gets a new number,
    // not its old one.
    output.order = outputs_announced_++;
    output.proxy = bind<wl_output>(registry_, name, &wl_output_interface, version, 4);
    wl_output_add_listener(output.proxy, &kOutputListener, tracked.get());
    outputs_.push_back(std::move(tracked));
    // Its description follows and ends with "done"; wl_output 1 has no "done": the saver
    // takes it as it is.
    if (version < 2) output_described(output);
  }
}

// Called for any global that goes; names that belong to no output are ignored.
void WaylandDisplay::remove_global(std::uint32_t name) {
  const auto found = std::find_if(outputs_.begin(), outputs_.end(), [name](const auto& tracked) {
    return tracked->output.global == name;
  });
  if (found == outputs_.end()) return;
  // Taken out of the list before the event is sent, so a handler that asks for outputs() or
  // primary_output() already gets the ones that stay. The local pointer keeps the object alive
  // until the handler is done.
  std::unique_ptr<TrackedOutput> tracked = std::move(*found);
  outputs_.erase(found);
  // An output that went before its first "done" was not announced, so its going is not either.
  if (tracked->output.described) events_.output_removed(tracked->output);
  wl_output_destroy(tracked->output.proxy);
}

// The first complete description announces the output; each later one, such as a new mode or
// scale, reports a change to the same object.
void WaylandDisplay::output_described(Output& output) {
  layout_changed();
  if (output.described) {
    events_.output_changed(output);
  } else {
    output.described = true;
    events_.output_added(output);
  }
}

// In the order the compositor announced them, leaving out those whose size and place are not known
// yet. The pointers hold until remove_global() drops the output.
std::vector<Output*> WaylandDisplay::outputs() const {
  std::vector<Output*> described;
  for (const auto& tracked : outputs_) {
    if (tracked->output.described) described.push_back(&tracked->output);
  }
  return described;
}

Output* WaylandDisplay::primary_output() const {
  const std::vector<Output*> described = outputs();
  return described.empty() ? nullptr : described.front();
}

// 0 stands for the primary output, whichever that is at the moment, so the answer may change when
// outputs go. Gives nullptr for an unknown or not yet described one.
Output* WaylandDisplay::find_output(std::uint32_t global) const {
  if (global == 0) return primary_output();
  for (Output* output : outputs()) {
    if (output->global == global) return output;
  }
  return nullptr;
}

// An error recorded on a wl_display is permanent: the connection cannot be used again, so there is
// nothing to retry.
void WaylandDisplay::check_error() {
  if (wl_display_get_error(display_) != 0) {
    throw ConnectionLost(tr("the connection to the Wayland compositor is lost"));
  }
}

// Blocks until the compositor has handled all requests sent so far. Events arriving meanwhile are
// dispatched, so outputs may be added or removed before it returns.
void WaylandDisplay::roundtrip() {
  if (wl_display_roundtrip(display_) < 0) check_error();
  check_error();
}

bool WaylandDisplay::wait_until(const std::function<bool()>& done,
                                std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    // Queued events are handled before done() is asked, since its answer usually depends on what
    // the handlers set. It is also asked before the deadline is looked at, so a timeout of 0 still
    // gets one test.
    const bool must_write = prepare_wait();
    if (done()) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Rounded down to whole milliseconds: with 0.4 ms left this gives up, where poll() with a
    // timeout of 0 would spin.
    if (left.count() <= 0) return false;
    // POLLOUT is asked for only while requests are stuck in the buffer. A socket is nearly always
    // writable, so asking each time would turn the wait into a busy loop.
    pollfd wait{fd(), static_cast<short>(POLLIN | (must_write ? POLLOUT : 0)), 0};
    if (poll(&wait, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) {
      throw ConnectionLost(tr("the connection to the Wayland compositor is lost"));
    }
    // Hang-up and error count as readable so that the read meets the failure and throws. After an
    // interrupted poll() revents is still 0, and the loop just goes round again.
    dispatch((wait.revents & (POLLIN | POLLHUP | POLLERR)) != 0);
  }
}

int WaylandDisplay::fd() const {
  return wl_display_get_fd(display_);
}

// Call it before sleeping on fd(). Events already read into the queue do not make the socket
// readable, so they would lie there unhandled, and unsent requests would leave the compositor with
// nothing to answer. True means the socket is full: wait for it to become writable too, then flush
// again.
bool WaylandDisplay::prepare_wait() {
  while (wl_display_dispatch_pending(display_) > 0) {
  }
  check_error();
  if (wl_display_flush(display_) < 0) {
    if (errno == EAGAIN) return true;
    check_error();
    // Reached when the flush failed but libwayland recorded no error on the display, so that
    // check_error() let it pass.
    throw ConnectionLost(tr("the connection to the Wayland compositor is lost"));
  }
  return false;
}

void WaylandDisplay::dispatch(bool readable) {
  // wl_display_dispatch() blocks when the queue is empty and nothing has arrived, so it is called
  // only once the socket is known to have something.
  if (readable) {
    if (wl_display_dispatch(display_) < 0) {
      check_error();
      throw ConnectionLost(tr("the connection to the Wayland compositor is lost"));
    }
  }
  if (wl_display_dispatch_pending(display_) < 0) check_error();
  check_error();
  // Sends what the handlers asked for, such as the answer to a ping. Its result can be left alone
  // in wait_until(), whose next round flushes again and judges a failure there.
  wl_display_flush(display_);
}

// The event names the full set of capabilities each time, not a difference. Comparing it with the
// devices already held makes a repeated event harmless and lets a device go and come back.
void WaylandDisplay::seat_capabilities(std::uint32_t capabilities) {
  const bool has_keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
  const bool has_pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
  if (has_keyboard && keyboard_ == nullptr) {
    keyboard_ = wl_seat_get_keyboard(seat_);
    wl_keyboard_add_listener(keyboard_, &kKeyboardListener, this);
  } else if (!has_keyboard && keyboard_ != nullptr) {
    wl_keyboard_destroy(keyboard_);
    keyboard_ = nullptr;
  }
  if (has_pointer && pointer_ == nullptr) {
    pointer_ = wl_seat_get_pointer(seat_);
    wl_pointer_add_listener(pointer_, &kPointerListener, this);
    if (relative_manager_ != nullptr) {
      relative_pointer_ =
          zwp_relative_pointer_manager_v1_get_relative_pointer(relative_manager_, pointer_);
      zwp_relative_pointer_v1_add_listener(relative_pointer_, &kRelativePointerListener, this);
    }
    // lock_pointer() may have been called while there was no pointer; the wish was only remembered
    // then and takes effect here.
    apply_locks();
  } else if (!has_pointer && pointer_ != nullptr) {
    // The locks and the relative pointer were made from this pointer, so they go before it.
    // pointer_locked_ stays as it is, and a pointer that comes back is locked again.
    release_locks();
    if (relative_pointer_ != nullptr) zwp_relative_pointer_v1_destroy(relative_pointer_);
    relative_pointer_ = nullptr;
    wl_pointer_destroy(pointer_);
    pointer_ = nullptr;
    pointer_surface_ = nullptr;
    position_known_ = false;
  }
}

void WaylandDisplay::pointer_entered(std::uint32_t serial, wl_surface* surface, double x,
                                     double y) {
  // A cursor request must carry the serial of the latest enter, so it is kept for hide_pointer(),
  // which may be called much later.
  enter_serial_ = serial;
  pointer_surface_ = surface;
  // The cursor image is undefined after each enter, so hiding it once would not last.
  if (pointer_hidden_) wl_pointer_set_cursor(pointer_, serial, nullptr, 0, 0);
  // Arriving over a surface is no motion of its own; only what follows counts.
  pointer_entered_ = true;
  // The new starting point for pointer_motion(). Going from x = 1900 on one output to x = 5 on the
  // next is thus not taken for a jump of -1895.
  position_known_ = true;
  pointer_x_ = x;
  pointer_y_ = y;
}

// Turns positions on the surface into steps: after an enter at (100, 50), motion to (103, 50)
// reports (3, 0). A repeated position updates nothing and reports nothing.
void WaylandDisplay::pointer_motion(double x, double y) {
  if (!position_known_) return;
  const double dx = x - pointer_x_;
  const double dy = y - pointer_y_;
  pointer_x_ = x;
  pointer_y_ = y;
  if (dx != 0 || dy != 0) events_.pointer_moved(dx, dy);
}

// Hides the pointer again after an output came or changed, but only once the compositor has
// answered a sync and so has dealt with the requests sent before it.
void WaylandDisplay::layout_changed() {
  if (!pointer_hidden_) return;
  static const wl_callback_listener listener = {
      .done =
          [](void* data, wl_callback* callback, std::uint32_t) {
            WaylandDisplay& display = self(data);
            // Taken off the list before it is destroyed, or the destructor would destroy it a
            // second time.
            std::erase(display.rehide_callbacks_, callback);
            wl_callback_destroy(callback);
            // Reads the wish as it is now: if the pointer was shown again while the answer was
            // under way, this sends nothing.
            display.hide_pointer(display.pointer_hidden_);
          },
  };
  wl_callback* callback = wl_display_sync(display_);
  wl_callback_add_listener(callback, &listener, this);
  rehide_callbacks_.push_back(callback);
}

// A window that appears while the pointer is to be held gets its lock here, so the order of
// lock_pointer() and add_surface() does not matter.
void WaylandDisplay::add_surface(wl_surface* surface) {
  surfaces_.push_back(surface);
  apply_locks();
}

// Call it while the wl_surface still exists: a surface left in the list would be used by the next
// apply_locks() after its proxy is gone.
void WaylandDisplay::remove_surface(wl_surface* surface) {
  const auto lock = std::find_if(locks_.begin(), locks_.end(),
                                 [surface](const SurfaceLock& l) { return l.surface == surface; });
  if (lock != locks_.end()) {
    zwp_locked_pointer_v1_destroy(lock->lock);
    locks_.erase(lock);
  }
  std::erase(surfaces_, surface);
  if (pointer_surface_ == surface) {
    pointer_surface_ = nullptr;
    position_known_ = false;
  }
}

void WaylandDisplay::hide_pointer(bool hidden) {
  pointer_hidden_ = hidden;
  // Over our surface at this moment: hidden at once. A shown pointer keeps the image the
  // compositor gives it at the next enter.
  if (hidden && pointer_ != nullptr && pointer_surface_ != nullptr) {
    wl_pointer_set_cursor(pointer_, enter_serial_, nullptr, 0, 0);
  }
}

void WaylandDisplay::lock_pointer(bool locked) {
  // This is the program's wish. Whether a lock is in force is the compositor's to say, and
  // lock_active_ follows its events.
  pointer_locked_ = locked;
  if (locked) {
    apply_locks();
  } else {
    release_locks();
  }
}

// Can be called at any time and as often as needed: it adds only the locks that are missing. It is
// run again whenever a surface, a pointer or the wish itself arrives.
void WaylandDisplay::apply_locks() {
  if (!pointer_locked_ || constraints_ == nullptr || pointer_ == nullptr) return;
  if (layer_shell_ != nullptr && !compositor_locks_layer_surfaces_) return;
  static const zwp_locked_pointer_v1_listener lock_listener = {
      .locked = [](void* data, zwp_locked_pointer_v1*) { self(data).lock_active_ = true; },
      .unlocked = [](void* data, zwp_locked_pointer_v1*) { self(data).lock_active_ = false; },
  };
  for (wl_surface* surface : surfaces_) {
    const bool held = std::any_of(locks_.begin(), locks_.end(),
                                  [surface](const SurfaceLock& l) { return l.surface == surface; });
    // A second lock for the same surface and seat is a protocol error, which would end the
    // connection.
    if (held) continue;
    // Each surface has its own lock because the pointer may be over any of them. No region means
    // the whole surface, and a persistent lock can become active again after the compositor has
    // lifted it; a one-shot lock would be spent.
    zwp_locked_pointer_v1* lock = zwp_pointer_constraints_v1_lock_pointer(
        constraints_, surface, pointer_, nullptr, ZWP_POINTER_CONSTRAINTS_V1_LIFETIME_PERSISTENT);
    zwp_locked_pointer_v1_add_listener(lock, &lock_listener, this);
    locks_.push_back({surface, lock});
  }
}

void WaylandDisplay::release_locks() {
  for (const SurfaceLock& lock : locks_) zwp_locked_pointer_v1_destroy(lock.lock);
  locks_.clear();
  // A destroyed lock sends no "unlocked" event, so the flag is cleared by hand. Left set, it would
  // let relative motion count on top of the ordinary motion that now resumes.
  lock_active_ = false;
}

}  // namespace nagiroo::wayland
