/*
 * Receives a picture as RGBA and turns it into the surface that captures copy from; each
 * take_buffer() needs its own rgba_buffer() call first, since taking empties the buffer.
 */
#include "platform/web/desktop_picture.h"

#include <cstddef>

#include "platform/web/canvas_image.h"

namespace nagiroo::web {

std::uint32_t* DesktopPicture::rgba_buffer(int width, int height) {
  // A negative side becomes 0, so the size_t product below cannot wrap to a huge count.
  width_ = width > 0 ? width : 0;
  height_ = height > 0 ? height : 0;
  rgba_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
  return rgba_.data();
}

void DesktopPicture::take_buffer() {
  Surface picture(width_, height_);
  std::size_t i = 0;
  for (int y = 0; y < height_; ++y) {
    std::uint32_t* row = picture.row(y);
    for (int x = 0; x < width_; ++x) row[x] = pixel_of_rgba(rgba_[i++]);
  }
  picture_ = std::move(picture);
  rgba_ = {};
}

void DesktopPictureScreen::capture_screen(Surface& into) {
  if (picture_.empty()) return;  // `into` stays black
  blit(into, into.bounds(), picture_.surface(), {0, 0}, Rop::SRCCOPY);
}

}  // namespace nagiroo::web
