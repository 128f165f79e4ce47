/*
 * Builds one palette for a whole animation and writes the frames as a looping GIF through giflib.
 * The palette is made first, from the source pictures, and then moved into the writer, whose
 * constructor puts out the header, colour table and loop extension. Each added frame is compared
 * with a stored copy of the one before, and only the box around the changes is encoded, with a
 * spare index marking unchanged pixels inside it. Failures that giflib reports during writing
 * become RenderFailure. Finishing must be the last call, since it closes the giflib handle.
 */
#include "platform/headless/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_set>

#include "platform/headless/output_file.h"
#include "program/translation.h"

namespace nagiroo {
namespace {

constexpr std::size_t kQuantizeSampleLimit = std::size_t{1} << 19;

// giflib calls this for its output; UserData is the stream given to EGifOpen. A count below
// `length` is how giflib learns that a write failed.
int write_to_stream(GifFileType* gif, const GifByteType* data, int length) {
  auto* stream = static_cast<std::FILE*>(gif->UserData);
  return static_cast<int>(std::fwrite(data, 1, static_cast<std::size_t>(length), stream));
}

int channel(std::uint32_t colour, int shift) {
  return static_cast<int>((colour >> shift) & 0xFF);
}

// The desktop's colours cut down to `count` entries by giflib's median cut, on a sample of at
// most kQuantizeSampleLimit pixels.
std::vector<std::uint32_t> reduce_colours(std::span<const Surface* const> pictures, int count) {
  std::size_t total = 0;
  for (const Surface* p : pictures) total += p->pixels().size();
  const std::size_t stride = std::max<std::size_t>(1, total / kQuantizeSampleLimit);
  std::vector<GifByteType> red, green, blue;
  // Counts on across all pictures, so the sampled pixels are evenly spaced over the whole set.
  std::size_t at = 0;
  for (const Surface* p : pictures) {
    for (std::uint32_t colour : p->pixels()) {
      if (at++ % stride != 0) continue;
      red.push_back(static_cast<GifByteType>(channel(colour, 16)));
      green.push_back(static_cast<GifByteType>(channel(colour, 8)));
      blue.push_back(static_cast<GifByteType>(channel(colour, 0)));
    }
  }
  std::vector<GifByteType> indices(red.size());
  std::vector<GifColorType> map(static_cast<std::size_t>(count));
  int size = count;
  // `size` goes in as the entries wanted and comes back as the entries made. With no pixels or a
  // giflib error the result is empty, and the palette carries on with the colours it already
  // holds.
  if (red.empty() ||
      GifQuantizeBuffer(static_cast<unsigned>(red.size()), 1, &size, red.data(), green.data(),
                        blue.data(), indices.data(), map.data()) == GIF_ERROR) {
    return {};
  }
  std::vector<std::uint32_t> colours;
  for (int i = 0; i < std::min(size, count); ++i) {
    const GifColorType& c = map[static_cast<std::size_t>(i)];
    colours.push_back(std::uint32_t{c.Red} << 16 | std::uint32_t{c.Green} << 8 | c.Blue);
  }
  return colours;
}

}  // namespace

// Black takes index 0 and kept colours come before reduced ones. `nearest_` has 32768 cells, one
// for each 15-bit colour.
GifPalette::GifPalette(std::span<const Surface* const> kept,
                       std::span<const Surface* const> reduced)
    : nearest_(32768, -1) {
  std::vector<std::uint32_t> kept_colours{kBlack};
  // Shared by both collect calls: a colour found in both groups counts once, as a kept one,
  // because `kept` is collected first.
  std::unordered_set<std::uint32_t> seen{kBlack};
  const auto collect = [&](std::span<const Surface* const> pictures,
                           std::vector<std::uint32_t>& into) {
    for (const Surface* p : pictures) {
      // Starting from black skips nothing new, as black is already in `seen`.
      std::uint32_t last = kBlack;
      for (std::uint32_t colour : p->pixels()) {
        if (colour == last) continue;  // runs of one colour are the rule
        last = colour;
        if (seen.insert(colour).second) into.push_back(colour);
      }
    }
  };
  collect(kept, kept_colours);
  std::vector<std::uint32_t> reduced_colours;
  collect(reduced, reduced_colours);

  if (kept_colours.size() + reduced_colours.size() <= kMaxColours) {
    colours_ = std::move(kept_colours);
    colours_.insert(colours_.end(), reduced_colours.begin(), reduced_colours.end());
  } else {
    exact_ = false;
    std::vector<const Surface*> all;
    // Up to 127 kept colours stay exact. With 100 of them and 400 others, 155 entries are left for
    // the reduced pictures. With more than 127, only black is fixed and the kept pictures are
    // quantized along with the rest.
    if (kept_colours.size() <= kMaxColours / 2) {
      colours_ = std::move(kept_colours);
    } else {
      colours_ = {kBlack};
      all.assign(kept.begin(), kept.end());
    }
    all.insert(all.end(), reduced.begin(), reduced.end());
    const int room = static_cast<int>(kMaxColours - colours_.size());
    for (std::uint32_t colour : reduce_colours(all, room)) {
      // The median cut may return a colour that is already present; a second copy would waste an
      // entry.
      if (std::find(colours_.begin(), colours_.end(), colour) == colours_.end()) {
        colours_.push_back(colour);
      }
    }
  }
  for (std::size_t i = 0; i < colours_.size(); ++i) {
    entries_.emplace(colours_[i], static_cast<std::uint8_t>(i));
  }
}

// Exact colours are found in the map. Others share the answer of their 5-5-5 cell, worked out for
// the first colour that lands there: 0x123456 and 0x103050 both fall in cell 2250 (2, 6, 10).
std::uint8_t GifPalette::index_of(std::uint32_t colour) {
  if (const auto found = entries_.find(colour); found != entries_.end()) return found->second;
  const std::size_t cell = static_cast<std::size_t>((colour >> 9 & 0x7C00) | (colour >> 6 & 0x3E0) |
                                                    (colour >> 3 & 0x1F));
  if (nearest_[cell] < 0) {
    int best = 0;
    int best_distance = 1 << 30;
    for (std::size_t i = 0; i < colours_.size(); ++i) {
      const int dr = channel(colour, 16) - channel(colours_[i], 16);
      const int dg = channel(colour, 8) - channel(colours_[i], 8);
      const int db = channel(colour, 0) - channel(colours_[i], 0);
      const int distance = dr * dr + dg * dg + db * db;
      if (distance < best_distance) {
        best_distance = distance;
        best = static_cast<int>(i);
      }
    }
    nearest_[cell] = static_cast<std::int16_t>(best);
  }
  return static_cast<std::uint8_t>(nearest_[cell]);
}

AnimatedGifWriter::AnimatedGifWriter(std::FILE* stream, std::string name, int width, int height,
                                     GifPalette palette, int delay_cs)
    : name_(std::move(name)),
      width_(width),
      height_(height),
      palette_(std::move(palette)),
      delay_cs_(delay_cs),
      unchanged_index_(static_cast<std::uint8_t>(palette_.colours().size())),
      line_(static_cast<std::size_t>(width)) {
  int error = 0;
  gif_ = EGifOpen(stream, &write_to_stream, &error);
  if (gif_ == nullptr) {
    throw RenderFailure(cannot_write(name_, GifErrorString(error)));
  }
  EGifSetGifVersion(gif_, true);
  // The table size must be a power of two with room for the unchanged index: 100 colours need 101
  // entries and get 128, 255 get 256.
  int map_size = 2;
  while (map_size < static_cast<int>(palette_.colours().size()) + 1) map_size *= 2;
  std::vector<GifColorType> entries(static_cast<std::size_t>(map_size), GifColorType{0, 0, 0});
  for (std::size_t i = 0; i < palette_.colours().size(); ++i) {
    const std::uint32_t c = palette_.colours()[i];
    entries[i] = {static_cast<GifByteType>(c >> 16), static_cast<GifByteType>(c >> 8),
                  static_cast<GifByteType>(c)};
  }
  ColorMapObject* map = GifMakeMapObject(map_size, entries.data());
  if (map == nullptr) throw RenderFailure(cannot_write(name_, tr("out of memory")));
  const int described = EGifPutScreenDesc(gif_, width_, height_, 8, 0, map);
  // giflib keeps its own copy of the map, so it is freed before check() can throw.
  GifFreeMapObject(map);
  check(described, tr_noop("screen descriptor"));
  // Loop for ever.
  static constexpr GifByteType kLoopForever[] = {1, 0, 0};
  check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE), tr_noop("loop extension"));
  check(EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0"), tr_noop("loop extension"));
  check(EGifPutExtensionBlock(gif_, sizeof kLoopForever, kLoopForever), tr_noop("loop extension"));
  check(EGifPutExtensionTrailer(gif_), tr_noop("loop extension"));
}

