#include "engine/surface.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <type_traits>

namespace nagiroo {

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

// The pixel operation of each raster operation, on the source pixel s and the destination
// pixel d.
struct CopySource {
  std::uint32_t operator()(std::uint32_t s, std::uint32_t) const { return s; }
};
struct EraseBySource {
  std::uint32_t operator()(std::uint32_t s, std::uint32_t d) const { return s & ~d; }
};
struct InvertBySource {
  std::uint32_t operator()(std::uint32_t s, std::uint32_t d) const { return s ^ d; }
};

// Calls `draw` with the pixel operation of `rop`, chosen once per transfer so that each inner
// loop is compiled for its one operation. False, calling nothing, for any other code.
template <typename Draw>
bool with_pixel_operation(Rop rop, Draw&& draw) {
  switch (rop) {
    case Rop::SRCCOPY:
      draw(CopySource{});
      return true;
    case Rop::SRCERASE:
      draw(EraseBySource{});
      return true;
    case Rop::SRCINVERT:
      draw(InvertBySource{});
      return true;
  }
  return false;
}

// Where a transfer lands once clipped as blit clips it: on the destination, then to what the
// source holds.
struct Transfer {
  Rect to;
  Point from;
};

Transfer clipped_transfer(const Surface& dst, const Rect& at, const Surface& src, Point from) {
  if (at.empty()) return {};
  Rect d = intersect(at, dst.bounds());
  const Rect s = intersect({d.x - at.x + from.x, d.y - at.y + from.y, d.w, d.h}, src.bounds());
  d = {s.x - from.x + at.x, s.y - from.y + at.y, s.w, s.h};
  if (d.empty()) return {};
  return {d, {d.x - at.x + from.x, d.y - at.y + from.y}};
}

// The loops take the rectangle by value: the pixels they write cannot alias a copy of their
// own, so its bounds stay in registers.
template <typename Op>
void combine_rows(Surface& dst, Rect d, const Surface& src, Point from, Op op) {
  for (int j = 0; j < d.h; ++j) {
    std::uint32_t* out = dst.row(d.y + j) + d.x;
    const std::uint32_t* in = src.row(from.y + j) + from.x;
    for (int i = 0; i < d.w; ++i) out[i] = op(in[i], out[i]) & kColourBits;
  }
}

// A copy moves the rows as they are (a source may be the destination itself).
void copy_rows(Surface& dst, Rect d, const Surface& src, Point from) {
  // One colour onto the same colour changes nothing, and leaves untouched memory untouched.
  if (!dst.holds_pixels() && !src.holds_pixels() && dst.pixel(0, 0) == src.pixel(0, 0)) return;
  if (d == dst.bounds()) dst.will_overwrite_all();
  for (int j = 0; j < d.h; ++j) {
    std::memmove(dst.row(d.y + j) + d.x, src.row(from.y + j) + from.x,
                 static_cast<std::size_t>(d.w) * sizeof(std::uint32_t));
  }
}

}  // namespace

bool blit(Surface& dst, const Rect& at, const Surface& src, Point from, Rop rop) {
  const Transfer t = clipped_transfer(dst, at, src, from);
  if (t.to.empty()) return false;
  return with_pixel_operation(rop, [&](auto op) {
    if constexpr (std::is_same_v<decltype(op), CopySource>) {
      copy_rows(dst, t.to, src, t.from);
    } else {
      combine_rows(dst, t.to, src, t.from, op);
    }
  });
}

