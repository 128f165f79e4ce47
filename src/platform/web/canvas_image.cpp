/*
 * Converts each frame's changed area into a reused buffer and puts that on the canvas.
 */
#include "platform/web/canvas_image.h"

#include <cstddef>

#include "platform/web/page.h"

namespace nagiroo::web {

// A call counts as a frame even when the clipped area is empty.
void CanvasImage::present(const Surface& frame, const Rect& changed) {
  ++frames_;
  const Rect area = intersect(changed, frame.bounds());
  if (area.empty()) return;
  rgba_.resize(static_cast<std::size_t>(area.w) * static_cast<std::size_t>(area.h));
  std::uint32_t* out = rgba_.data();
  for (int y = area.y; y < area.bottom(); ++y) {
    const std::uint32_t* row = frame.row(y) + area.x;
    for (int x = 0; x < area.w; ++x) *out++ = rgba_word(row[x]);
  }
  // The buffer's rows lie area.w words apart, without gaps.
  put_canvas_pixels(canvas_, rgba_.data(), area.x, area.y, area.w, area.h);
}

}  // namespace nagiroo::web
