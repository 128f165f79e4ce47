// The least a Wayland client can do per tick of a saver: a fullscreen toplevel that wakes every
// INTERVAL milliseconds and commits one W x H damaged rectangle of a full-screen wl_shm buffer,
// as the saver does with the sprite's rectangles. bench/process_bench runs it on the same
// compositor as the saver, as the floor the saver's CPU is measured against.
//   wayland_tick_floor_probe W H INTERVAL   runs until killed
#include <poll.h>
#include <sys/mman.h>
#include <sys/timerfd.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "xdg-shell-client-protocol.h"

namespace {

// Shared state between the listeners and main: each listener that needs it gets a Probe as its
// data pointer, fills it while events are dispatched, and main reads it between dispatches. Null
// pointers and zero sizes mean that nothing has been announced yet.
struct Probe {
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* wm_base = nullptr;
  int output_width = 0;  // the current mode of the (first) output
  int output_height = 0;
  int width = 0;  // as the compositor configures the toplevel
  int height = 0;
  bool configured = false;
  bool closed = false;
};

void output_geometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                     std::int32_t, const char*, const char*, std::int32_t) {}

// The zero test makes the first current mode stick, so a second output or a later mode change
// leaves the size alone.
void output_mode(void* data, wl_output*, std::uint32_t flags, std::int32_t width,
                 std::int32_t height, std::int32_t) {
  auto* probe = static_cast<Probe*>(data);
  if ((flags & WL_OUTPUT_MODE_CURRENT) != 0 && probe->output_width == 0) {
    probe->output_width = width;
    probe->output_height = height;
  }
}

// Filled member by member: libwayland's versions differ in the events they list, and version 1
// of wl_output sends only these two.
wl_output_listener output_listener() {
  wl_output_listener listener{};
  listener.geometry = output_geometry;
  listener.mode = output_mode;
  return listener;
}
// libwayland keeps the pointer to a listener rather than a copy, so the struct has to outlive the
// object it is attached to.
const wl_output_listener kOutputListener = output_listener();

// Runs once for each global the compositor announces and binds the four kinds used here; others
// are ignored.
void global_added(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                  std::uint32_t /*version*/) {
  auto* probe = static_cast<Probe*>(data);
  if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
    // A surface takes its version from the compositor object, and wl_surface_damage_buffer exists
    // only from version 4 on.
    probe->compositor =
        static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
  } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
    probe->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
    auto* output =
        static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1));
    wl_output_add_listener(output, &kOutputListener, probe);
  } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
    probe->wm_base =
        static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
  }
}

void global_removed(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener{global_added, global_removed};

// A compositor may take a client that leaves pings unanswered for hung; the answers go out as main
// dispatches and flushes.
void wm_base_ping(void*, xdg_wm_base* wm_base, std::uint32_t serial) {
  xdg_wm_base_pong(wm_base, serial);
}

const xdg_wm_base_listener kWmBaseListener{wm_base_ping};

// The acknowledgement must precede the commit that shows the first buffer. The flag ends main's
// wait for this event.
void surface_configure(void* data, xdg_surface* surface, std::uint32_t serial) {
  xdg_surface_ack_configure(surface, serial);
  static_cast<Probe*>(data)->configured = true;
}

const xdg_surface_listener kSurfaceListener{surface_configure};

void toplevel_configure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height,
                        wl_array*) {
  auto* probe = static_cast<Probe*>(data);
  // A 0 x 0 configure leaves the choice to the client, so it must not overwrite a size received
  // earlier.
  if (width > 0 && height > 0) {
    probe->width = width;
    probe->height = height;
  }
}

void toplevel_close(void* data, xdg_toplevel*) {
  static_cast<Probe*>(data)->closed = true;
}

// These two events belong to later versions of xdg_toplevel than the one bound here; the empty
// handlers only fill their slots.
void toplevel_bounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
void toplevel_capabilities(void*, xdg_toplevel*, wl_array*) {}

