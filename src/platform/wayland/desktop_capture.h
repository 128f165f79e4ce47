// The desktop pictures of the outputs, as grim takes them: a PNG on its standard output.
// Wayland lets no client read the screen by itself; grim asks the compositor (wlr-screencopy).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/surface.h"

namespace nagiroo::wayland {

struct Output;

struct DesktopPicture {
  std::optional<Surface> picture;
  std::string why_not;             // when there is none: why, in the user's language
  bool stopped_by_signal = false;  // a termination signal came while grim ran; why_not says so
};

// Runs grim for each of `outputs` at once (by its name, else by its area) and decodes what
// each writes, one picture an output in their order. A grim that has not begun its picture
// after a few seconds is stopped, so that the outputs are covered soon whatever grim does; a
// signal waiting on `termination_fd` (the loop's signalfd, -1: none) stops every grim at once
// and stays there for the loop. A compositor that hangs up the connection on `display_fd` (-1:
// none is watched) stops every grim too and throws ConnectionLost. `program` is grim's name or
// path.
std::vector<DesktopPicture> capture_desktops(std::span<const Output* const> outputs,
                                             int termination_fd, int display_fd = -1,
                                             const std::string& program = "grim");

}  // namespace nagiroo::wayland
