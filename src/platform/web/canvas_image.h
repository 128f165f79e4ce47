// The saver window's image on the page: the canvas, given only the part of each frame that
// changed.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/frame_pipeline.h"
#include "engine/surface.h"
#include "platform/web/page.h"

namespace nagiroo::web {

class CanvasImage final : public FrameSink {
 public:
  explicit CanvasImage(PageCanvas canvas) : canvas_(canvas) {}
  // The changed rectangle, clipped to the frame, turned into RGBA and put on the canvas.
  void present(const Surface& frame, const Rect& changed) override;
  int frames() const { return frames_; }

 private:
  PageCanvas canvas_;
  std::vector<std::uint32_t> rgba_;  // the rectangle being put, RGBA
  int frames_ = 0;
};

// One 0x00RRGGBB pixel as the 4 bytes R, G, B, 255 read as a little-endian word.
constexpr std::uint32_t rgba_word(std::uint32_t pixel) {
  return 0xFF000000u | ((pixel & 0xFFu) << 16) | (pixel & 0xFF00u) | ((pixel >> 16) & 0xFFu);
}
// The 4 bytes R, G, B, A (read as a little-endian word) as a 0x00RRGGBB pixel.
constexpr std::uint32_t pixel_of_rgba(std::uint32_t word) {
  return ((word & 0xFFu) << 16) | (word & 0xFF00u) | ((word >> 16) & 0xFFu);
}

}  // namespace nagiroo::web
