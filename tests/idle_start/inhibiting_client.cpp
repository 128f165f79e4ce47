// A Wayland client as a video player is: a window with an idle inhibitor on its surface,
// until it is stopped.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "idle-inhibit-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

// Each pointer stays null until the registry announces that interface, so one still null after the
// first roundtrip means the compositor does not offer it.
struct Globals {
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* shell = nullptr;
  zwp_idle_inhibit_manager_v1* inhibit = nullptr;
};

// Called once for each announced global while the roundtrip in main dispatches events; it binds
// the four interfaces the window needs and passes over the rest.
void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t) {
  auto& globals = *static_cast<Globals*>(data);
  if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
    globals.compositor =
        static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
  } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
    globals.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
    globals.shell =
        static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
  } else if (std::strcmp(interface, zwp_idle_inhibit_manager_v1_interface.name) == 0) {
    globals.inhibit = static_cast<zwp_idle_inhibit_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_idle_inhibit_manager_v1_interface, 1));
  }
}

void global_remove(void*, wl_registry*, std::uint32_t) {}

constexpr wl_registry_listener kRegistryListener{&global, &global_remove};
// The compositor pings to learn whether a client still responds; without the pong it may treat the
// window as hung.
constexpr xdg_wm_base_listener kShellListener{
    [](void*, xdg_wm_base* shell, std::uint32_t serial) { xdg_wm_base_pong(shell, serial); }};

// The surface listener reaches this through its user data pointer, so it must outlive the dispatch
// loop; it lives in main.
struct Window {
  wl_surface* surface = nullptr;
  wl_buffer* buffer = nullptr;
  bool configured = false;
};

// xdg-shell forbids a buffer before the first configure, so the pixels are attached here, after
// the acknowledgement. The commit then shows the window, and the inhibitor counts only while its
// surface is visible.
constexpr xdg_surface_listener kSurfaceListener{
    [](void* data, xdg_surface* surface, std::uint32_t serial) {
      auto& window = *static_cast<Window*>(data);
      xdg_surface_ack_configure(surface, serial);
      wl_surface_attach(window.surface, window.buffer, 0, 0);
      wl_surface_damage(window.surface, 0, 0, 64, 64);
      wl_surface_commit(window.surface);
      window.configured = true;
    }};
// Sizes and close requests are ignored, so the window stays 64 by 64 until a signal ends the
// process. The empty handlers are still needed: libwayland aborts when an event arrives for a null
// one.
constexpr xdg_toplevel_listener kToplevelListener{
    [](void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {}, [](void*, xdg_toplevel*) {},
    [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {},
    [](void*, xdg_toplevel*, wl_array*) {}};

}  // namespace

int main() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return 1;
  Globals globals;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, &globals);
  // Blocks until the compositor has answered, by which time the globals it had to announce have
  // passed through the listener.
  wl_display_roundtrip(display);
  if (globals.compositor == nullptr || globals.shm == nullptr || globals.shell == nullptr ||
      globals.inhibit == nullptr) {
    std::fputs("inhibiting_client: the compositor lacks a global it needs\n", stderr);
    return 1;
  }
  xdg_wm_base_add_listener(globals.shell, &kShellListener, nullptr);
  // Version 1 of the shell, whatever the protocol file's version: its toplevel sends only
  // the events of that version.

  constexpr int kSide = 64;
  // XRGB8888 takes four bytes a pixel: 64 * 4 = 256 bytes a row, and 256 * 64 = 16384 for the
  // whole buffer.
  constexpr int kStride = kSide * 4;
  const int fd = memfd_create("inhibiting-client", MFD_CLOEXEC);
  // A new memfd is empty; without this size, writing to the mapping would raise SIGBUS.
  if (fd < 0 || ftruncate(fd, kStride * kSide) != 0) return 1;
  void* pixels = mmap(nullptr, kStride * kSide, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) return 1;
  std::memset(pixels, 0x80, kStride * kSide);
  wl_shm_pool* pool = wl_shm_create_pool(globals.shm, fd, kStride * kSide);

  Window window;
  window.buffer = wl_shm_pool_create_buffer(pool, 0, kSide, kSide, kStride, WL_SHM_FORMAT_XRGB8888);
  window.surface = wl_compositor_create_surface(globals.compositor);
  xdg_surface* surface = xdg_wm_base_get_xdg_surface(globals.shell, window.surface);
  xdg_surface_add_listener(surface, &kSurfaceListener, &window);
  xdg_toplevel* toplevel = xdg_surface_get_toplevel(surface);
  xdg_toplevel_add_listener(toplevel, &kToplevelListener, nullptr);
  xdg_toplevel_set_app_id(toplevel, "inhibiting-client");
  zwp_idle_inhibit_manager_v1_create_inhibitor(globals.inhibit, window.surface);
  // This first commit carries no buffer on purpose: it asks for the configure event, without which
  // kSurfaceListener never runs and no window appears.
  wl_surface_commit(window.surface);
  // Dispatching sends pending requests and blocks for events; it turns negative once the
  // connection fails, so a compositor that goes away ends the client with 0.
  while (wl_display_dispatch(display) >= 0) {
  }
  return 0;
}
