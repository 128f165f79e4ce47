// An opaque surface of the overlay layer over the compositor's focused output, mapped after the
// saver's and so above it, as a lock screen's: the saver under it cannot be seen. It takes no
// keys. It prints "covered" once its frame is on the screen and runs until killed.
//   nagiroo_overlay_cover
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/wayland/layer_shell_protocol.h"

namespace {

// main runs everything on one thread: it binds the globals, makes a layer surface, waits for its
// size, shows a single buffer and then keeps dispatching until the connection fails. One Cover on
// main's stack is the user data of the registry, layer and frame listeners; their callbacks store
// what arrived there, and main's loops test it after each dispatch. The order is fixed by the
// protocol: no surface without the globals, and no buffer before the first configure has been
// acknowledged.
struct Cover {
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  zwlr_layer_shell_v1* layer_shell = nullptr;
  int width = 0;
  int height = 0;
  bool configured = false;
  bool drawn = false;
};

void global_added(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                  std::uint32_t) {
  auto* cover = static_cast<Cover*>(data);
  if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
    // Version 4 is the first whose surfaces accept damage_buffer, which main uses.
    cover->compositor =
        static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
  } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
    cover->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
    cover->layer_shell = static_cast<zwlr_layer_shell_v1*>(
        wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, 1));
  }
}

void global_removed(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener{global_added, global_removed};

void layer_configure(void* data, zwlr_layer_surface_v1* surface, std::uint32_t serial,
                     std::uint32_t width, std::uint32_t height) {
  auto* cover = static_cast<Cover*>(data);
  zwlr_layer_surface_v1_ack_configure(surface, serial);
  cover->width = static_cast<int>(width);
  cover->height = static_cast<int>(height);
  cover->configured = true;
}

void layer_closed(void*, zwlr_layer_surface_v1*) {}

const zwlr_layer_surface_v1_listener kLayerListener{layer_configure, layer_closed};

// A callback fires once, so it is destroyed here.
void frame_done(void* data, wl_callback* callback, std::uint32_t) {
  wl_callback_destroy(callback);
  static_cast<Cover*>(data)->drawn = true;
}

const wl_callback_listener kFrameListener{frame_done};

}  // namespace

int main() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "nagiroo_overlay_cover: no compositor\n");
    return 2;
  }
  Cover cover;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, &cover);
  // Returns once the compositor has answered the registry request, so the globals it announced are
  // bound by now and a pointer still null means it lacks that one.
  wl_display_roundtrip(display);
  if (cover.compositor == nullptr || cover.shm == nullptr || cover.layer_shell == nullptr) {
    std::fprintf(stderr, "nagiroo_overlay_cover: the compositor lacks the layer shell\n");
    return 2;
  }
  wl_surface* surface = wl_compositor_create_surface(cover.compositor);
  zwlr_layer_surface_v1* layer = zwlr_layer_shell_v1_get_layer_surface(
      cover.layer_shell, surface, nullptr, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "cover");
  zwlr_layer_surface_v1_add_listener(layer, &kLayerListener, &cover);
  // No size is set, which the protocol allows only with opposite edges anchored; the compositor
  // then picks the size and sends it in the configure event.
  zwlr_layer_surface_v1_set_anchor(
      layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                 ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
  // With -1 the surface ignores the space that panels reserve and reaches the output's edges.
  zwlr_layer_surface_v1_set_exclusive_zone(layer, -1);
  // This commit carries no buffer: it asks for the first configure.
  wl_surface_commit(surface);
  // A lost connection also ends this loop, with width and height still 0, which the check below
  // catches.
  while (!cover.configured && wl_display_dispatch(display) >= 0) {
  }
  // Four bytes a pixel: 1280 x 720 gives a stride of 5120 and 3686400 bytes.
  const int stride = cover.width * 4;
  const int bytes = stride * cover.height;
  const int fd = memfd_create("cover", MFD_CLOEXEC);
  if (cover.width <= 0 || cover.height <= 0 || fd < 0 || ftruncate(fd, bytes) < 0) {
    std::fprintf(stderr, "nagiroo_overlay_cover: no buffer\n");
    return 2;
  }
  // Zeroed memory: black, and opaque as XRGB8888 is.
  wl_shm_pool* pool = wl_shm_create_pool(cover.shm, fd, bytes);
  wl_buffer* buffer =
      wl_shm_pool_create_buffer(pool, 0, cover.width, cover.height, stride, WL_SHM_FORMAT_XRGB8888);
  wl_surface_attach(surface, buffer, 0, 0);
  wl_surface_damage_buffer(surface, 0, 0, cover.width, cover.height);
  // The frame request belongs to the next commit, so it has to come before it.
  wl_callback_add_listener(wl_surface_frame(surface), &kFrameListener, &cover);
  wl_surface_commit(surface);
  while (!cover.drawn && wl_display_dispatch(display) >= 0) {
  }
  std::printf("covered\n");
  std::fflush(stdout);
  // Staying connected keeps the surface mapped.
  while (wl_display_dispatch(display) >= 0) {
  }
  return 0;
}
