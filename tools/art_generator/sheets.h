// The poses of the four sprite sheets and the boxes each frame is fitted onto.
#pragma once

#include <string>
#include <vector>

#include "raster.h"

namespace art {

struct FramePlan {
  Figure figure;
  Extent target;
  Overflow overflow;
};

struct SheetPlan {
  std::string name;
  int cell = 100;
  std::vector<FramePlan> frames;
};

struct RenderedSheet {
  std::string name;
  int cell = 100;
  std::vector<Cell> cells;
  std::vector<Mapping> mappings;
};

SheetPlan rider_plan();
SheetPlan wipeout_right_plan();
SheetPlan walker_plan();

// Fits and renders every frame. A frame that misses its box throws, or, with `problems`,
// is drawn unfitted and reported there.
RenderedSheet render_sheet(const SheetPlan& plan, std::vector<std::string>* problems = nullptr);

// The left wipe-out: frame k is right frame 14 - k mirrored left to right.
RenderedSheet mirror_wipeout(const RenderedSheet& right);

}  // namespace art
