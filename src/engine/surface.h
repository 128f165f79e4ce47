// Pixel surfaces and the one block transfer every picture in the saver is drawn with.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/geometry.h"

namespace nagiroo {

// Pixels are 0x00RRGGBB; the top byte is always zero.
inline constexpr std::uint32_t kBlack = 0x000000;
inline constexpr std::uint32_t kWhite = 0xFFFFFF;
inline constexpr std::uint32_t kColourBits = 0xFFFFFF;

// The ternary raster operations the drawing uses, with their GDI codes.
enum class Rop : std::uint32_t {
  SRCCOPY = 0x00CC0020,    // D = S
  SRCERASE = 0x00440328,   // D = S AND (NOT D)
  SRCINVERT = 0x00660046,  // D = S XOR D
};

// Memory a surface's pixels can live in instead of its own: the image a display reads (a
// shared-memory segment, a DIB section) or writes a capture into. It holds width x height
// pixels of 32 bits, row after row with no gap.
class PixelStore {
 public:
  virtual ~PixelStore() = default;
  virtual std::uint32_t* pixels() = 0;
  // Every pixel is about to be written: memory not resident yet can be made resident in one go,
  // which costs less than a page fault at a time.
  virtual void will_be_overwritten() {}
};

// A width x height picture of 0x00RRGGBB pixels. Its pixels live in its own memory, in a
// PixelStore it shares, or, for a surface made by `solid`, nowhere until something is drawn
// into it: until then every pixel is the one colour and the surface costs one row.
class Surface {
 public:
  // What a store holds when a surface is laid over it.
  enum class StoreStart {
    as_is,  // pixels to keep
    black,  // zeros nothing has touched yet (fresh memory): the surface reads as solid black
            // and uses the store's memory from its first write on, so untouched pages stay
            // untouched
  };

  Surface() = default;
  Surface(int width, int height, std::uint32_t fill = kBlack);
  // A surface over the pixels of `store`; it keeps the store alive.
  Surface(int width, int height, std::shared_ptr<PixelStore> store,
          StoreStart start = StoreStart::as_is);
  static Surface solid(int width, int height, std::uint32_t colour = kBlack);

  // A copy has pixels of its own (or stays solid).
  Surface(const Surface& other);
  Surface& operator=(const Surface& other);
  Surface(Surface&& other) noexcept;
  Surface& operator=(Surface&& other) noexcept;
  ~Surface() = default;

  int width() const { return width_; }
  int height() const { return height_; }
  Rect bounds() const { return {0, 0, width_, height_}; }
  bool empty() const { return width_ == 0 || height_ == 0; }
  // The store the pixels live in; null when they are the surface's own or not held yet.
  PixelStore* store() const { return store_.get(); }
  // False while a solid surface has not been drawn into.
  bool holds_pixels() const { return data_ != nullptr || empty(); }

  // Resizes to width x height in memory of its own and fills with `fill`; old content is
  // dropped.
  void reset(int width, int height, std::uint32_t fill = kBlack);
  void fill(std::uint32_t colour);
  // Every pixel is about to be written: a surface without pixels yet takes its memory without
  // filling it first.
  void will_overwrite_all();

  std::uint32_t pixel(int x, int y) const {
    return data_ != nullptr ? data_[index(x, y)] : solid_row_[static_cast<std::size_t>(x)];
  }
  void set_pixel(int x, int y, std::uint32_t colour) {
    writable()[index(x, y)] = colour & kColourBits;
  }

  std::uint32_t* row(int y) { return writable() + index(0, y); }
  const std::uint32_t* row(int y) const {
    return data_ != nullptr ? data_ + index(0, y) : solid_row_.data();
  }
  std::span<std::uint32_t> pixels() { return {writable(), pixel_count()}; }
  std::span<const std::uint32_t> pixels() const;

  friend bool operator==(const Surface& a, const Surface& b);

 private:
  std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }
  std::size_t pixel_count() const { return index(0, height_); }
  // The pixels, given memory of their own first if the surface is solid.
  std::uint32_t* writable() {
    if (data_ == nullptr) take_own_pixels();
    return data_;
  }
  void take_own_pixels() const;
  void adopt(const Surface& other);

  int width_ = 0;
  int height_ = 0;
  // Where the pixels are: own_.data(), store_->pixels(), or null while solid. A solid surface
  // takes its own memory on the first write, or when all its pixels are asked for at once.
  mutable std::uint32_t* data_ = nullptr;
  mutable std::vector<std::uint32_t> own_;
  std::shared_ptr<PixelStore> store_;
  std::vector<std::uint32_t> solid_row_;  // one row of the colour of a solid surface
};

// Combines the rectangle `at` of `dst` with the pixels of `src` from `from` on, one for one, by
// `rop`, bit by bit on the colour bits. Destination pixels outside `dst` are skipped, so a
// rectangle hanging over any edge is clipped and never wraps; source pixels outside `src` are
// skipped too. Returns false when nothing could be transferred at all (the rectangle lies wholly
// outside, or is empty), true otherwise.
bool blit(Surface& dst, const Rect& at, const Surface& src, Point from, Rop rop);

// `picture` with every pixel made a scale x scale block.
Surface enlarged(const Surface& picture, int scale);

// The transfer of the rectangle `from` of `src` with every source pixel (from.x + i, from.y + j)
// enlarged to a scale x scale block of destination pixels at (at.x + scale * i, at.y + scale * j).
// Destination pixels outside `clip` (and outside `dst`) are skipped. At scale 1 with `clip`
// covering `dst` it is `blit`.
bool blit_enlarged(Surface& dst, Point at, const Surface& src, const Rect& from, Rop rop, int scale,
                   const Rect& clip);

// The masked pair in one pass over the rows: the same pixels as blit of `mask` by SRCERASE
// and then of `image` by SRCINVERT, both from `from` into the rectangle `at` of `dst`, each
// destination pixel d becoming (mask AND NOT d) XOR image on the colour bits. Returns what the
// first of the two blits would.
bool blit_masked(Surface& dst, const Rect& at, const Surface& mask, const Surface& image,
                 Point from);

// Keeps `dst` only under the set bits of the mask, in one pass: the same pixels as blit of
// `mask` by SRCERASE and then by SRCINVERT (d AND mask on the colour bits).
bool blit_silhouette(Surface& dst, const Rect& at, const Surface& mask, Point from);

}  // namespace nagiroo
