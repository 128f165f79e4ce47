// The connection to a Wayland compositor: the globals this program binds, the outputs as the
// compositor announces them, and the seat's keyboard and pointer.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct wl_display;
struct wl_registry;
struct wl_compositor;
struct wl_shm;
struct wl_seat;
struct wl_keyboard;
struct wl_pointer;
struct wl_output;
struct wl_surface;
struct wl_callback;
struct xdg_wm_base;
struct wp_viewporter;
struct wp_fractional_scale_manager_v1;
struct zwp_pointer_constraints_v1;
struct zwp_relative_pointer_manager_v1;
struct zwp_relative_pointer_v1;
struct zwp_locked_pointer_v1;
struct zwlr_layer_shell_v1;
struct wl_registry_listener;
struct wl_output_listener;
struct wl_seat_listener;
struct wl_keyboard_listener;
struct wl_pointer_listener;
struct zwp_relative_pointer_v1_listener;
struct xdg_wm_base_listener;

namespace nagiroo::wayland {

// The compositor went away or closed the connection over a protocol error.
class ConnectionLost : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One wl_output as the compositor describes it.
struct Output {
  std::uint32_t global = 0;  // its name in the registry
  int order = 0;             // 0 for the first output announced, then counting up
  wl_output* proxy = nullptr;
  std::string name;  // e.g. "HEADLESS-1"; empty where the compositor gives none
  int x = 0;         // top-left corner in the compositor's space
  int y = 0;
  int mode_width = 0;  // the current mode, in pixels
  int mode_height = 0;
  std::int32_t transform = 0;
  int scale = 1;           // the integer scale
  bool described = false;  // its first "done" has arrived

  // The size in pixels of a buffer that fills the output: the mode, turned by the transform.
  int pixel_width() const;
  int pixel_height() const;
};

// What the display reports to its owner, from inside dispatch.
class DisplayEvents {
 public:
  virtual ~DisplayEvents() = default;
  virtual void output_added(Output& /*output*/) {}
  virtual void output_changed(Output& /*output*/) {}
  // Called before the output's wl_output is released.
  virtual void output_removed(Output& /*output*/) {}
  virtual void key_pressed(std::uint32_t /*key*/) {}
  virtual void button_clicked(std::uint32_t /*button*/) {}
  // The pointer moved by (dx, dy) after it first entered one of our surfaces.
  virtual void pointer_moved(double /*dx*/, double /*dy*/) {}
};

class WaylandDisplay {
 public:
  // An output and the display that tracks it, as its listener's data.
  struct TrackedOutput {
    WaylandDisplay* display;
    Output output;
  };

  // Connects to $WAYLAND_DISPLAY and waits until the globals and the outputs are known.
  // Throws ConnectionLost when there is no compositor or it lacks what the saver needs.
  explicit WaylandDisplay(DisplayEvents& events);
  ~WaylandDisplay();
  WaylandDisplay(const WaylandDisplay&) = delete;
  WaylandDisplay& operator=(const WaylandDisplay&) = delete;

  wl_display* display() const { return display_; }
  wl_compositor* compositor() const { return compositor_; }
  std::uint32_t compositor_version() const { return compositor_version_; }
  wl_shm* shm() const { return shm_; }
  xdg_wm_base* wm_base() const { return wm_base_; }
  wp_viewporter* viewporter() const { return viewporter_; }
  wp_fractional_scale_manager_v1* fractional_scale() const { return fractional_scale_; }
  // wlroots' layer shell, where the compositor offers it (sway, KWin, phoc); else nullptr.
  zwlr_layer_shell_v1* layer_shell() const { return layer_shell_; }

  // The described outputs, in the order they were announced.
  std::vector<Output*> outputs() const;
  // The primary: the first announced of the outputs there are; nullptr when there are none.
  Output* primary_output() const;
  // The output with the registry name `global`, the primary for 0; nullptr when it is gone.
  Output* find_output(std::uint32_t global) const;

