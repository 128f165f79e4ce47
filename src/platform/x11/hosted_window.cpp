/*
 * Settles which window a run animates in: one already chosen wins, and only a saver start falls
 * back to the window the environment names, which must parse to its last character and exist on
 * the display.
 */
#include "platform/x11/hosted_window.h"

#include <cstdlib>

#include "platform/linux/command_line.h"
#include "platform/x11/x11_display.h"
#include "startup/start_up.h"

namespace nagiroo::x11 {

std::optional<Window> xscreensaver_window(Display* display) {
  const char* text = std::getenv("XSCREENSAVER_WINDOW");
  if (text == nullptr || text[0] == '\0') return std::nullopt;
  char* end = nullptr;
  // Base 0 also reads a leading 0 as octal, so 010 is window 8.
  const unsigned long id = std::strtoul(text, &end, 0);
  if (end == text || *end != '\0' || id == 0) return std::nullopt;
  if (!window_geometry(display, id)) return std::nullopt;
  return static_cast<Window>(id);
}

Window animation_window_for(Display* display, std::string_view argument_text,
                            const AnimationWindow& animation) {
  if (animation.window != None) return animation.window;
  if (start_mode(command_switch(argument_text)) != StartMode::saver) return None;
  return xscreensaver_window(display).value_or(None);
}

}  // namespace nagiroo::x11
