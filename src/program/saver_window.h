// The saver window and what a system can do with it. SaverWindow is what every system has: a
// surface the frames go into, over a picture of the screen, with a timer. The rest are parts a
// system has or lacks; a front end hands the program only those it has (program/host.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/frame_pipeline.h"
#include "engine/surface.h"
#include "program/units.h"

namespace nagiroo {

inline constexpr std::string_view kSaverCaption = "SAVER Screen";  // the saver window's title
// The saver window's tick interval from its creation until set_tick_interval, ms.
inline constexpr std::int16_t kSaverTimerFirstInterval = 50;

class SaverWindow {
 public:
  virtual ~SaverWindow() = default;
  // Creates the window hidden, titled "SAVER Screen", its timer ticking every 50 ms.
  // Creating it again does nothing.
  virtual void create() = 0;
  virtual void set_tick_interval(std::int16_t milliseconds) = 0;
  // The screen's pixels from the primary monitor's top-left corner on, for the backdrop and
  // the preview.
  virtual ScreenCapture& screen() = 0;
  // The window's persistent image: each frame is copied in and the window repainted.
  virtual FrameSink& image() = 0;
};

// A window the system shows and hides and stacks.
class WindowVisibility {
 public:
  virtual ~WindowVisibility() = default;
  virtual void show() = 0;  // not modal
  virtual void hide() = 0;
  // Shows the window above every window that is not itself always on top, without taking the
  // focus from where it is.
  virtual void show_on_top() = 0;
};

// A window the program sizes and places itself (elsewhere the system does).
class WindowPlacement {
 public:
  virtual ~WindowPlacement() = default;
  virtual void resize(Size size) = 0;
  // Moves the window's top-left corner to `top_left`: on the screen, or in the preview inside
  // its host window.
  virtual void move(Point top_left) = 0;
};

// A window the program gives the keyboard to (elsewhere a new full-screen window gets it).
class KeyboardFocus {
 public:
  virtual ~KeyboardFocus() = default;
  // From now on the keys go to the saver window (its focus holder, where it has one).
  virtual void focus() = 0;
};

// A small child of the saver window that takes the keys, on a system whose saver window does
// not take them itself.
class FocusHolder {
 public:
  virtual ~FocusHolder() = default;
  // Places it at `area` from the window's top-left corner.
  virtual void place_focus_holder(const Rect& area) = 0;
};

// The pointer over the saver window.
enum class MousePointer { arrow, invisible };

class PointerShape {
 public:
  virtual ~PointerShape() = default;
  virtual void set_pointer(MousePointer pointer) = 0;
};

// A preview in another program's window: the host window's size, and a still picture in it.
class PreviewHosting {
 public:
  virtual ~PreviewHosting() = default;
  // The outer bounds of `window` in screen pixels. False, with `rect` untouched, when
  // `window` names no window.
  virtual bool window_bounds(std::int32_t window, Rect& rect) = 0;
  // `picture` becomes the saver window's persistent image at its top-left corner and is shown.
  // The window itself is shown by WindowVisibility::show().
  virtual void present_still_picture(const Surface& picture) = 0;
};

// A saver window that can live inside another program's window.
class WindowEmbedding {
 public:
  virtual ~WindowEmbedding() = default;
  // Makes the saver window a child of the window `parent` (the preview's host), placed from
  // its top-left corner.
  virtual void embed(std::int32_t parent) = 0;
};

}  // namespace nagiroo
