// Pixel surfaces and the one block transfer every picture in the saver is drawn with.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace nagiroo {

// Pixels are 0x00RRGGBB; the top byte is always zero.
inline constexpr std::uint32_t kBlack = 0x000000;
inline constexpr std::uint32_t kWhite = 0xFFFFFF;
inline constexpr std::uint32_t kColourBits = 0xFFFFFF;

struct Rect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;

  bool empty() const { return w <= 0 || h <= 0; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The intersection of two rectangles; empty (w or h 0) when they do not meet.
Rect intersect(const Rect& a, const Rect& b);

// The ternary raster operations the drawing uses, with their GDI codes.
enum class Rop : std::uint32_t {
  SRCCOPY = 0x00CC0020,    // D = S
  SRCERASE = 0x00440328,   // D = S AND (NOT D)
  SRCINVERT = 0x00660046,  // D = S XOR D
};

class Surface {
 public:
  Surface() = default;
  Surface(int width, int height, std::uint32_t fill = kBlack);

  int width() const { return width_; }
  int height() const { return height_; }
  Rect bounds() const { return {0, 0, width_, height_}; }
  bool empty() const { return width_ == 0 || height_ == 0; }

  // Resizes to width x height and fills with `fill`; old content is dropped.
  void reset(int width, int height, std::uint32_t fill = kBlack);
  void fill(std::uint32_t colour);

  std::uint32_t pixel(int x, int y) const { return pixels_[index(x, y)]; }
  void set_pixel(int x, int y, std::uint32_t colour) {
    pixels_[index(x, y)] = colour & kColourBits;
  }

  std::uint32_t* row(int y) { return pixels_.data() + index(0, y); }
  const std::uint32_t* row(int y) const { return pixels_.data() + index(0, y); }
  std::span<std::uint32_t> pixels() { return pixels_; }
  std::span<const std::uint32_t> pixels() const { return pixels_; }

  friend bool operator==(const Surface&, const Surface&) = default;

 private:
  std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }

  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

// Combines the w x h rectangle of `src` at (sx, sy) into `dst` at (x, y) by `rop`, bit by bit
// on the colour bits. Destination pixels outside `dst` are skipped, so a rectangle hanging over
// any edge is clipped and never wraps; source pixels outside `src` are skipped too. Returns
// false when nothing could be transferred at all (the rectangle lies wholly outside, or is
// empty), true otherwise.
bool blit(Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy, Rop rop);

// `picture` with every pixel made a scale x scale block.
Surface enlarged(const Surface& picture, int scale);

// The same transfer with every source pixel (sx + i, sy + j) enlarged to a scale x scale block
// of destination pixels at (x + scale * i, y + scale * j). Destination pixels outside `clip`
// (and outside `dst`) are skipped. At scale 1 with `clip` covering `dst` it is `blit`.
bool blit_enlarged(Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy,
                   Rop rop, int scale, const Rect& clip);

}  // namespace nagiroo
