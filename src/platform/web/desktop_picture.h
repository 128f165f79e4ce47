// The desktop of background modes 1 and 2 on the page: a picture the user chose (a file, or
// one frame of a screen capture), since a page cannot read the screen behind it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/frame_pipeline.h"
#include "engine/surface.h"

namespace nagiroo::web {

// The page's desktop picture, held between runs.
class DesktopPicture {
 public:
  // Room for a width x height picture in RGBA, which the page fills before taking it.
  std::uint32_t* rgba_buffer(int width, int height);
  // The filled buffer becomes the picture; throws std::bad_alloc, the picture staying as it
  // was, when there is no memory for it.
  void take_buffer();
  // Gives the buffer's memory back (after a failed rgba_buffer or take_buffer).
  void drop_buffer() { rgba_ = {}; }
  void clear() { picture_ = Surface(); }
  bool empty() const { return picture_.empty(); }
  const Surface& surface() const { return picture_; }

 private:
  std::vector<std::uint32_t> rgba_;
  int width_ = 0;
  int height_ = 0;
  Surface picture_;
};

// The screen modes 1 and 2 capture: the picture from its top-left corner on, as
// nagiroo-render --desktop lays a picture file under the saver; black where there is none.
class DesktopPictureScreen final : public ScreenCapture {
 public:
  explicit DesktopPictureScreen(const DesktopPicture& picture) : picture_(picture) {}
  void capture_screen(Surface& into) override;

 private:
  const DesktopPicture& picture_;
};

}  // namespace nagiroo::web
