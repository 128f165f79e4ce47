#include "platform/wayland/monitors.h"

#include <algorithm>

#include "engine/checked_narrow.h"
#include "platform/wayland/desktop_pictures.h"
#include "platform/wayland/session.h"
#include "platform/wayland/wayland_display.h"
#include "program/saver_window.h"

namespace nagiroo::wayland {

WaylandMonitors::~WaylandMonitors() {
  windows_.clear();
}

Size WaylandMonitors::screen_size() {
  const Output* output = display_.primary_output();
  if (output == nullptr) return {};
  // The size the compositor gives the saver window, once it has one; a later change comes as
  // a change of the monitors.
  if (OutputWindow* window = existing_window(0)) return window->pixel_size();
  return {output->pixel_width(), output->pixel_height()};
}

bool WaylandMonitors::take_size_changes() {
  bool changed = false;
  for (const auto& [global, window] : windows_) changed = window->take_size_change() || changed;
  return changed;
}

OutputWindow* WaylandMonitors::existing_window(std::uint32_t global) const {
  const Output* output = display_.find_output(global);
  if (output == nullptr) return nullptr;
  const auto found = windows_.find(output->global);
  return found != windows_.end() ? found->second.get() : nullptr;
}

OutputWindow* WaylandMonitors::window_on(std::uint32_t global) {
  Output* output = display_.find_output(global);
  if (output == nullptr) return nullptr;
  if (!windows_.contains(output->global)) desktops_.take_before_surfaces();
  std::unique_ptr<OutputWindow>& window = windows_[output->global];
  if (!window) {
    // Only the saver window carries the title the single-instance guard knows.
    const bool saver = output == display_.primary_output();
    window = std::make_unique<OutputWindow>(display_, *output,
                                            saver ? kSaverCaption : std::string_view{});
  }
  return window.get();
}

void WaylandMonitors::drop_window(std::uint32_t global, const OutputWindow* window) {
  const auto found = windows_.find(global);
  if (found != windows_.end() && found->second.get() == window) windows_.erase(found);
}

bool WaylandMonitors::close_requested() const {
  return std::any_of(windows_.begin(), windows_.end(),
                     [](const auto& entry) { return entry.second->close_requested(); });
}

bool WaylandMonitors::all_unseen(std::chrono::steady_clock::time_point now) const {
  return !windows_.empty() &&
         std::all_of(windows_.begin(), windows_.end(),
                     [now](const auto& entry) { return entry.second->unseen(now); });
}

std::vector<Monitor> WaylandMonitors::monitors() {
  std::vector<Monitor> listed;
  const Output* primary = display_.primary_output();
  if (primary == nullptr) return listed;  // no output at all: nothing to cover
  // A surface on each, not shown yet: the compositor tells the scale it prefers for it.
  bool made = false;
  for (Output* output : display_.outputs()) {
    made = made || existing_window(output->global) == nullptr;
    window_on(output->global);
  }
  if (made) display_.roundtrip();
  for (Output* output : display_.outputs()) {
    const std::int64_t left =
        static_cast<std::int64_t>(output->order - primary->order) * kOutputSlot;
    Monitor monitor;
    // Its right edge too lies within 32 bits.
    OutputWindow* window = existing_window(output->global);
    const Size size = window != nullptr ? window->pixel_size()
                                        : Size{output->pixel_width(), output->pixel_height()};
    if (window != nullptr) window->take_size_change();
    const std::int32_t x = narrow32(left);
    monitor.area = Rect{x, 0, narrow32(left + size.w) - x, size.h};
    // The scale the compositor prefers for our surface there, else the output's own.
    monitor.scale = scale_for_dpi((window != nullptr ? window->scale() : output->scale) * 96.0);
    monitor.id = output->global;
    listed.push_back(monitor);
  }
  return listed;
}

// A monitor window: the output's surface, made when the program asks and dropped with it.
class WaylandMonitors::WaylandMonitorWindow final : public MonitorWindow {
 public:
  WaylandMonitorWindow(WaylandMonitors& monitors, std::uint32_t global)
      : monitors_(monitors),
        global_(global),
        window_(monitors.window_on(global)),
        capture_(monitors.desktops_, global),
        sink_(monitors, global) {}
  ~WaylandMonitorWindow() override { monitors_.drop_window(global_, window_); }
  WaylandMonitorWindow(const WaylandMonitorWindow&) = delete;
  WaylandMonitorWindow& operator=(const WaylandMonitorWindow&) = delete;

  void show_on_top() override {
    if (monitors_.session_.finished()) return;  // a signal came during the set-up
    if (OutputWindow* window = monitors_.existing_window(global_); window == window_ && window) {
      window->show();
    }
  }
  ScreenCapture& screen() override { return capture_; }
  FrameSink& image() override { return sink_; }

 private:
  WaylandMonitors& monitors_;
  std::uint32_t global_;
  OutputWindow* window_;
  DesktopCapture capture_;
  OutputSink sink_;
};

std::unique_ptr<MonitorWindow> WaylandMonitors::open_monitor_window(const Monitor& monitor) {
  return std::make_unique<WaylandMonitorWindow>(*this, static_cast<std::uint32_t>(monitor.id));
}

void WaylandMonitors::output_removed(Output& output) {
  // Its surface goes now, while the output it refers to still exists.
  windows_.erase(output.global);
  // The compositor may have moved that output's workspace over the surfaces that stay, or
  // given the keyboard elsewhere.
  for (const auto& [global, window] : windows_) window->request_focus_again();
}

bool WaylandMonitors::wait_until_drawable() {
  const auto drawable = [this] {
    return std::all_of(windows_.begin(), windows_.end(),
                       [](const auto& entry) { return entry.second->ready_to_draw(); });
  };
  // A compositor that copies the pixels gives the buffer back by itself; one that keeps it
  // until another buffer is committed gets a copy of the frame on screen instead.
  if (drawable() || display_.wait_until(drawable, kBufferWait)) {
    buffers_held_since_.reset();
    return true;
  }
  for (const auto& [global, window] : windows_) window->free_work_buffer();
  if (display_.wait_until(drawable, kBufferWait)) {
    buffers_held_since_.reset();
    return true;
  }
  // A slow compositor: the frame waits for it, as long as that stays short.
  const auto now = std::chrono::steady_clock::now();
  if (!buffers_held_since_) buffers_held_since_ = now;
  if (now - *buffers_held_since_ < kBuffersHeldLimit) return false;
  // One that does not give buffers back at all: frames are copied out from now on.
  for (const auto& [global, window] : windows_) {
    if (!window->ready_to_draw()) window->stop_showing_work_buffer();
  }
  buffers_held_since_.reset();
  return true;
}

Surface OutputSink::frame_surface(int width, int height) {
  OutputWindow* window = global_ == 0 ? monitors_.window_on(0) : monitors_.existing_window(global_);
  return window != nullptr ? window->frame_surface(width, height) : Surface(width, height);
}

void OutputSink::present(const Surface& frame, const Rect& changed) {
  // The saver window's surface comes with its first frame; a monitor window's with the window.
  OutputWindow* window = global_ == 0 ? monitors_.window_on(0) : monitors_.existing_window(global_);
  if (window != nullptr) window->present(frame, changed);
}

}  // namespace nagiroo::wayland
