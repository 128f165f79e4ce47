#include "engine/surface.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace nagiroo {

Rect intersect(const Rect& a, const Rect& b) {
  const int x0 = std::max(a.x, b.x);
  const int y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.w, b.x + b.w);
  const int y1 = std::min(a.y + a.h, b.y + b.h);
  if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
  return {x0, y0, x1 - x0, y1 - y0};
}

namespace {

void check_size(int width, int height) {
  if (width < 0 || height < 0) throw std::invalid_argument("negative surface size");
}

}  // namespace

Surface::Surface(int width, int height, std::uint32_t fill) {
  reset(width, height, fill);
}

Surface::Surface(int width, int height, std::shared_ptr<PixelStore> store, StoreStart start) {
  check_size(width, height);
  if (store == nullptr) throw std::invalid_argument("surface without a pixel store");
  width_ = width;
  height_ = height;
  store_ = std::move(store);
  data_ = store_->pixels();
  if (data_ == nullptr && !empty()) throw std::invalid_argument("pixel store without pixels");
  if (start == StoreStart::black) {
    data_ = nullptr;
    solid_row_.assign(static_cast<std::size_t>(width), kBlack);
  }
}

Surface Surface::solid(int width, int height, std::uint32_t colour) {
  check_size(width, height);
  Surface surface;
  surface.width_ = width;
  surface.height_ = height;
  surface.solid_row_.assign(static_cast<std::size_t>(width), colour & kColourBits);
  return surface;
}

Surface::Surface(const Surface& other) {
  adopt(other);
}

Surface& Surface::operator=(const Surface& other) {
  if (this != &other) adopt(other);
  return *this;
}

Surface::Surface(Surface&& other) noexcept
    : width_(other.width_),
      height_(other.height_),
      own_(std::move(other.own_)),
      store_(std::move(other.store_)),
      solid_row_(std::move(other.solid_row_)) {
  data_ = other.data_ == nullptr ? nullptr : store_ != nullptr ? store_->pixels() : own_.data();
  other.width_ = other.height_ = 0;
  other.data_ = nullptr;
  other.own_.clear();
  other.solid_row_.clear();
}

Surface& Surface::operator=(Surface&& other) noexcept {
  if (this == &other) return *this;
  width_ = other.width_;
  height_ = other.height_;
  own_ = std::move(other.own_);
  store_ = std::move(other.store_);
  solid_row_ = std::move(other.solid_row_);
  data_ = other.data_ == nullptr ? nullptr : store_ != nullptr ? store_->pixels() : own_.data();
  other.width_ = other.height_ = 0;
  other.data_ = nullptr;
  other.own_.clear();
  other.solid_row_.clear();
  return *this;
}

void Surface::adopt(const Surface& other) {
  width_ = other.width_;
  height_ = other.height_;
  store_.reset();
  if (other.data_ == nullptr) {
    own_.clear();
    own_.shrink_to_fit();
    data_ = nullptr;
    solid_row_ = other.solid_row_;
    return;
  }
  solid_row_.clear();
  own_.assign(other.data_, other.data_ + other.pixel_count());
  data_ = own_.data();
}

void Surface::reset(int width, int height, std::uint32_t fill) {
  check_size(width, height);
  width_ = width;
  height_ = height;
  store_.reset();
  solid_row_.clear();
  own_.assign(pixel_count(), fill & kColourBits);
  data_ = own_.data();
}

void Surface::fill(std::uint32_t colour) {
  if (data_ == nullptr) {
    std::fill(solid_row_.begin(), solid_row_.end(), colour & kColourBits);
    return;
  }
  std::fill(data_, data_ + pixel_count(), colour & kColourBits);
}

void Surface::will_overwrite_all() {
  if (data_ != nullptr || empty()) return;
  if (store_ == nullptr) {
    take_own_pixels();
    return;
  }
  store_->will_be_overwritten();
  data_ = store_->pixels();
}

void Surface::take_own_pixels() const {
  if (data_ != nullptr) return;
  const std::uint32_t colour = solid_row_.empty() ? kBlack : solid_row_.front();
  if (store_ != nullptr) {
    // The store's untouched pixels are black already.
    data_ = store_->pixels();
    if (colour != kBlack) std::fill(data_, data_ + pixel_count(), colour);
    return;
  }
  own_.assign(pixel_count(), colour);
  data_ = own_.data();
}

