/*
 * Makes the window's image on first use at the frame's size and passes frames and repaints on to
 * it. The mapped state is kept here, so that each new image starts with it.
 */
#include "platform/x11/saver_window_image.h"

namespace nagiroo::x11 {

WindowImage& SaverWindowImage::image_of_size(int width, int height) {
  if (!image_ || image_->width() != width || image_->height() != height) {
    // Letting go of the old image first avoids holding two at once, unless a surface still keeps
    // its pixels.
    image_.reset();
    image_ = std::make_unique<WindowImage>(display_, window_, width, height);
    image_->set_mapped(mapped_);
  }
  return *image_;
}

void SaverWindowImage::set_mapped(bool mapped) {
  mapped_ = mapped;
  if (image_) image_->set_mapped(mapped);
}

Surface SaverWindowImage::frame_surface(int width, int height) {
  if (window_ == None || width <= 0 || height <= 0) return Surface(width, height);
  return image_of_size(width, height).frame_surface(width, height);
}

void SaverWindowImage::present(const Surface& frame, const Rect& changed) {
  if (window_ == None || frame.empty()) return;
  image_of_size(frame.width(), frame.height()).present(frame, changed);
}

void SaverWindowImage::repaint(const Rect& area, unsigned long event_serial) {
  if (image_) image_->repaint(area, event_serial);
}

}  // namespace nagiroo::x11
