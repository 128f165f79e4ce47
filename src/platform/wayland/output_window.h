// One full-screen surface on one output, and the wl_shm buffers its frames go out in. Where the
// compositor offers wlroots' layer shell it is a surface of the overlay layer, above panels and
// launchers, with the keyboard to itself; elsewhere an xdg toplevel made fullscreen there.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/surface.h"

struct wl_buffer;
struct wl_callback;
struct wl_surface;
struct xdg_surface;
struct xdg_toplevel;
struct zwlr_layer_surface_v1;
struct zwlr_layer_surface_v1_listener;
struct wp_viewport;
struct wp_fractional_scale_v1;
struct xdg_surface_listener;
struct xdg_toplevel_listener;

namespace nagiroo::wayland {

class WaylandDisplay;
struct Output;

class OutputWindow;
class ShmPixels;

// A buffer in shared memory the compositor reads from. 0x00RRGGBB pixels, like a Surface.
class ShmBuffer {
 public:
  // `owner` hears when the compositor gives it back.
  ShmBuffer(WaylandDisplay& display, int width, int height, OutputWindow* owner);
  ~ShmBuffer();
  ShmBuffer(const ShmBuffer&) = delete;
  ShmBuffer& operator=(const ShmBuffer&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  wl_buffer* buffer() const { return buffer_; }
  // Between an attach and the compositor's release, the compositor may read it: hands off.
  bool busy() const { return busy_; }
  void set_busy() { busy_ = true; }
  // A surface over the buffer's own pixels; they stay mapped as long as it lives.
  Surface surface(Surface::StoreStart start = Surface::StoreStart::as_is) const;
  // Whether `frame` is over this buffer's pixels.
  bool holds(const Surface& frame) const;

  // Where this buffer differs from the latest frame.
  void add_stale(const Rect& area);
  void set_stale(std::vector<Rect> areas) { stale_ = std::move(areas); }
  // Copies the stale parts of `frame` in; the buffer then holds `frame`.
  void catch_up(const Surface& frame);
  // Something was drawn into `area` of the buffer.
  void note_written(const Rect& area);
  // Gives back the memory of pages written in since the last call that are black again: a
  // sprite that moved on leaves black behind, and memory nothing needs.
  void release_black_pages();

 private:
  std::shared_ptr<ShmPixels> pixels_;
  int width_ = 0;
  int height_ = 0;
  wl_buffer* buffer_ = nullptr;
  OutputWindow* owner_ = nullptr;
  bool busy_ = false;
  std::vector<Rect> stale_;
  std::vector<Rect> written_;
};

class OutputWindow {
 public:
  // Creates the surface, fullscreen on `output`, with `title` (none when empty; a layer surface
  // has none); it shows nothing until show().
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
  // The size in pixels the compositor gives the surface: the output's, where it gives none, or
  // not yet as fullscreen, or one that is the whole output at the surface's scale; else its logical
  // size at that scale (a compositor may make a toplevel smaller than the output, e.g. under its
  // panel), within the output's.
  Size pixel_size() const;
  // Whether pixel_size() changed since the last call.
  bool take_size_change();
  // A frame has been given to it.
  bool has_frame() const { return latest_ != nullptr; }
  // A frame of it has gone to the compositor: it is on the screen.
  bool mapped() const { return mapped_; }

  // A black surface to compose frames in: a buffer of the window's own, which present() then
  // shows as it is.
  Surface frame_surface(int width, int height);
  // Whether a frame may be composed in the surface frame_surface handed out: the compositor
  // does not hold that buffer.
  bool ready_to_draw() const { return work_ == nullptr || copy_work_ || !work_->busy(); }
  // Makes the compositor give that buffer back where it holds it until another is committed:
  // the screen goes over to a copy of the same frame.
  void free_work_buffer();
  // The compositor does not give that buffer back in time: from now on it is never shown, and
  // each frame is copied out of it into the other buffers.
  void stop_showing_work_buffer();

  // The frame's `changed` part differs from the frame before. A frame in the surface from
  // frame_surface goes out as it is; any other is copied into a buffer the compositor does not
  // hold, and when it holds all of them, the change waits for the next frame.
  void present(const Surface& frame, const Rect& changed);
  // From now on frames go on screen, this one first if one is waiting.
  void show();
  // New frames wait for the next show().
  void hide();