xdg_toplevel_listener toplevel_listener() {
  xdg_toplevel_listener listener{};
  listener.configure = toplevel_configure;
  listener.close = toplevel_close;
  listener.configure_bounds = toplevel_bounds;
  listener.wm_capabilities = toplevel_capabilities;
  return listener;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: wayland_tick_floor_probe W H INTERVAL\n");
    return 2;
  }
  const int w = std::atoi(argv[1]);
  const int h = std::atoi(argv[2]);
  const int interval = std::atoi(argv[3]);
  wl_display* display = wl_display_connect(nullptr);
  // atoi gives 0 for text that is not a number, so such arguments are turned away here as well.
  if (display == nullptr || w <= 0 || h <= 0 || interval <= 0) {
    std::fprintf(stderr, "wayland_tick_floor_probe: no compositor, or a bad size or interval\n");
    return 2;
  }
  Probe probe;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, &probe);
  // The first round trip runs global_added, which binds the outputs; their mode events can only
  // answer that bind, hence the second.
  wl_display_roundtrip(display);
  wl_display_roundtrip(display);  // the outputs' modes
  if (probe.compositor == nullptr || probe.shm == nullptr || probe.wm_base == nullptr) {
    std::fprintf(stderr, "wayland_tick_floor_probe: the compositor lacks xdg-shell or wl_shm\n");
    return 2;
  }
  xdg_wm_base_add_listener(probe.wm_base, &kWmBaseListener, nullptr);
  wl_surface* surface = wl_compositor_create_surface(probe.compositor);
  xdg_surface* shell_surface = xdg_wm_base_get_xdg_surface(probe.wm_base, surface);
  xdg_surface_add_listener(shell_surface, &kSurfaceListener, &probe);
  xdg_toplevel* toplevel = xdg_surface_get_toplevel(shell_surface);
  const xdg_toplevel_listener listener = toplevel_listener();
  xdg_toplevel_add_listener(toplevel, &listener, &probe);
  xdg_toplevel_set_fullscreen(toplevel, nullptr);
  // This commit carries no buffer on purpose: it asks for the first configure, and attaching a
  // buffer before that is a protocol error.
  wl_surface_commit(surface);
  while (!probe.configured && wl_display_dispatch(display) != -1) {
  }
  // A compositor that leaves the size to the client (0 x 0) gets the output's.
  if (probe.width == 0) {
    probe.width = probe.output_width;
    probe.height = probe.output_height;
  }
  // Also keeps the drawing loop inside the mapping, since it writes w pixels in each of h rows.
  if (probe.width < w || probe.height < h) {
    std::fprintf(stderr, "wayland_tick_floor_probe: the output is smaller than the rectangle\n");
    return 2;
  }
  // Four bytes a pixel: 1920 x 1080 gives a stride of 7680 and 8294400 bytes.
  const int stride = probe.width * 4;
  const std::size_t bytes =
      static_cast<std::size_t>(stride) * static_cast<std::size_t>(probe.height);
  const int fd = memfd_create("floor-frame", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes)) != 0) return 2;
  // MAP_SHARED lets the compositor see what is drawn here through the same descriptor. The fresh
  // file reads as zeros, so the first frame is black.
  void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (mapped == MAP_FAILED) return 2;
  auto* pixels = static_cast<std::uint32_t*>(mapped);
  wl_shm_pool* pool = wl_shm_create_pool(probe.shm, fd, static_cast<std::int32_t>(bytes));
  wl_buffer* buffer =
      wl_shm_pool_create_buffer(pool, 0, probe.width, probe.height, stride, WL_SHM_FORMAT_XRGB8888);
  wl_surface_attach(surface, buffer, 0, 0);
  wl_surface_damage_buffer(surface, 0, 0, probe.width, probe.height);
  wl_surface_commit(surface);

  const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
  itimerspec every{};
  every.it_interval.tv_sec = interval / 1000;
  every.it_interval.tv_nsec = static_cast<long>(interval % 1000) * 1000000L;
  // A zero it_value would leave the timer disarmed. An interval of 1500 becomes 1 s and 500000000
  // ns, with the first expiry one interval from now.
  every.it_value = every.it_interval;
  timerfd_settime(timer, 0, &every, nullptr);
  std::uint32_t colour = 0;
  pollfd watched[2] = {{wl_display_get_fd(display), POLLIN, 0}, {timer, POLLIN, 0}};
  while (!probe.closed) {
    // Requests wait in a client-side buffer, so without the flush the last commit could sit there
    // while poll sleeps.
    wl_display_flush(display);
    if (poll(watched, 2, -1) < 0) break;
    if ((watched[0].revents & POLLIN) != 0 && wl_display_dispatch(display) == -1) break;
    if ((watched[1].revents & POLLIN) != 0) {
      std::uint64_t expirations = 0;
      // Reading clears the timer's readiness; otherwise poll would return at once. Several missed
      // expirations come back as one count, so a late wake-up draws one frame, not a burst.
      if (read(timer, &expirations, sizeof expirations) < 0) break;
      // A new colour each tick, 0x010203 and then 0x020406, so that the pixels really change.
      colour += 0x010203;
      for (int y = 0; y < h; ++y) {
        // The index counts pixels, not bytes: at width 1920, row 2 starts at 3840. The rectangle
        // stays in the top left corner.
        std::uint32_t* row =
            pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(probe.width);
        for (int x = 0; x < w; ++x) row[x] = colour;
      }
      wl_surface_attach(surface, buffer, 0, 0);
      // Only the rectangle is declared changed, so the compositor need not take in the rest of the
      // buffer again.
      wl_surface_damage_buffer(surface, 0, 0, w, h);
      wl_surface_commit(surface);
    }
  }
  return 0;
}
