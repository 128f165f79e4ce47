#include "platform/x11/run_place.h"

#include "platform/x11/monitor_layout.h"
#include "platform/x11/x11_display.h"

namespace nagiroo::x11 {

RunPlace::RunPlace(Display* display, StartMode mode, const AnimationWindow& animation)
    : display_(display),
      hosted_in_(animation_window_for(display, mode, animation)),
      own_window_(animation.own),
      full_screen_(mode == StartMode::saver) {
  if (hosted()) {
    // Its own window also takes the keys that end it; keys and clicks in a saver window
    // inside it rise to it. Selected before the size is read, so that a resize either shows
    // in the size the run takes or arrives as an event that starts it again.
    XSelectInput(display_, hosted_in_,
                 StructureNotifyMask | (own_window_ != nullptr ? KeyPressMask : NoEventMask));
    hosted_size_ = window_geometry(display_, hosted_in_);
  }
  if (full_screen()) {
    const Rect primary = primary_area();
    origin_x_ = primary.x;
    origin_y_ = primary.y;
  }
}

Rect RunPlace::primary_area() const {
  return server_monitors(display_).front();
}

Size RunPlace::screen_size() {
  if (hosted() && hosted_size_) return {hosted_size_->w, hosted_size_->h};
  const Rect primary = primary_area();
  return {primary.w, primary.h};
}

bool RunPlace::host_window_resized(const XConfigureEvent& event) const {
  return hosted() && event.window == hosted_in_ &&
         (event.width != started_width_ || event.height != started_height_);
}

}  // namespace nagiroo::x11
