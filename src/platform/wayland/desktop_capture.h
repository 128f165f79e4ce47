// The desktop picture of one output, as grim takes it: a PNG on its standard output. Wayland
// lets no client read the screen by itself; grim asks the compositor (wlr-screencopy).
#pragma once

#include <optional>
#include <string>

#include "engine/surface.h"

namespace nagiroo::wayland {

struct Output;

struct DesktopPicture {
  std::optional<Surface> picture;
  std::string why_not;  // when there is none: why, in a few words
};

// Runs grim for `output` (by its name, else by its area) and decodes what it writes.
// `program` is grim's name or path.
DesktopPicture capture_desktop(const Output& output, const std::string& program = "grim");

}  // namespace nagiroo::wayland