  // Asks once more to be on top of its output with the keyboard. When an output goes, sway
  // moves its workspaces to the outputs that stay, and the one that shows there may hide a
  // toplevel and hold the keyboard: a toplevel leaves fullscreen and enters it again, and sway
  // puts it on the workspace that shows, with the keyboard. A layer surface on the output that
  // went had the keyboard, which sway then gives to none of ours: one asks for it again.
  void request_focus_again();

  // The compositor has not answered the frame callback of a frame for kUnseenAfter: it draws
  // the surface nowhere (sway answers only for surfaces it shows: not under a lock or under
  // another opaque surface).
  bool unseen(std::chrono::steady_clock::time_point now) const;
  static constexpr std::chrono::milliseconds kUnseenAfter{1000};

  // The scale the compositor prefers for this surface: its fractional scale where it offers
  // one, else the output's integer scale.
  double scale() const;

  static constexpr int kMaxBuffers = 3;
  // Frames between two looks for black pages to give back.
  static constexpr int kFramesPerPageRelease = 50;

 private:
  friend class ShmBuffer;
  void configure();
  void update_viewport();
  void commit();
  ShmBuffer* free_buffer(int width, int height);
  ShmBuffer* add_copy_buffer(int width, int height);
  void drop_buffers();
  void buffer_released(ShmBuffer& buffer);
  void show_copy_of_work();
  void look_under_pointer_again();
  void ask_for_frame_callback();

  static const ::xdg_surface_listener kXdgSurfaceListener;
  static const ::xdg_toplevel_listener kToplevelListener;
  static const ::zwlr_layer_surface_v1_listener kLayerSurfaceListener;

  WaylandDisplay& display_;
  Output& output_;
  wl_surface* surface_ = nullptr;
  xdg_surface* xdg_surface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  zwlr_layer_surface_v1* layer_surface_ = nullptr;  // instead of the two above
  wp_viewport* viewport_ = nullptr;
  wp_fractional_scale_v1* fractional_scale_ = nullptr;
  std::uint32_t preferred_scale_120_ = 0;  // the fractional scale in 120ths, 0 before known
  wl_callback* frame_callback_ = nullptr;  // asked with a commit, not answered yet
  std::optional<std::chrono::steady_clock::time_point> frame_asked_at_;
  std::vector<std::unique_ptr<ShmBuffer>> buffers_;
  ShmBuffer* work_ = nullptr;      // the buffer frames are composed in, when frame_surface gave one
  ShmBuffer* spare_ = nullptr;     // the copy of work_ that is on screen while work_ is drawn in
  ShmBuffer* latest_ = nullptr;    // the buffer with the newest frame
  ShmBuffer* attached_ = nullptr;  // the buffer the surface shows
  std::vector<Rect> work_drawn_;   // where frames have changed work_ since it was fresh
  bool work_untouched_ = false;    // no frame has drawn in work_ yet: it is all black
  // The compositor keeps a buffer until another is committed: after each frame in work_, the
  // screen goes over to spare_ so that work_ comes back before the next frame.
  bool compositor_keeps_buffers_ = false;
  bool copy_wanted_ = false;  // spare_ is to go on screen as soon as the compositor frees it
  bool copy_work_ = false;    // work_ never goes on screen: frames are copied out of it
  bool latest_committed_ = false;
  int frames_since_page_release_ = 0;
  Rect pending_damage_{};  // what changed since the last commit
  Rect last_damage_{};     // what the last frame committed changed, unless it went out whole
  bool needs_whole_damage_ = true;
  int logical_width_ = 0;  // the size the compositor gave, in its logical units
  int logical_height_ = 0;
  Size reported_size_;  // pixel_size() when take_size_change last looked; the output's at first
  bool fullscreen_ = false;  // the latest configure made it fullscreen
  bool configured_ = false;
  bool shown_ = false;
  bool mapped_ = false;
  bool close_requested_ = false;
};

}  // namespace nagiroo::wayland
