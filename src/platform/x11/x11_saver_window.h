// The saver window on X11: an override-redirect window over the primary monitor (or inside the
// window the run was given, or the preview's host), its image, its timer, its pointer shape,
// and the black windows over the display's other X screens.
#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <vector>

#include "platform/posix/event_loop.h"
#include "platform/posix/saver_timer.h"
#include "platform/x11/desktop_picture.h"
#include "platform/x11/input_grab.h"
#include "platform/x11/run_place.h"
#include "platform/x11/saver_window_image.h"
#include "platform/x11/window_image.h"
#include "platform/x11/window_sight.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_pointer.h"
#include "platform/x11/x11_session.h"
#include "program/saver_window.h"

namespace nagiroo::x11 {

class X11SaverWindow final : public SaverWindow,
                             public WindowVisibility,
                             public WindowPlacement,
                             public PointerShape,
                             public PreviewHosting,
                             public WindowEmbedding {
 public:
  // Its timer runs on `loop` and calls `tick`.
  X11SaverWindow(Connection& connection, RunPlace& place, X11Session& session, X11Pointer& pointer,
                 InvisibleCursor& invisible_cursor, posix::EventLoop& loop,
                 std::function<void()> tick);
  ~X11SaverWindow() override;
  X11SaverWindow(const X11SaverWindow&) = delete;
  X11SaverWindow& operator=(const X11SaverWindow&) = delete;

  void create() override;
  void set_tick_interval(std::int16_t milliseconds) override;
  ScreenCapture& screen() override;
  FrameSink& image() override { return image_; }

  void show() override;
  void hide() override;
  void show_on_top() override;
  void resize(Size size) override;
  void move(Point top_left) override;
  void set_pointer(MousePointer pointer) override;
  bool window_bounds(std::int32_t window, Rect& rect) override;
  void present_still_picture(const Surface& picture) override;
  void embed(std::int32_t parent) override;

  // The signalfd of the termination signals, which stop the desktop picture's helper.
  void watch_termination(int fd) { helper_picture_.watch_termination(fd); }
  // Whether the window was made and is not gone.
  bool exists() const { return window_ != None && !gone_; }
  // The window went with its host window, or was never embedded: the run is over.
  bool gone() const { return gone_; }
  // After an Expose of `window`: repaints the area when it is this window.
  void repaint_exposed(const XExposeEvent& event);
  // After a DestroyNotify: the window is gone when it, the preview's host or the window the run
  // was given went.
  void note_destroyed(Window window);
  // Gives up its image before the window goes.
  void drop_image() { image_.drop(); }
  // Takes note of the events that tell whether the window, or its host window, can be seen.
  void observe_sight(const XEvent& event) {
    sight_.observe(event, window_, parent_ != None ? parent_ : place_.hosted_in());
  }
  // Whether any of the window can be seen.
  bool seen() const { return exists() && sight_.seen(); }
  posix::SaverTimer& timer() { return timer_; }

 private:
  // A display of several X screens: the others go black under windows of their own.
  void cover_other_screens();

  Connection& connection_;
  Display* display_;
  RunPlace& place_;
  X11Session& session_;
  X11Pointer& pointer_;
  InvisibleCursor& invisible_cursor_;
  posix::EventLoop& loop_;
  posix::SaverTimer timer_;
  RootCapture capture_;
  HelperDesktopPicture helper_picture_;
  SaverWindowImage image_;
  Window window_ = None;
  Window parent_ = None;  // the preview's host window
  int width_ = 1;
  int height_ = 1;
  bool gone_ = false;
  WindowSight sight_;
  std::vector<Window> screen_covers_;  // black windows over the display's other X screens
};

}  // namespace nagiroo::x11
