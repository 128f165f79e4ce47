// Animated GIF output: one global palette, each frame written as the box that changed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/surface.h"

struct GifFileType;

namespace nagiroo {

// The colours of the GIF. The frames are made of few colours: those of the sprite sheets,
// black, and those of the desktop picture. When all of them fit they are kept exactly; a
// desktop of more colours is reduced to the entries left after the sheets' colours.
class GifPalette {
 public:
  static constexpr std::size_t kMaxColours = 255;  // one index is kept for "unchanged"

  // `kept`: pictures whose colours stay exact (the sheets); `reduced`: pictures whose colours
  // may be approximated when there are too many (the desktop). Black is always in.
  GifPalette(std::span<const Surface* const> kept, std::span<const Surface* const> reduced);

  const std::vector<std::uint32_t>& colours() const { return colours_; }
  bool exact() const { return exact_; }
  // The entry of `colour`, or of the nearest colour when it is not in the palette.
  std::uint8_t index_of(std::uint32_t colour);

 private:
  std::vector<std::uint32_t> colours_;
  std::unordered_map<std::uint32_t, std::uint8_t> entries_;
  std::vector<std::int16_t> nearest_;  // by 5-5-5 bit colour; -1 until looked up
  bool exact_ = true;
};

class AnimatedGifWriter {
 public:
  // Writes the header at once. `delay_cs` is each frame's delay in hundredths of a second.
  AnimatedGifWriter(std::FILE* stream, std::string name, int width, int height, GifPalette palette,
                    int delay_cs);
  ~AnimatedGifWriter();
  AnimatedGifWriter(const AnimatedGifWriter&) = delete;
  AnimatedGifWriter& operator=(const AnimatedGifWriter&) = delete;

  // Frames must have the writer's size. Throws RenderFailure when writing fails.
  void add_frame(const Surface& frame);
  // Writes the trailer; the stream is then complete.
  void finish();

 private:
  void check(int result, const char* what);

  GifFileType* gif_ = nullptr;
  std::string name_;
  int width_;
  int height_;
  GifPalette palette_;
  int delay_cs_;
  std::uint8_t unchanged_index_;
  Surface previous_;
  bool first_frame_ = true;
  std::vector<std::uint8_t> line_;
};

}  // namespace nagiroo
