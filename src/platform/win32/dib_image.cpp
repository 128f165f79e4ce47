#include "platform/win32/dib_image.h"

#include <algorithm>
#include <cstring>

namespace nagiroo::win32 {

DibImage::~DibImage() {
  release();
}

void DibImage::release() {
  if (dc_ != nullptr) {
    SelectObject(dc_, old_bitmap_);
    DeleteDC(dc_);
  }
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
  dc_ = nullptr;
  bitmap_ = nullptr;
  old_bitmap_ = nullptr;
  bits_ = nullptr;
  width_ = 0;
  height_ = 0;
}

void DibImage::resize(int width, int height) {
  if (width == width_ && height == height_ && dc_ != nullptr) return;
  release();
  if (width <= 0 || height <= 0) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down: row 0 first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap_ == nullptr) return;
  dc_ = CreateCompatibleDC(nullptr);
  old_bitmap_ = SelectObject(dc_, bitmap_);
  bits_ = static_cast<std::uint32_t*>(bits);
  width_ = width;
  height_ = height;
  std::memset(bits_, 0, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
}

void DibImage::assign(const Surface& from) {
  resize(from.width(), from.height());
  if (bits_ == nullptr) return;
  GdiFlush();
  const auto pixels = from.pixels();
  std::copy(pixels.begin(), pixels.end(), bits_);
}

void DibImage::assign(const Surface& from, const Rect& area) {
  if (from.width() != width_ || from.height() != height_ || bits_ == nullptr) {
    assign(from);
    return;
  }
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

void DibImage::copy_to(Surface& into) const {
  if (bits_ == nullptr) return;
  GdiFlush();
  const int rows = std::min(height_, into.height());
  const int columns = std::min(width_, into.width());
  for (int y = 0; y < rows; ++y) {
    const std::uint32_t* source =
        bits_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
    std::uint32_t* target = into.row(y);
    for (int x = 0; x < columns; ++x) target[x] = source[x] & kColourBits;
  }
}

void DibImage::paint(HDC target, const RECT& area) const {
  if (dc_ == nullptr) return;
  BitBlt(target, area.left, area.top, area.right - area.left, area.bottom - area.top, dc_,
         area.left, area.top, gdi_rop(Rop::SRCCOPY));
}

void capture_screen_into(Surface& into, int left, int top) {
  if (into.empty()) return;
  DibImage shot;
  shot.resize(into.width(), into.height());
  if (shot.dc() == nullptr) return;
  HWND desktop = GetDesktopWindow();
  HDC screen = GetDC(desktop);
  BitBlt(shot.dc(), 0, 0, into.width(), into.height(), screen, left, top, gdi_rop(Rop::SRCCOPY));
  ReleaseDC(desktop, screen);
  shot.copy_to(into);
}

}  // namespace nagiroo::win32
