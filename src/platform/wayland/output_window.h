// One full-screen surface on one output: an xdg toplevel made fullscreen there, and the
// wl_shm buffers its frames go out in.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/surface.h"

struct wl_buffer;
struct wl_surface;
struct xdg_surface;
struct xdg_toplevel;
struct wp_viewport;
struct wp_fractional_scale_v1;
struct xdg_surface_listener;
struct xdg_toplevel_listener;

namespace nagiroo::wayland {

class WaylandDisplay;
struct Output;

// A buffer in shared memory the compositor reads from. 0x00RRGGBB pixels, like a Surface.
class ShmBuffer {
 public:
  ShmBuffer(WaylandDisplay& display, int width, int height);
  ~ShmBuffer();
  ShmBuffer(const ShmBuffer&) = delete;
  ShmBuffer& operator=(const ShmBuffer&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  wl_buffer* buffer() const { return buffer_; }
  // Between an attach and the compositor's release, the compositor may read it: hands off.
  bool busy() const { return busy_; }
  void set_busy() { busy_ = true; }

  // Where this buffer differs from the latest frame.
  void add_stale(const Rect& area);
  // Copies the stale parts of `frame` in; the buffer then holds `frame`.
  void catch_up(const Surface& frame);

 private:
  std::uint32_t* pixels_ = nullptr;
  std::size_t bytes_ = 0;
  int width_ = 0;
  int height_ = 0;
  wl_buffer* buffer_ = nullptr;
  bool busy_ = false;
  std::vector<Rect> stale_;
};

class OutputWindow {
 public:
  // Creates the surface, fullscreen on `output`, with `title` (none when empty); it shows
  // nothing until show().
  OutputWindow(WaylandDisplay& display, Output& output, std::string_view title);
  ~OutputWindow();
  OutputWindow(const OutputWindow&) = delete;
  OutputWindow& operator=(const OutputWindow&) = delete;

  Output& output() const { return output_; }
  wl_surface* surface() const { return surface_; }
  // The compositor has told the surface's size (the first configure has come).
  bool configured() const { return configured_; }
  // The compositor asked to close it.
  bool close_requested() const { return close_requested_; }
  // A frame has been given to it.
  bool has_frame() const { return latest_ != nullptr; }
  // A frame of it has gone to the compositor: it is on the screen.
  bool mapped() const { return mapped_; }

  // The frame's `changed` part differs from the frame before. It goes out in a buffer the
  // compositor does not hold; when it holds all of them, the change waits for the next frame.
  void present(const Surface& frame, const Rect& changed);
  // From now on frames go on screen, this one first if one is waiting.
  void show();
  // New frames wait for the next show().
  void hide();

  // The scale the compositor prefers for this surface: its fractional scale where it offers
  // one, else the output's integer scale.
  double scale() const;

  static constexpr int kMaxBuffers = 3;

 private:
  void configure();
  void update_viewport();
  void commit();
  ShmBuffer* free_buffer(int width, int height);

  static const ::xdg_surface_listener kXdgSurfaceListener;
  static const ::xdg_toplevel_listener kToplevelListener;

  WaylandDisplay& display_;
  Output& output_;
  wl_surface* surface_ = nullptr;
  xdg_surface* xdg_surface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  wp_viewport* viewport_ = nullptr;
  wp_fractional_scale_v1* fractional_scale_ = nullptr;
  std::uint32_t preferred_scale_120_ = 0;  // the fractional scale in 120ths, 0 before known
  std::vector<std::unique_ptr<ShmBuffer>> buffers_;
  ShmBuffer* latest_ = nullptr;  // the buffer with the newest frame
  bool latest_committed_ = false;
  Rect pending_damage_{};  // what changed since the last commit
  bool needs_whole_damage_ = true;
  int logical_width_ = 0;  // the size the compositor gave, in its logical units
  int logical_height_ = 0;
  bool configured_ = false;
  bool shown_ = false;
  bool mapped_ = false;
  bool close_requested_ = false;
};

}  // namespace nagiroo::wayland
