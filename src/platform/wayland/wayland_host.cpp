#include "platform/wayland/wayland_host.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "engine/checked_narrow.h"
#include "program/program.h"
#include "program/translation.h"
#include "saver/saver.h"

namespace nagiroo::wayland {
namespace {

// A Wayland display's name as part of a file name: a path names its socket's file.
std::string display_file_part() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  std::string part = name != nullptr && name[0] != '\0' ? name : "wayland-0";
  const std::size_t slash = part.find_last_of('/');
  if (slash != std::string::npos) part = part.substr(slash + 1);
  return part;
}

}  // namespace

SaverLock::SaverLock() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') {
    path_ = std::string(runtime) + "/nagiroo-saver-" + display_file_part() + ".lock";
  }
}

SaverLock::~SaverLock() {
  if (fd_ >= 0) close(fd_);  // closing lets the lock go
}

bool SaverLock::held_elsewhere() {
  if (taken_ || path_.empty()) return false;
  const int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

bool SaverLock::take() {
  if (taken_ || path_.empty()) return true;
  fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) return true;  // without a lock file the guard cannot help, but the saver runs
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    close(fd_);
    fd_ = -1;
    return errno != EWOULDBLOCK;
  }
  taken_ = true;
  return true;
}

WaylandHost::WaylandHost(StartMode mode) {
  display_ = std::make_unique<WaylandDisplay>(*this);
  loop_ = std::make_unique<posix::EventLoop>();
  loop_->serve_connection(connection_);
  if (mode == StartMode::saver) {
    // From the start, so that a signal during the set-up too ends the run the orderly way.
    loop_->catch_termination([this](int /*signal*/) {
      ended_ = true;
      loop_->quit();
    });
  }
}

WaylandHost::~WaylandHost() {
  windows_.clear();
  loop_.reset();
  display_.reset();
}

bool WaylandHost::finished() const {
  return ended_ || (program_ != nullptr && program_->ended);
}

void WaylandHost::after_handler() {
  if (finished()) loop_->quit();
}

Output* WaylandHost::saver_output() const {
  // The primary: the first announced of the outputs there are.
  const std::vector<Output*> outputs = display_->outputs();
  return outputs.empty() ? nullptr : outputs.front();
}

Output* WaylandHost::output_by_global(std::uint32_t global) const {
  if (global == 0) return saver_output();
  for (Output* output : display_->outputs()) {
    if (output->global == global) return output;
  }
  return nullptr;
}

OutputWindow* WaylandHost::existing_window(std::uint32_t global) const {
  const Output* output = output_by_global(global);
  if (output == nullptr) return nullptr;
  const auto found = windows_.find(output->global);
  return found != windows_.end() ? found->second.get() : nullptr;
}

OutputWindow* WaylandHost::window_on(std::uint32_t global) {
  Output* output = output_by_global(global);
  if (output == nullptr) return nullptr;
  std::unique_ptr<OutputWindow>& window = windows_[output->global];
  if (!window) {
    // Only the saver window carries the title the single-instance guard knows.
    const bool saver = output == saver_output();
    window = std::make_unique<OutputWindow>(*display_, *output,
                                            saver ? kSaverCaption : std::string_view{});
  }
  return window.get();
}

void WaylandHost::drop_window(std::uint32_t global, const OutputWindow* window) {
  const auto found = windows_.find(global);
  if (found != windows_.end() && found->second.get() == window) windows_.erase(found);
}

Size WaylandHost::screen_size() {
  const Output* output = saver_output();
  if (output == nullptr) return {};
  return {output->pixel_width(), output->pixel_height()};
}

Host WaylandHost::parts() {
  Host host{*this, *this, *this, settings_, *this};
  host.visibility = this;
  host.pointer_shape = this;
  host.confinement = this;
  host.monitor_list = this;
  host.monitor_windows = this;
  host.instance_claim = this;
  return host;
}

void WaylandHost::end_program() {
  ended_ = true;
  display_->lock_pointer(false);
  loop_->quit();
}

void WaylandHost::confine_pointer(const Rect& /*rect*/) {
  // Wayland confines to a surface, not to a square of the screen: the pointer is held where
  // it is over the saver's surfaces.
  display_->lock_pointer(true);
}

void WaylandHost::release_pointer() {
  display_->lock_pointer(false);
}

void WaylandHost::move_pointer(std::int32_t x, std::int32_t y) {
  pointer_x_ = x;
  pointer_y_ = y;
}

Point WaylandHost::pointer_position() {
  return {static_cast<std::int32_t>(std::lround(pointer_x_)),
          static_cast<std::int32_t>(std::lround(pointer_y_))};
}