std::span<const std::uint32_t> Surface::pixels() const {
  take_own_pixels();
  return {data_, pixel_count()};
}

bool operator==(const Surface& a, const Surface& b) {
  if (a.width_ != b.width_ || a.height_ != b.height_) return false;
  if (a.empty()) return true;
  if (a.data_ == nullptr && b.data_ == nullptr) return a.solid_row_ == b.solid_row_;
  const auto row_bytes = static_cast<std::size_t>(a.width_) * sizeof(std::uint32_t);
  for (int y = 0; y < a.height_; ++y) {
    if (std::memcmp(a.row(y), b.row(y), row_bytes) != 0) return false;
  }
  return true;
}

namespace {

// Where a transfer lands once clipped as blit clips it: on the destination, then to what the
// source holds.
struct Transfer {
  Rect to;
  int src_x = 0;
  int src_y = 0;
};

Transfer clipped_transfer(const Surface& dst, int x, int y, int w, int h, const Surface& src,
                          int sx, int sy) {
  if (w <= 0 || h <= 0) return {};
  Rect d = intersect({x, y, w, h}, dst.bounds());
  const Rect s = intersect({d.x - x + sx, d.y - y + sy, d.w, d.h}, src.bounds());
  d = {s.x - sx + x, s.y - sy + y, s.w, s.h};
  if (d.empty()) return {};
  return {d, d.x - x + sx, d.y - y + sy};
}

template <typename Op>
void combine_rows(Surface& dst, const Rect& d, const Surface& src, int sx, int sy, Op op) {
  for (int j = 0; j < d.h; ++j) {
    std::uint32_t* out = dst.row(d.y + j) + d.x;
    const std::uint32_t* in = src.row(sy + j) + sx;
    for (int i = 0; i < d.w; ++i) out[i] = op(in[i], out[i]) & kColourBits;
  }
}

}  // namespace

bool blit(Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy, Rop rop) {
  const Transfer t = clipped_transfer(dst, x, y, w, h, src, sx, sy);
  if (t.to.empty()) return false;
  const Rect& d = t.to;
  const int src_x = t.src_x;
  const int src_y = t.src_y;

  switch (rop) {
    case Rop::SRCCOPY:
      // One colour onto the same colour changes nothing, and leaves untouched memory untouched.
      if (!dst.holds_pixels() && !src.holds_pixels() && dst.pixel(0, 0) == src.pixel(0, 0)) break;
      if (d == dst.bounds()) dst.will_overwrite_all();
      for (int j = 0; j < d.h; ++j) {
        std::memmove(dst.row(d.y + j) + d.x, src.row(src_y + j) + src_x,
                     static_cast<std::size_t>(d.w) * sizeof(std::uint32_t));
      }
      break;
    case Rop::SRCERASE:
      combine_rows(dst, d, src, src_x, src_y,
                   [](std::uint32_t a, std::uint32_t b) { return a & ~b; });
      break;
    case Rop::SRCINVERT:
      combine_rows(dst, d, src, src_x, src_y,
                   [](std::uint32_t a, std::uint32_t b) { return a ^ b; });
      break;
    default:
      return false;
  }
  return true;
}

namespace {

// Combines the blocks that cover `d`; the block of source pixel (sx + i, sy + j) starts at
// (x + scale * i, y + scale * j).
template <typename Op>
void combine_enlarged(Surface& dst, const Rect& d, int x, int y, const Surface& src, int sx, int sy,
                      int scale, Op op) {
  for (int row = d.y; row < d.y + d.h; ++row) {
    const std::uint32_t* in = src.row(sy + (row - y) / scale) + sx;
    std::uint32_t* out = dst.row(row);
    // Column by column through the blocks: the first block may be cut on its left.
    int column = d.x;
    int i = (column - x) / scale;
    int block_end = std::min(x + (i + 1) * scale, d.x + d.w);
    while (column < d.x + d.w) {
      const std::uint32_t s = in[i];
      for (; column < block_end; ++column) out[column] = op(s, out[column]) & kColourBits;
      ++i;
      block_end = std::min(block_end + scale, d.x + d.w);
    }
  }
}

}  // namespace

