// The program's Host on Wayland: a fullscreen surface on each output (the saver window on the
// first announced, a monitor window on each other), the desktop pictures from grim, the
// settings in the same INI file as on X11, and the loop that drives it all.
//
// Wayland tells a client no layout of the outputs. Each output gets a place of its own in a
// row that exists only here: kOutputSlot pixels apart, in the order they were announced, the
// primary at (0, 0). So no two outputs share an area, and one that comes or goes moves none of
// the others.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux_services/command_line.h"
#include "platform/linux_services/ini_settings_store.h"
#include "platform/posix/event_loop.h"
#include "platform/wayland/desktop_capture.h"
#include "platform/wayland/output_window.h"
#include "platform/wayland/wayland_display.h"
#include "program/host.h"
#include "settings_dialog/settings_dialog.h"
#include "startup/run_program.h"

namespace nagiroo {
struct Program;
}

namespace nagiroo::wayland {

// The distance between the left edges of two outputs in the made-up row.
inline constexpr std::int32_t kOutputSlot = 32768;
// How long a tick waits for the compositor to give back the buffer frames are composed in,
// before and again after putting a copy on screen; and how long ticks may be put off for it
// before frames are copied out instead.
inline constexpr std::chrono::milliseconds kBufferWait{20};
inline constexpr std::chrono::milliseconds kBuffersHeldLimit{1000};

// The one-copy claim on Wayland: a lock on a file in $XDG_RUNTIME_DIR named after the Wayland
// display, which the kernel lets go when the process ends. Wayland lets no client see
// another's windows or take a selection without a window, so a file lock stands in.
class SaverLock {
 public:
  SaverLock();
  ~SaverLock();
  SaverLock(const SaverLock&) = delete;
  SaverLock& operator=(const SaverLock&) = delete;

  // Another process holds it.
  bool held_elsewhere();
  // Takes it for the rest of the run, testing and taking in one step; false when another
  // process has it.
  bool take();

 private:
  std::string path_;
  int fd_ = -1;
  bool taken_ = false;
};

// The compositor sizes, places and focuses fullscreen surfaces itself, a client draws into no
// other program's window, and the dialog runs on X11: those parts are absent.
class WaylandHost final : public ScreenGeometry,
                          public SaverWindow,
                          public PointerPosition,
                          public ProgramEnd,
                          public WindowVisibility,
                          public PointerShape,
                          public PointerConfinement,
                          public MonitorList,
                          public MonitorWindows,
                          public InstanceClaim,
                          public FrontEndEvents,
                          public DisplayEvents {
 public:
  // Connects to the compositor; throws ConnectionLost.
  explicit WaylandHost(StartMode mode);
  ~WaylandHost() override;

  void attach(Program& program) override { program_ = &program; }
  // After start_up: serves events until the program ends. Returns the exit code.
  int serve_events() override;
  // The parts the program runs on.
  Host parts();

  bool claim_single_instance() override { return lock_.take(); }
  bool other_instance_running() override { return lock_.held_elsewhere(); }
  Size screen_size() override;
  void end_program() override;

  void confine_pointer(const Rect& rect) override;
  void release_pointer() override;
  void move_pointer(std::int32_t x, std::int32_t y) override;
  Point pointer_position() override;

  void create() override;
  void show() override;
  void hide() override;
  void set_pointer(MousePointer pointer) override;
  void set_tick_interval(std::int16_t milliseconds) override;
  void show_on_top() override;
  ScreenCapture& screen() override { return capture_; }
  FrameSink& image() override { return sink_; }
  std::vector<Monitor> monitors() override;
  std::unique_ptr<MonitorWindow> open_monitor_window(const Monitor& monitor) override;

 private:
  // The desktop picture of an output (0: the saver window's), from grim; black and one line
  // on stderr why otherwise.
  class DesktopCapture final : public ScreenCapture {
   public:
    DesktopCapture(WaylandHost& host, std::uint32_t global) : host_(host), global_(global) {}
    void capture_screen(Surface& into) override;

   private:
    WaylandHost& host_;
    std::uint32_t global_;
  };
  // The image of the saver window, or of one output's monitor window.
  class OutputSink final : public FrameSink {
   public:
    OutputSink(WaylandHost& host, std::uint32_t global) : host_(host), global_(global) {}
    Surface frame_surface(int width, int height) override;
    void present(const Surface& frame, const Rect& changed) override;

   private:
    WaylandHost& host_;
    std::uint32_t global_;
  };
  class WaylandMonitorWindow;
  // The compositor's connection as the loop serves it.
  class LoopConnection final : public posix::DisplayConnection {
   public:
    explicit LoopConnection(WaylandHost& host) : host_(host) {}
    int fd() const override { return host_.display_->fd(); }
    Wait prepare_wait() override;
    void serve(short revents) override;
    // Called after each round of the compositor's messages has been dispatched.
    std::function<void()> after_dispatch;

   private:
    WaylandHost& host_;
  };

  void output_added(Output& output) override;
  void output_changed(Output& output) override;
  void output_removed(Output& output) override;
  void key_pressed(std::uint32_t key) override;
  void button_clicked(std::uint32_t button) override;
  void pointer_moved(double dx, double dy) override;

  // The desktop picture of an output. During the set-up the first one asked for takes those
  // of every output at once, so that a slow grim keeps the outputs uncovered once, not once
  // an output.
  DesktopPicture desktop_picture(std::uint32_t global);
  Output* saver_output() const;
  Output* output_by_global(std::uint32_t global) const;
  // The window on an output (0: the saver's), made when there is none yet; nullptr when the
  // output is gone.
  OutputWindow* window_on(std::uint32_t global);
  OutputWindow* existing_window(std::uint32_t global) const;
  void drop_window(std::uint32_t global, const OutputWindow* window);
  // Before the program draws: waits a little until the compositor holds none of the buffers
  // the frames are composed in. False when the frame should wait for a later tick.
  bool wait_until_drawable();
  void serve_input();
  void serve_monitor_changes();
  bool finished() const;
  bool close_requested() const;
  void after_handler();

  Program* program_ = nullptr;
  std::unique_ptr<WaylandDisplay> display_;
  std::unique_ptr<posix::EventLoop> loop_;
  LoopConnection connection_{*this};
  linux_entry::IniSettingsStore settings_;
  DesktopCapture capture_{*this, 0};
  OutputSink sink_{*this, 0};
  SaverLock lock_;
  std::map<std::uint32_t, std::unique_ptr<OutputWindow>> windows_;  // by output global
  bool saver_window_created_ = false;
  bool shown_ = false;
  enum class PendingInput { key, click };
  std::vector<PendingInput> pending_input_;  // for serve_input, in order
  bool monitors_changed_ = false;  // an output came, went or changed since the program heard
  bool pointer_hidden_ = false;
  double pointer_x_ = 0;  // where the pointer would be: Wayland tells no client the real place
  double pointer_y_ = 0;
  bool ended_ = false;
  bool desktop_reported_ = false;
  bool set_up_done_ = false;                                 // the saver window has shown
  std::map<std::uint32_t, DesktopPicture> set_up_desktops_;  // taken, not yet asked for
  // Since when ticks have been put off for buffers the compositor holds.
  std::optional<std::chrono::steady_clock::time_point> buffers_held_since_;
  std::optional<int> exit_code_;
};

}  // namespace nagiroo::wayland