  // Sends the requests and waits until the compositor has handled them and sent what follows.
  // Throws ConnectionLost.
  void roundtrip();
  // Reads what the compositor sent (when `readable`) and dispatches it; flushes requests.
  // Throws ConnectionLost.
  void dispatch(bool readable);
  // Serves the compositor's messages until `done` holds or `timeout` has passed; returns
  // whether it holds. Throws ConnectionLost.
  bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout);
  int fd() const;
  // Before a wait: dispatches what is queued and sends the requests. Returns whether some
  // requests could not be sent yet (the wait should then also wait to write).
  bool prepare_wait();

  // Surfaces of ours: the pointer is hidden over them and, while locked, held in place.
  void add_surface(wl_surface* surface);
  void remove_surface(wl_surface* surface);
  void hide_pointer(bool hidden);
  // Outputs or our surfaces changed: a compositor may then give the pointer its own image
  // again, so a hidden pointer is hidden again once the compositor has dealt with the change.
  void layout_changed();
  // Locks the pointer in place over our surfaces, where the compositor offers pointer
  // constraints; relative motion then still tells that it moved.
  void lock_pointer(bool locked);

 private:
  struct Global {
    std::uint32_t name;
    std::string interface;
  };
  struct SurfaceLock {
    wl_surface* surface;
    zwp_locked_pointer_v1* lock;
  };

  void bind_global(std::uint32_t name, const char* interface, std::uint32_t version);
  void remove_global(std::uint32_t name);
  void output_described(Output& output);
  void seat_capabilities(std::uint32_t capabilities);
  void pointer_entered(std::uint32_t serial, wl_surface* surface, double x, double y);
  void pointer_motion(double x, double y);
  void apply_locks();
  void release_locks();
  void check_error();

  static const ::wl_registry_listener kRegistryListener;
  static const ::wl_output_listener kOutputListener;
  static const ::wl_seat_listener kSeatListener;
  static const ::wl_keyboard_listener kKeyboardListener;
  static const ::wl_pointer_listener kPointerListener;
  static const ::zwp_relative_pointer_v1_listener kRelativePointerListener;
  static const ::xdg_wm_base_listener kWmBaseListener;

  DisplayEvents& events_;
  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  std::uint32_t compositor_version_ = 0;
  wl_shm* shm_ = nullptr;
  xdg_wm_base* wm_base_ = nullptr;
  wl_seat* seat_ = nullptr;
  wl_keyboard* keyboard_ = nullptr;
  wl_pointer* pointer_ = nullptr;
  wp_viewporter* viewporter_ = nullptr;
  wp_fractional_scale_manager_v1* fractional_scale_ = nullptr;
  zwlr_layer_shell_v1* layer_shell_ = nullptr;
  zwp_pointer_constraints_v1* constraints_ = nullptr;
  // False on a compositor known to fail a pointer lock on a layer surface (phoc): the pointer is
  // then left free over the saver, as on a compositor without pointer constraints.
  bool compositor_locks_layer_surfaces_ = true;
  zwp_relative_pointer_manager_v1* relative_manager_ = nullptr;
  zwp_relative_pointer_v1* relative_pointer_ = nullptr;
  std::vector<std::unique_ptr<TrackedOutput>> outputs_;
  int outputs_announced_ = 0;
  std::vector<wl_surface*> surfaces_;
  std::vector<SurfaceLock> locks_;
  std::vector<wl_callback*> rehide_callbacks_;
  bool pointer_hidden_ = false;
  bool pointer_locked_ = false;
  bool lock_active_ = false;  // the compositor holds the pointer in place now
  wl_surface* pointer_surface_ = nullptr;
  std::uint32_t enter_serial_ = 0;
  bool pointer_entered_ = false;  // it has entered one of our surfaces at least once
  bool position_known_ = false;
  double pointer_x_ = 0;
  double pointer_y_ = 0;
};

}  // namespace nagiroo::wayland
