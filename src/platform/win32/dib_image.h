// A 32-bit top-down DIB section with its own memory DC: the persistent image a window
// repaints from, and the target of screen captures.
#pragma once

#include "platform/win32/windows_api.h"

#include <cstdint>

#include "engine/surface.h"

namespace nagiroo::win32 {

class DibImage {
 public:
  DibImage() = default;
  DibImage(const DibImage&) = delete;
  DibImage& operator=(const DibImage&) = delete;
  ~DibImage();

  // Makes the image width x height, black. Does nothing when it has that size already.
  void resize(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  HDC dc() const { return dc_; }

  // Copies `from` into the image at (0, 0); the image takes the surface's size first.
  void assign(const Surface& from);
  // Copies only `area` of `from`; all of it when the image has another size.
  void assign(const Surface& from, const Rect& area);
  // Copies the image into `into` (same size), as 0x00RRGGBB.
  void copy_to(Surface& into) const;
  // Paints the image at (0, 0) of `target`, clipped to `area`.
  void paint(HDC target, const RECT& area) const;

 private:
  void release();

  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_bitmap_ = nullptr;
  std::uint32_t* bits_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

// Copies the screen from (left, top) on into a surface, through the desktop window's DC; the
// primary monitor's top-left corner is (0, 0), others may lie at negative coordinates.
void capture_screen_into(Surface& into, int left = 0, int top = 0);

}  // namespace nagiroo::win32
