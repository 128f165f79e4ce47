// The one screen a page has: the canvas the page fills, at the window's density.
#pragma once

#include <vector>

#include "program/monitors.h"
#include "program/session.h"

namespace nagiroo::web {

// The canvas, in device pixels, at the window's density.
struct PageScreen {
  int width = 0;
  int height = 0;
  double dots_per_inch = 96;  // 96 times devicePixelRatio
  friend bool operator==(const PageScreen&, const PageScreen&) = default;
};

// The screen as the program sees it: the canvas's size, and one monitor over it whose bear
// scale follows the density.
class PageDisplay final : public ScreenGeometry, public MonitorList {
 public:
  explicit PageDisplay(const PageScreen& screen) : screen_(screen) {}
  // The window was resized, went full screen or moved to a screen of another density.
  void resized(const PageScreen& screen) { screen_ = screen; }

  Size screen_size() override { return {screen_.width, screen_.height}; }
  std::vector<Monitor> monitors() override {
    return {Monitor{{0, 0, screen_.width, screen_.height}, scale_for_dpi(screen_.dots_per_inch)}};
  }

 private:
  PageScreen screen_;
};

}  // namespace nagiroo::web
