// A 32-bit top-down DIB section with its own memory DC: the persistent image a window
// repaints from, and the target of screen captures. Its bits can be a surface's pixels.
#pragma once

#include "platform/win32/windows_api.h"

#include <cstdint>
#include <memory>

#include "engine/surface.h"

namespace nagiroo::win32 {

class DibImage final : public PixelStore {
 public:
  // Black; holds nothing (valid() false) when the system refuses the section.
  DibImage(int width, int height);
  DibImage(const DibImage&) = delete;
  DibImage& operator=(const DibImage&) = delete;
  ~DibImage() override;

  bool valid() const { return bits_ != nullptr; }
  int width() const { return width_; }
  int height() const { return height_; }
  HDC dc() const { return dc_; }
  std::uint32_t* pixels() override { return bits_; }

  // Copies `area` of `from`, a surface of the image's size, into the image.
  void assign(const Surface& from, const Rect& area);
  // Paints the image at (0, 0) of `target`, clipped to `area`. When this returns GDI has read
  // the bits, so they may be drawn into again.
  void paint(HDC target, const RECT& area) const;
  // Paints `area` of the image at once through `window_dc`, a window's own DC (CS_OWNDC): no
  // update region to keep and no WM_PAINT to wait for and begin and end, and no GetDC and
  // ReleaseDC, each a call into the window system, for every frame. A hidden window shows
  // nothing; showing it paints it whole.
  void paint_now(HDC window_dc, const Rect& area) const;

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_bitmap_ = nullptr;
  std::uint32_t* bits_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

// A surface over the bits of `image`, which it keeps alive; a surface of its own when the image
// holds nothing.
Surface surface_over(const std::shared_ptr<DibImage>& image);

// A window's persistent image, made anew when the size changes. Frames are composed in it, so
// presenting one of those only paints.
class WindowImage {
 public:
  // The image, at `width` x `height`.
  DibImage& of_size(int width, int height);
  // A surface over the image at that size, to compose frames in.
  Surface frame_surface(int width, int height);
  // Puts `changed` of `frame` on the window of `window_dc`, its own DC: copied into the image
  // first unless composed in it.
  void present(HDC window_dc, const Surface& frame, const Rect& changed);
  // Nothing before the first frame.
  const DibImage* get() const { return image_.get(); }

 private:
  std::shared_ptr<DibImage> image_;
};

// Copies the screen from (left, top) on into a surface, through the desktop window's DC, a
// band of rows at a time; the primary monitor's top-left corner is (0, 0), others may lie at
// negative coordinates. Into a surface over a DibImage the screen is copied directly; into any
// other it goes through one band's DIB, so that no second copy of the screen is held.
void capture_screen_into(Surface& into, int left = 0, int top = 0);

}  // namespace nagiroo::win32
