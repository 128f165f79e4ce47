// The headless front end: Host over a virtual screen and a virtual clock, with no input. It
// runs the program's own start-up, set-up and tick, as the Win32 and X11 front ends do.
#pragma once

#include <cstdint>

#include "engine/frame_pipeline.h"
#include "engine/surface.h"
#include "program/host.h"
#include "program/settings_store.h"

namespace nagiroo {

struct Program;

// The screen modes 1 and 2 capture: a picture, copied from (x, y) on.
class PictureScreen final : public ScreenCapture {
 public:
  explicit PictureScreen(const Surface& picture, int x = 0, int y = 0)
      : picture_(picture), x_(x), y_(y) {}
  void capture_screen(Surface& into) override;
  int captures() const { return captures_; }

 private:
  const Surface& picture_;
  int x_;
  int y_;
  int captures_ = 0;
};

// The window of the virtual screen: it keeps the latest frame it was handed.
class FrameKeeper final : public FrameSink {
 public:
  void present(const Surface& frame, const Rect& changed) override;
  const Surface* latest() const { return latest_; }
  int frames() const { return frames_; }

 private:
  const Surface* latest_ = nullptr;
  int frames_ = 0;
};

// The window the preview is shown in; the only one the virtual screen has besides the
// saver window.
inline constexpr std::int32_t kPreviewHostWindow = 1;

// What the program sees: one monitor of `width` x `height` pixels at the density of `scale`
// showing `desktop`, the three settings, and a pointer that stays where the program puts it.
// More monitors may be added beside it, over other parts of `desktop`. The virtual screen
// counts one twip per pixel, so that a preview as large as the screen still fits the scene
// record's 16-bit twips. Its windows are never seen, so nothing shows, places or focuses
// them; it has no dialog, no claim (a virtual screen of its own) and no pointer to hold.
class HeadlessHost final : public ScreenGeometry,
                           public SaverWindow,
                           public PointerPosition,
                           public ProgramEnd,
                           public MonitorList,
                           public MonitorWindows,
                           public PreviewHosting {
 public:
  struct Settings {
    std::int16_t mouse_mode = kMouseModeSetting.default_value;
    std::int16_t speed = kSpeedSetting.default_value;
    std::int16_t background_mode = kBackgroundModeSetting.default_value;
  };

  HeadlessHost(int width, int height, const Surface& desktop, const Settings& settings,
               int scale = 1);

  // One tick of the saver window's timer: the virtual clock moves on by the interval.
  void tick(Program& program);
  std::int16_t tick_interval() const { return tick_interval_; }
  std::uint64_t elapsed_ms() const { return elapsed_ms_; }
  bool ended() const { return ended_; }
  const FrameKeeper& frames() const { return window_; }
  // The preview's picture, once the program has shown it.
  const Surface* still_picture() const { return still_picture_; }

  // The parts the program runs on.
  Host parts();

  Size screen_size() override { return {width_, height_}; }
  double twips_per_pixel_x() override { return 1; }
  double twips_per_pixel_y() override { return 1; }
  bool window_bounds(std::int32_t window, Rect& rect) override;
  void end_program() override { ended_ = true; }

  void move_pointer(std::int32_t x, std::int32_t y) override { cursor_ = {x, y}; }
  Point pointer_position() override { return cursor_; }

  void create() override;
  void set_tick_interval(std::int16_t milliseconds) override { tick_interval_ = milliseconds; }
  ScreenCapture& screen() override { return screen_; }
  FrameSink& image() override { return window_; }
  void present_still_picture(const Surface& picture) override { still_picture_ = &picture; }

  // A further monitor, listed after the first; its area lies within `desktop`.
  void add_monitor(const Monitor& monitor) { more_monitors_.push_back(monitor); }
  std::vector<Monitor> monitors() override;
  std::unique_ptr<MonitorWindow> open_monitor_window(const Monitor& monitor) override;

 private:
  int width_;
  int height_;
  int scale_;
  PictureScreen screen_;
  const Surface& desktop_;
  std::vector<Monitor> more_monitors_;
  FrameKeeper window_;
  MemorySettingsStore settings_;
  Point cursor_{};
  bool saver_window_ = false;
  std::int16_t tick_interval_ = 0;
  std::uint64_t elapsed_ms_ = 0;
  bool ended_ = false;
  const Surface* still_picture_ = nullptr;
};

}  // namespace nagiroo