// Closes the handle when finish() was not reached, and drops the error because a destructor must
// not throw. The stream itself stays open for its owner.
AnimatedGifWriter::~AnimatedGifWriter() {
  if (gif_ != nullptr) {
    int error = 0;
    EGifCloseFile(gif_, &error);
  }
}

void AnimatedGifWriter::check(int result, const char* what) {
  if (result == GIF_ERROR) {
    // giflib calls every failed write "disk full?"; a pipe whose reader left says so itself.
    const std::string reason =
        errno == EPIPE ? std::strerror(EPIPE) : GifErrorString(gif_ != nullptr ? gif_->Error : 0);
    // TRANSLATORS: {part} names the part of the GIF file being written, such as "frame delay".
    throw RenderFailure(fill_in(tr("cannot write {file} ({part}): {reason}"),
                                {{"file", name_}, {"part", tr(what)}, {"reason", reason}}));
  }
}

void AnimatedGifWriter::add_frame(const Surface& frame) {
  // The loops below read `width_` by `height_` pixels from both surfaces, so the sizes must agree.
  if (frame.width() != width_ || frame.height() != height_) {
    throw RenderFailure(fill_in(tr("frame of the wrong size for {file}"), {{"file", name_}}));
  }
  // The box that differs from the previous frame; the first frame is written whole.
  Rect box = frame.bounds();
  if (!first_frame_) {
    int top = height_, bottom = -1, left = width_, right = -1;
    const std::size_t row_bytes = static_cast<std::size_t>(width_) * sizeof(std::uint32_t);
    for (int y = 0; y < height_; ++y) {
      const std::uint32_t* now = frame.row(y);
      const std::uint32_t* before = previous_.row(y);
      if (std::memcmp(now, before, row_bytes) == 0) continue;
      top = std::min(top, y);
      bottom = y;
      // memcmp has found a difference in this row, so both scans stop inside it. If pixels 2 and 5
      // of 8 differ, x0 is 2 and x1 is 5.
      int x0 = 0;
      while (now[x0] == before[x0]) ++x0;
      int x1 = width_ - 1;
      while (now[x1] == before[x1]) --x1;
      left = std::min(left, x0);
      right = std::max(right, x1);
    }
    // An unchanged frame still needs an image to carry its delay: one unchanged pixel.
    box = bottom < 0 ? Rect{0, 0, 1, 1} : Rect{left, top, right - left + 1, bottom - top + 1};
  }

  GraphicsControlBlock control{};
  // Leaving the earlier picture in place is what lets transparent pixels show it. The first frame
  // has nothing beneath it and uses no transparency.
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = delay_cs_;
  control.TransparentColor = first_frame_ ? NO_TRANSPARENT_COLOR : unchanged_index_;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension),
        tr_noop("frame delay"));
  check(EGifPutImageDesc(gif_, box.x, box.y, box.w, box.h, false, nullptr), tr_noop("frame"));
  for (int y = box.y; y < box.y + box.h; ++y) {
    const std::uint32_t* now = frame.row(y) + box.x;
    const std::uint32_t* before = first_frame_ ? nullptr : previous_.row(y) + box.x;
    // The complement differs from the row's first pixel, so that pixel is looked up if it is
    // encoded. Later pixels of the same colour reuse the index.
    std::uint32_t last_colour = ~now[0];
    std::uint8_t last_index = 0;
    for (int x = 0; x < box.w; ++x) {
      std::uint8_t& out = line_[static_cast<std::size_t>(x)];
      // Compares true colours, not palette entries, so a change between two colours that share an
      // entry is still written.
      if (before != nullptr && before[x] == now[x]) {
        out = unchanged_index_;
        continue;
      }
      if (now[x] != last_colour) {
        last_colour = now[x];
        last_index = palette_.index_of(last_colour);
      }
      out = last_index;
    }
    check(EGifPutLine(gif_, line_.data(), box.w), tr_noop("frame"));
  }
  if (first_frame_) {
    previous_ = frame;
    first_frame_ = false;
  } else {
    // Outside the box both frames are already equal, so copying the box brings `previous_` up to
    // date.
    for (int y = box.y; y < box.y + box.h; ++y) {
      std::memcpy(previous_.row(y) + box.x, frame.row(y) + box.x,
                  static_cast<std::size_t>(box.w) * sizeof(std::uint32_t));
    }
  }
}

void AnimatedGifWriter::finish() {
  int error = 0;
  const int closed = EGifCloseFile(gif_, &error);
  // Cleared before the throw below, so the destructor does not close the handle again.
  gif_ = nullptr;
  if (closed == GIF_ERROR) {
    throw RenderFailure(cannot_write(name_, GifErrorString(error)));
  }
}

}  // namespace nagiroo