void WaylandHost::create() {
  if (saver_window_created_) return;
  if (saver_output() == nullptr) throw ConnectionLost(tr("the Wayland compositor has no output"));
  saver_window_created_ = true;
  window_on(0);
  display_->roundtrip();  // its first configure, and the scale the compositor prefers for it
  loop_->set_tick(kSaverTimerFirstInterval, [this] {
    if (program_ == nullptr || finished()) return;
    if (close_requested()) {
      // The compositor or the user closed a saver surface: the run ends as asked.
      shutdown(*program_);
      after_handler();
      return;
    }
    // A frame the compositor cannot take yet comes at a later tick.
    if (!wait_until_drawable() || finished()) return;
    saver_timer_ticked(*program_);
    after_handler();
  });
  connection_.after_dispatch = [this] {
    serve_input();
    serve_monitor_changes();
  };
}

posix::DisplayConnection::Wait WaylandHost::LoopConnection::prepare_wait() {
  const bool must_write = host_.display_->prepare_wait();
  return {static_cast<short>(POLLIN | (must_write ? POLLOUT : 0)), false};
}

void WaylandHost::LoopConnection::serve(short revents) {
  // A hang-up still has its last messages to read; reading then tells that it is gone.
  host_.display_->dispatch((revents & (POLLIN | POLLHUP | POLLERR)) != 0);
  if (host_.loop_->running() && after_dispatch) after_dispatch();
}

bool WaylandHost::close_requested() const {
  for (const auto& [global, window] : windows_) {
    if (window->close_requested()) return true;
  }
  return false;
}

void WaylandHost::show() {
  // A surface appears with its first frame: until the saver has drawn one, nothing shows.
  OutputWindow* window = existing_window(0);
  if (window == nullptr || !window->has_frame() || finished()) return;
  shown_ = true;
  set_up_done_ = true;
  set_up_desktops_.clear();
  window->show();
}

void WaylandHost::hide() {
  shown_ = false;
  OutputWindow* window = existing_window(0);
  if (window == nullptr) return;
  if (!window->mapped()) {
    window->hide();
    return;
  }
  // Off the screen for real, so that a desktop picture taken now shows the desktop; the next
  // frame comes in a new surface.
  drop_window(window->output().global, window);
  display_->roundtrip();
}

void WaylandHost::show_on_top() {
  show();
}

void WaylandHost::set_pointer(MousePointer pointer) {
  pointer_hidden_ = pointer == MousePointer::invisible;
  display_->hide_pointer(pointer_hidden_);
}

void WaylandHost::set_tick_interval(std::int16_t milliseconds) {
  loop_->set_tick_interval(milliseconds);
}

std::vector<Monitor> WaylandHost::monitors() {
  std::vector<Monitor> listed;
  const Output* primary = saver_output();
  if (primary == nullptr) return listed;  // no output at all: nothing to cover
  // A surface on each, not shown yet: the compositor tells the scale it prefers for it.
  bool made = false;
  for (Output* output : display_->outputs()) {
    made = made || existing_window(output->global) == nullptr;
    window_on(output->global);
  }
  if (made) display_->roundtrip();
  for (Output* output : display_->outputs()) {
    const std::int64_t left =
        static_cast<std::int64_t>(output->order - primary->order) * kOutputSlot;
    Monitor monitor;
    // Its right edge too lies within 32 bits.
    const std::int32_t x = narrow32(left);
    monitor.area = Rect{x, 0, narrow32(left + output->pixel_width()) - x, output->pixel_height()};
    // The scale the compositor prefers for our surface there, else the output's own.
    const OutputWindow* window = existing_window(output->global);
    monitor.scale = scale_for_dpi((window != nullptr ? window->scale() : output->scale) * 96.0);
    monitor.id = output->global;
    listed.push_back(monitor);
  }
  return listed;
}

// A monitor window: the output's surface, made when the program asks and dropped with it.
class WaylandHost::WaylandMonitorWindow final : public MonitorWindow {
 public:
  WaylandMonitorWindow(WaylandHost& host, std::uint32_t global)
      : host_(host), global_(global), capture_(host, global), sink_(host, global) {
    window_ = host.window_on(global);
  }
  ~WaylandMonitorWindow() override { host_.drop_window(global_, window_); }
  WaylandMonitorWindow(const WaylandMonitorWindow&) = delete;
  WaylandMonitorWindow& operator=(const WaylandMonitorWindow&) = delete;

  void show_on_top() override {
    if (host_.finished()) return;  // a signal came during the set-up
    if (OutputWindow* window = host_.existing_window(global_); window == window_ && window) {
      window->show();
    }
  }
  ScreenCapture& screen() override { return capture_; }
  FrameSink& image() override { return sink_; }

 private:
  WaylandHost& host_;
  std::uint32_t global_;
  OutputWindow* window_ = nullptr;
  DesktopCapture capture_;
  OutputSink sink_;
};

std::unique_ptr<MonitorWindow> WaylandHost::open_monitor_window(const Monitor& monitor) {
  return std::make_unique<WaylandMonitorWindow>(*this, static_cast<std::uint32_t>(monitor.id));
}

void WaylandHost::serve_monitor_changes() {
  if (!monitors_changed_ || !shown_ || program_ == nullptr || finished()) return;
  monitors_changed_ = false;
  monitors_changed(*program_);
  after_handler();
}

