// Moving pixels between engine surfaces (0x00RRGGBB) and X windows.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include "engine/show.h"
#include "engine/surface.h"

namespace nagiroo::x11 {

// A window's persistent image: it holds the last frame in the window's pixel format and puts
// it into the window on every update and on every Expose. The image lives in shared memory
// (MIT-SHM) when the server offers it for this client, otherwise in the client, sent with
// XPutImage. $NAGIROO_NO_SHM set to a non-empty value forces the second way.
class WindowImage final : public FrameSink {
 public:
  WindowImage(Display* display, Window window, int width, int height);
  ~WindowImage() override;
  WindowImage(const WindowImage&) = delete;
  WindowImage& operator=(const WindowImage&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  bool uses_shared_memory() const { return shm_attached_; }

  // Copies `changed` of `frame` into the image and puts it into the window.
  void present(const Surface& frame, const Rect& changed) override;
  // Puts the given part of the image into the window again (after an Expose).
  void repaint(const Rect& area);

 private:
  void put(const Rect& area);

  Display* display_;
  Window window_;
  int width_;
  int height_;
  GC gc_ = nullptr;
  XImage* image_ = nullptr;
  XShmSegmentInfo shm_{};
  bool shm_attached_ = false;
};

// Reads the screen through the root window from (x, y) on, as much as the surface and the
// screen allow; what lies beyond the screen keeps its pixels.
class RootCapture final : public ScreenCapture {
 public:
  explicit RootCapture(Display* display, int x = 0, int y = 0) : display_(display), x_(x), y_(y) {}
  void set_origin(int x, int y) {
    x_ = x;
    y_ = y;
  }
  void capture_screen(Surface& into) override;

 private:
  Display* display_;
  int x_;
  int y_;
};

// Copies the w x h rectangle of `image` at (0, 0) into `into` at (0, 0), converting pixels.
void image_to_surface(XImage* image, Surface& into);

}  // namespace nagiroo::x11
