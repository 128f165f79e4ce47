/*
 * Chooses the window a run draws in: one given explicitly wins, and only saver mode falls back to
 * the environment variable.
 */
#include "platform/x11/hosted_window.h"

#include <cstdlib>

#include "platform/linux_services/command_line.h"
#include "platform/x11/x11_display.h"

namespace nagiroo::x11 {

std::optional<Window> xscreensaver_window(Display* display) {
  const char* text = std::getenv("XSCREENSAVER_WINDOW");
  if (text == nullptr) return std::nullopt;
  const auto id = linux_entry::parse_window_id(text);
  // An id that parses but has no window geometry counts as no window.
  if (!id || !window_geometry(display, *id)) return std::nullopt;
  return static_cast<Window>(*id);
}

Window animation_window_for(Display* display, StartMode mode, const AnimationWindow& animation) {
  if (animation.window != None) return animation.window;
  if (mode != StartMode::saver) return None;
  return xscreensaver_window(display).value_or(None);
}

}  // namespace nagiroo::x11