DesktopPicture WaylandHost::desktop_picture(std::uint32_t global) {
  const Output* output = output_by_global(global);
  // TRANSLATORS: the monitor (a Wayland output) the picture was for is gone.
  if (output == nullptr) return {std::nullopt, tr("no output")};
  if (const auto taken = set_up_desktops_.find(output->global); taken != set_up_desktops_.end()) {
    DesktopPicture desktop = std::move(taken->second);
    set_up_desktops_.erase(taken);
    return desktop;
  }
  std::vector<const Output*> outputs{output};
  if (!set_up_done_) {
    for (const Output* other : display_->outputs()) {
      if (other != output) outputs.push_back(other);
    }
  }
  std::vector<DesktopPicture> desktops =
      capture_desktops(outputs, loop_->termination_fd(), display_->fd());
  // A signal that stopped grim ends the run now, before anything shows.
  loop_->serve_termination_signals();
  for (std::size_t i = 1; i < outputs.size(); ++i) {
    set_up_desktops_[outputs[i]->global] = std::move(desktops[i]);
  }
  return std::move(desktops.front());
}

void WaylandHost::DesktopCapture::capture_screen(Surface& into) {
  if (host_.finished()) return;  // ended during the set-up: black, and no more waiting
  DesktopPicture desktop = host_.desktop_picture(global_);
  if (desktop.picture) {
    blit(into, into.bounds(), *desktop.picture, {0, 0}, Rop::SRCCOPY);
    return;
  }
  if (!host_.desktop_reported_) {
    const std::string message =
        desktop.stopped_by_signal
            ? desktop.why_not
            : fill_in(tr("no desktop picture ({reason}); the background is black"),
                      {{"reason", desktop.why_not}});
    std::fprintf(stderr, "nagiroo: %s\n", message.c_str());
    host_.desktop_reported_ = true;
  }
}

Surface WaylandHost::OutputSink::frame_surface(int width, int height) {
  OutputWindow* window = global_ == 0 ? host_.window_on(0) : host_.existing_window(global_);
  return window != nullptr ? window->frame_surface(width, height) : Surface(width, height);
}

void WaylandHost::OutputSink::present(const Surface& frame, const Rect& changed) {
  // The saver window's surface comes with its first frame; a monitor window's with the window.
  OutputWindow* window = global_ == 0 ? host_.window_on(0) : host_.existing_window(global_);
  if (window != nullptr) window->present(frame, changed);
}

void WaylandHost::output_added(Output& /*output*/) {
  monitors_changed_ = true;
}

void WaylandHost::output_changed(Output& /*output*/) {
  monitors_changed_ = true;
}

void WaylandHost::output_removed(Output& output) {
  // Its surface goes now, while the output it refers to still exists.
  windows_.erase(output.global);
  // The compositor may have moved that output's workspace over the surfaces that stay.
  for (const auto& [global, window] : windows_) window->request_fullscreen_again();
  monitors_changed_ = true;
}

// Keys and clicks reach the program from the loop, after the dispatch: the program never runs
// inside libwayland's dispatch, so nothing it throws crosses libwayland's C frames.
void WaylandHost::key_pressed(std::uint32_t /*key*/) {
  pending_input_.push_back(PendingInput::key);
}

void WaylandHost::button_clicked(std::uint32_t /*button*/) {
  pending_input_.push_back(PendingInput::click);
}

bool WaylandHost::wait_until_drawable() {
  const auto drawable = [this] {
    return std::all_of(windows_.begin(), windows_.end(),
                       [](const auto& entry) { return entry.second->ready_to_draw(); });
  };
  // A compositor that copies the pixels gives the buffer back by itself; one that keeps it
  // until another buffer is committed gets a copy of the frame on screen instead.
  if (drawable() || display_->wait_until(drawable, kBufferWait)) {
    buffers_held_since_.reset();
    return true;
  }
  for (const auto& [global, window] : windows_) window->free_work_buffer();
  if (display_->wait_until(drawable, kBufferWait)) {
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

void WaylandHost::serve_input() {
  std::vector<PendingInput> input;
  input.swap(pending_input_);
  for (const PendingInput each : input) {
    if (program_ == nullptr || finished()) return;
    wait_until_drawable();  // a key or a click ends the run: it goes ahead in any case
    if (each == PendingInput::key) {
      saver_key_pressed(*program_);
    } else {
      saver_clicked(*program_);
    }
    after_handler();
  }
}

void WaylandHost::pointer_moved(double dx, double dy) {
  // The next tick sees the pointer elsewhere, as it would on a system that tells where it is.
  pointer_x_ += dx;
  pointer_y_ += dy;
}

int WaylandHost::serve_events() {
  if (saver_window_created_ && !finished()) {
    loop_->run();
  }
  return exit_code_.value_or(0);
}

}  // namespace nagiroo::wayland