Surface enlarged(const Surface& picture, int scale) {
  Surface out(picture.width() * scale, picture.height() * scale);
  blit_enlarged(out, 0, 0, picture.width(), picture.height(), picture, 0, 0, Rop::SRCCOPY, scale,
                out.bounds());
  return out;
}

bool blit_enlarged(Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy,
                   Rop rop, int scale, const Rect& clip) {
  if (w <= 0 || h <= 0 || scale < 1) return false;
  // The source rectangle that exists, then where its blocks land, then the clip.
  const Rect s = intersect({sx, sy, w, h}, src.bounds());
  if (s.empty()) return false;
  const int x0 = x + (s.x - sx) * scale;
  const int y0 = y + (s.y - sy) * scale;
  const Rect d = intersect(intersect({x0, y0, s.w * scale, s.h * scale}, clip), dst.bounds());
  if (d.empty()) return false;
  // Blocks are counted from (x0, y0), whose source pixel is (s.x, s.y); d lies inside them.
  switch (rop) {
    case Rop::SRCCOPY:
      combine_enlarged(dst, d, x0, y0, src, s.x, s.y, scale,
                       [](std::uint32_t a, std::uint32_t) { return a; });
      break;
    case Rop::SRCERASE:
      combine_enlarged(dst, d, x0, y0, src, s.x, s.y, scale,
                       [](std::uint32_t a, std::uint32_t b) { return a & ~b; });
      break;
    case Rop::SRCINVERT:
      combine_enlarged(dst, d, x0, y0, src, s.x, s.y, scale,
                       [](std::uint32_t a, std::uint32_t b) { return a ^ b; });
      break;
    default:
      return false;
  }
  return true;
}

namespace {

// The masked pair as two blits: SRCERASE of `first`, then SRCINVERT of `second`.
bool erase_then_invert(Surface& dst, int x, int y, int w, int h, const Surface& first,
                       const Surface& second, int sx, int sy) {
  const bool drawn = blit(dst, x, y, w, h, first, sx, sy, Rop::SRCERASE);
  blit(dst, x, y, w, h, second, sx, sy, Rop::SRCINVERT);
  return drawn;
}

// The same in one pass over the rows, each destination pixel d becoming op(a, b, d) on the
// colour bits, a and b the pixels of `first` and `second` at the same place.
template <typename Op>
bool combine_in_one_pass(Surface& dst, int x, int y, int w, int h, const Surface& first,
                         const Surface& second, int sx, int sy, Op op) {
  const Transfer t = clipped_transfer(dst, x, y, w, h, first, sx, sy);
  if (t.to.empty()) return false;
  for (int j = 0; j < t.to.h; ++j) {
    std::uint32_t* out = dst.row(t.to.y + j) + t.to.x;
    const std::uint32_t* a = first.row(t.src_y + j) + t.src_x;
    const std::uint32_t* b = second.row(t.src_y + j) + t.src_x;
    for (int i = 0; i < t.to.w; ++i) out[i] = op(a[i], b[i], out[i]) & kColourBits;
  }
  return true;
}

}  // namespace

bool blit_masked(Surface& dst, int x, int y, int w, int h, const Surface& mask,
                 const Surface& image, int sx, int sy) {
  // Sources of different sizes clip differently, and a source that is the destination is
  // read after it is written: those take the two passes.
  if (mask.bounds() != image.bounds() || &mask == &dst || &image == &dst) {
    return erase_then_invert(dst, x, y, w, h, mask, image, sx, sy);
  }
  return combine_in_one_pass(
      dst, x, y, w, h, mask, image, sx, sy,
      [](std::uint32_t m, std::uint32_t i, std::uint32_t d) { return (m & ~d) ^ i; });
}

bool blit_silhouette(Surface& dst, int x, int y, int w, int h, const Surface& mask, int sx,
                     int sy) {
  if (&mask == &dst) return erase_then_invert(dst, x, y, w, h, mask, mask, sx, sy);
  return combine_in_one_pass(dst, x, y, w, h, mask, mask, sx, sy,
                             [](std::uint32_t m, std::uint32_t, std::uint32_t d) { return d & m; });
}

}  // namespace nagiroo