namespace {

// Combines the blocks that cover `d`; the block of source pixel (from.x + i, from.y + j) starts
// at (at.x + scale * i, at.y + scale * j).
template <typename Op>
void combine_enlarged(Surface& dst, Rect d, Point at, const Surface& src, Point from, int scale,
                      Op op) {
  for (int row = d.y; row < d.bottom(); ++row) {
    const std::uint32_t* in = src.row(from.y + (row - at.y) / scale) + from.x;
    std::uint32_t* out = dst.row(row);
    // Column by column through the blocks: the first block may be cut on its left.
    int column = d.x;
    int i = (column - at.x) / scale;
    int block_end = std::min(at.x + (i + 1) * scale, d.right());
    while (column < d.right()) {
      const std::uint32_t s = in[i];
      for (; column < block_end; ++column) out[column] = op(s, out[column]) & kColourBits;
      ++i;
      block_end = std::min(block_end + scale, d.right());
    }
  }
}

}  // namespace

Surface enlarged(const Surface& picture, int scale) {
  Surface out(picture.width() * scale, picture.height() * scale);
  blit_enlarged(out, {0, 0}, picture, picture.bounds(), Rop::SRCCOPY, scale, out.bounds());
  return out;
}

bool blit_enlarged(Surface& dst, Point at, const Surface& src, const Rect& from, Rop rop, int scale,
                   const Rect& clip) {
  if (from.empty() || scale < 1) return false;
  // The source rectangle that exists, then where its blocks land, then the clip.
  const Rect s = intersect(from, src.bounds());
  if (s.empty()) return false;
  const Point corner{at.x + (s.x - from.x) * scale, at.y + (s.y - from.y) * scale};
  const Rect d =
      intersect(intersect({corner.x, corner.y, s.w * scale, s.h * scale}, clip), dst.bounds());
  if (d.empty()) return false;
  // Blocks are counted from `corner`, whose source pixel is s's top-left; d lies inside them.
  return with_pixel_operation(
      rop, [&](auto op) { combine_enlarged(dst, d, corner, src, s.origin(), scale, op); });
}

namespace {

// The masked pair as two blits: SRCERASE of `first`, then SRCINVERT of `second`.
bool erase_then_invert(Surface& dst, const Rect& at, const Surface& first, const Surface& second,
                       Point from) {
  const bool drawn = blit(dst, at, first, from, Rop::SRCERASE);
  blit(dst, at, second, from, Rop::SRCINVERT);
  return drawn;
}

// The same in one pass over the rows, each destination pixel d becoming op(a, b, d) on the
// colour bits, a and b the pixels of `first` and `second` at the same place.
template <typename Op>
bool combine_in_one_pass(Surface& dst, const Rect& at, const Surface& first, const Surface& second,
                         Point from, Op op) {
  const Transfer t = clipped_transfer(dst, at, first, from);
  if (t.to.empty()) return false;
  for (int j = 0; j < t.to.h; ++j) {
    std::uint32_t* out = dst.row(t.to.y + j) + t.to.x;
    const std::uint32_t* a = first.row(t.from.y + j) + t.from.x;
    const std::uint32_t* b = second.row(t.from.y + j) + t.from.x;
    for (int i = 0; i < t.to.w; ++i) out[i] = op(a[i], b[i], out[i]) & kColourBits;
  }
  return true;
}

}  // namespace

bool blit_masked(Surface& dst, const Rect& at, const Surface& mask, const Surface& image,
                 Point from) {
  // Sources of different sizes clip differently, and a source that is the destination is
  // read after it is written: those take the two passes.
  if (mask.bounds() != image.bounds() || &mask == &dst || &image == &dst) {
    return erase_then_invert(dst, at, mask, image, from);
  }
  return combine_in_one_pass(
      dst, at, mask, image, from,
      [](std::uint32_t m, std::uint32_t i, std::uint32_t d) { return (m & ~d) ^ i; });
}

bool blit_silhouette(Surface& dst, const Rect& at, const Surface& mask, Point from) {
  if (&mask == &dst) return erase_then_invert(dst, at, mask, mask, from);
  return combine_in_one_pass(dst, at, mask, mask, from,
                             [](std::uint32_t m, std::uint32_t, std::uint32_t d) { return d & m; });
}

}  // namespace nagiroo
