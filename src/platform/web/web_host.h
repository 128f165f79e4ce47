// The web front end's Host: the saver window is the page's canvas, the screen is the window
// the page fills (or the size it was asked for), the timer is the page's, the settings live
// in localStorage.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/web/canvas_image.h"
#include "platform/web/desktop_picture.h"
#include "platform/web/local_storage_settings.h"
#include "program/host.h"
#include "program/tick_schedule.h"
#include "settings_dialog/settings_dialog.h"

namespace nagiroo::web {

// The one screen a page has: the canvas, in device pixels, at the window's density.
struct PageScreen {
  int width = 0;
  int height = 0;
  double dots_per_inch = 96;  // 96 times devicePixelRatio
  friend bool operator==(const PageScreen&, const PageScreen&) = default;
};

class WebHost final : public Host, public SettingsDialogHost {
 public:
  WebHost(const PageScreen& screen, const DesktopPicture& desktop);

  // The timer: a due tick goes to the program (a late one is not made up); then the
  // milliseconds until the next is due, none while no timer runs.
  void serve_timer(Program& program);
  std::optional<double> milliseconds_to_tick() const;
  // The page's screen changed size or density: the saver's monitor follows.
  void page_resized(const PageScreen& screen) { screen_ = screen; }
  // The pointer moved by (dx, dy) device pixels.
  void pointer_moved(int dx, int dy);
  bool ended() const { return ended_; }

  // One run per page: the page starts no second one beside it.
  bool claim_single_instance() override { return true; }
  bool other_instance_running() override { return false; }
  Size screen_size() override { return {screen_.width, screen_.height}; }
  bool window_bounds(std::int32_t, Rect&) override { return false; }
  void serve_pending_events() override {}
  void end_program() override { ended_ = true; }
  SettingsStore& settings_store() override { return settings_; }

  // A page can neither confine nor move the pointer: the saver's pointer is one of its own,
  // which the user's movements move.
  void confine_cursor(const Rect&) override {}
  void release_cursor() override {}
  void set_cursor_position(std::int32_t x, std::int32_t y) override { cursor_ = {x, y}; }
  Point cursor_position() override { return cursor_; }

  void create_saver_window() override;
  void embed_saver_window(std::int32_t) override {}
  // The canvas is sized and placed by the page.
  void resize_saver_window(Size) override {}
  void move_saver_window(Point) override {}
  void show_saver_window() override {}
  void hide_saver_window() override {}
  void set_saver_pointer(MousePointer pointer) override;
  void focus_saver_window() override {}
  void set_tick_interval(std::int16_t milliseconds) override;
  void show_saver_window_on_top() override {}
  ScreenCapture& screen() override { return desktop_screen_; }
  FrameSink& window() override { return canvas_; }
  void present_still_picture(const Surface& picture) override;

  std::vector<Monitor> monitors() override;
  // The window's screen only.
  std::unique_ptr<MonitorWindow> open_monitor_window(const Monitor& monitor) override;

  // The page's settings form is its own.
  SettingsDialogView& create_settings_dialog(SettingsDialog& dialog) override;

 private:
  PageScreen screen_;
  DesktopPictureScreen desktop_screen_;
  CanvasImage canvas_;
  LocalStorageSettings settings_;
  Point cursor_{};
  bool saver_window_ = false;
  TickSchedule timer_;
  bool ended_ = false;
};

}  // namespace nagiroo::web
