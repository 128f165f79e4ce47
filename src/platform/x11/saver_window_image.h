// The saver's windows on X11: the image a window shows, kept across its sizes, and what every one
// of these windows is made with.
#pragma once

#include <X11/Xlib.h>

#include <algorithm>
#include <memory>

#include "engine/frame_pipeline.h"
#include "platform/x11/window_image.h"

namespace nagiroo::x11 {

// The events the saver window and the monitor windows take.
// Whether they can be seen shows in their map and visibility events (WindowSight).
inline constexpr long kSaverWindowEvents = ExposureMask | KeyPressMask | ButtonPressMask |
                                           ButtonReleaseMask | StructureNotifyMask |
                                           VisibilityChangeMask;

// A side of a window in the range X takes.
inline unsigned int window_side(int pixels) {
  return static_cast<unsigned int>(std::clamp(pixels, 1, 32767));
}

// The saver window's persistent image, reachable before the window exists: the program holds on to
// it from its construction on.
class SaverWindowImage final : public FrameSink {
 public:
  explicit SaverWindowImage(Display* display) : display_(display) {}
  void attach(Window window) { window_ = window; }
  Surface frame_surface(int width, int height) override;
  void present(const Surface& frame, const Rect& changed) override;
  // After an Expose, `event_serial` is the event's serial (see WindowImage::repaint).
  void repaint(const Rect& area, unsigned long event_serial = WindowImage::kNoEvent);
  // Whether the window is mapped (see WindowImage::set_mapped).
  void set_mapped(bool mapped);
  void drop() { image_.reset(); }

 private:
  // The image, made again when the size changes.
  WindowImage& image_of_size(int width, int height);

  Display* display_;
  Window window_ = None;
  bool mapped_ = false;
  std::unique_ptr<WindowImage> image_;
};

}  // namespace nagiroo::x11
