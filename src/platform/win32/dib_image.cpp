/*
 * Moves pixels between the screen, surfaces and windows through 32-bit DIB sections. GDI and the
 * program both reach a section's bits, so GDI's queued calls are flushed before the program
 * touches them. WindowImage keeps one DibImage for its window: frame_surface() lends its bits for
 * composing, and present() paints from it, copying first when the frame lives elsewhere.
 * capture_screen_into() goes the other way, from the screen into a surface.
 */
#include "platform/win32/dib_image.h"

#include <algorithm>
#include <cstring>

namespace nagiroo::win32 {
namespace {

// Rows copied from the screen at a time.
constexpr int kCaptureBandBytes = 1 << 20;

// At 1920 pixels a row takes 7680 bytes, so 1048576 / 7680 gives 136 rows. A row larger than the
// band would give 0; max makes it 1, so that the capture loops still advance.
int band_rows(int width) {
  return std::max(1, kCaptureBandBytes / (std::max(width, 1) * 4));
}

// `rows` rows of `width` pixels of the screen from (left, top) into `target` at (0, row).
void copy_screen_rows(HDC screen, int left, int top, HDC target, int row, int width, int rows) {
  BitBlt(target, 0, row, width, rows, screen, left, top, gdi_rop(Rop::SRCCOPY));
}

}  // namespace

// bits_, width_ and height_ are set last: an image that failed on the way has size 0 and valid()
// false, while the destructor still frees a bitmap made before the failure.
DibImage::DibImage(int width, int height) {
  if (width <= 0 || height <= 0) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down: row 0 first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  // A new section is all zeros: black.
  bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap_ == nullptr || bits == nullptr) return;
  dc_ = CreateCompatibleDC(nullptr);
  if (dc_ == nullptr) return;
  old_bitmap_ = SelectObject(dc_, bitmap_);
  bits_ = static_cast<std::uint32_t*>(bits);
  width_ = width;
  height_ = height;
}

DibImage::~DibImage() {
  if (dc_ != nullptr) {
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back in
    // first.
    SelectObject(dc_, old_bitmap_);
    DeleteDC(dc_);
  }
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
}

void DibImage::assign(const Surface& from, const Rect& area) {
  if (bits_ == nullptr || from.width() != width_ || from.height() != height_) return;
  const Rect part = intersect(area, from.bounds());
  if (part.empty()) return;
  GdiFlush();
  for (int y = part.y; y < part.y + part.h; ++y) {
    const std::uint32_t* source = from.row(y) + part.x;
    std::copy(source, source + part.w,
              bits_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                  static_cast<std::size_t>(part.x));
  }
}

void DibImage::paint(HDC target, const RECT& area) const {
  if (dc_ == nullptr) return;
  BitBlt(target, area.left, area.top, area.right - area.left, area.bottom - area.top, dc_,
         area.left, area.top, gdi_rop(Rop::SRCCOPY));
  GdiFlush();
}

void DibImage::paint_now(HDC window_dc, const Rect& area) const {
  if (window_dc == nullptr || area.empty()) return;
  paint(window_dc, RECT{area.x, area.y, area.x + area.w, area.y + area.h});
}

Surface surface_over(const std::shared_ptr<DibImage>& image) {
  if (image == nullptr) return Surface();
  if (!image->valid()) return Surface(image->width(), image->height());
  return Surface(image->width(), image->height(), image);
}

DibImage& WindowImage::of_size(int width, int height) {
  if (image_ == nullptr || image_->width() != width || image_->height() != height) {
    // Surfaces handed out earlier share the old image and keep it alive. If there are none, it is
    // freed here, before the new one is allocated.
    image_.reset();
    image_ = std::make_shared<DibImage>(width, height);
  }
  return *image_;
}

Surface WindowImage::frame_surface(int width, int height) {
  of_size(width, height);
  return surface_over(image_);
}

void WindowImage::present(HDC window_dc, const Surface& frame, const Rect& changed) {
  // A frame composed in image_ is recognised by its store and needs no copy. From any other frame
  // only `changed` is copied; the rest of the image keeps what it had.
  if (frame.store() != image_.get()) of_size(frame.width(), frame.height()).assign(frame, changed);
  if (image_ != nullptr) image_->paint_now(window_dc, changed);
}

void capture_screen_into(Surface& into, int left, int top) {
  if (into.empty()) return;
  const int width = into.width();
  const int height = into.height();
  const int band = band_rows(width);
  HWND desktop = GetDesktopWindow();
  HDC screen = GetDC(desktop);
  if (auto* image = dynamic_cast<DibImage*>(into.store()); image != nullptr && image->valid()) {
    for (int row = 0; row < height; row += band) {
      copy_screen_rows(screen, left, top + row, image->dc(), row, width,
                       std::min(band, height - row));
    }
    GdiFlush();
    for (int y = 0; y < height; ++y) {
      std::uint32_t* pixels = into.row(y);
      for (int x = 0; x < width; ++x) pixels[x] &= kColourBits;
    }
  } else {
    // A 1920 x 1080 capture takes seven bands of 136 rows and a last one of 128, each overwriting
    // the one before. If this DIB cannot be made, the surface is left unchanged.
    DibImage rows(width, std::min(band, height));
    if (rows.valid()) {
      for (int row = 0; row < height; row += band) {
        const int count = std::min(band, height - row);
        copy_screen_rows(screen, left, top + row, rows.dc(), 0, width, count);
        GdiFlush();
        for (int y = 0; y < count; ++y) {
          const std::uint32_t* source =
              rows.pixels() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
          std::uint32_t* target = into.row(row + y);
          for (int x = 0; x < width; ++x) target[x] = source[x] & kColourBits;
        }
      }
    }
  }
  ReleaseDC(desktop, screen);
}

}  // namespace nagiroo::win32
