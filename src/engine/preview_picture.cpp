/*
 * Paints one still picture from back to front: the desktop, the trail of mode 2, then the rider.
 * The capture comes first because the later steps combine with the pixels already there.
 */
#include "engine/preview_picture.h"

#include <array>

namespace nagiroo {

Surface compose_preview(std::int16_t background_mode, int width, int height,
                        const SpriteSheets& sheets, ScreenCapture& screen) {
  Surface picture(width, height);
  const Surface& mask = sheets.pictures[kRiderMask];
  const Surface& image = sheets.pictures[kRiderImage];
  // An unknown mode returns before the rider is drawn, too.
  if (background_mode != 0 && background_mode != 1 && background_mode != 2) return picture;

  if (shows_desktop(background_mode)) screen.capture_screen(picture);
  if (background_mode == 2) {
    // The trail: the silhouette smeared from the left edge up to the bear.
    constexpr std::array<int, 8> kTrailX{10, 0, -10, -20, -30, -40, -50, 20};
    for (int x : kTrailX) stamp_silhouette(picture, {x, 10, kSpriteSize, kSpriteSize}, mask, 0);
  }
  draw_masked(picture, {25, 10, kSpriteSize, kSpriteSize}, mask, image, 0);
  return picture;
}

}  // namespace nagiroo
