// The run's place in the session: the screen it covers, its end, the one-copy claim and the
// system's screen-saver password, as parts a system has or lacks (program/host.h).
#pragma once

#include <cstdint>

#include "engine/geometry.h"
#include "program/units.h"

namespace nagiroo {

// The screen the saver covers, and its density in twips (1/1440 inch) per pixel.
class ScreenGeometry {
 public:
  virtual ~ScreenGeometry() = default;
  // In pixels: the primary monitor (in a run inside a window it was given, that window).
  virtual Size screen_size() = 0;
  // The twips a pixel measures across and down: the program converts by them where the scene
  // record keeps twips (the saver window's place, the preview's size). 15, as on a 96 dpi
  // screen, where the system tells no other.
  virtual double twips_per_pixel_x() { return kTwipsPerPixelAt96Dpi; }
  virtual double twips_per_pixel_y() { return kTwipsPerPixelAt96Dpi; }
};

// The program's end.
class ProgramEnd {
 public:
  virtual ~ProgramEnd() = default;
  // Every window goes, no further handler runs. May return; the caller returns at once.
  virtual void end_program() = 0;
};

// The one-copy guard: a claim that only this program makes and at most one process holds,
// taken and tested in one step, and given up when the process ends. A system where one run
// cannot meet another (a page, a renderer) has none: every run is the only one.
class InstanceClaim {
 public:
  virtual ~InstanceClaim() = default;
  // Takes it for this process; false when another copy (its saver or its dialog) holds it.
  virtual bool claim_single_instance() = 0;
  // Whether another copy holds the claim, without taking it.
  virtual bool other_instance_running() = 0;
};

// The system's own screen-saver password (where a locker keeps it instead, there is none).
class ScreenSaverPassword {
 public:
  virtual ~ScreenSaverPassword() = default;
  // Asks the system whether the saver may end; returns when the check is over.
  virtual bool verify_password() = 0;
  // Lets the user change it in the system's own dialog, owned by `owner`; returns when the
  // user closes it.
  virtual void change_password(std::int32_t owner) = 0;
};

}  // namespace nagiroo
