// The animation's show: the surfaces it composes, the frame pipeline and the drawing routines
// (the scenes it steps are in scene_machine.h and wipeout_sequences.h).
#pragma once

#include <cstdint>

#include "engine/random_source.h"
#include "engine/scene_record.h"
#include "engine/sprite_sheets.h"
#include "engine/surface.h"

namespace nagiroo {

// Copies the top-left of the screen, as large as `into`, into `into` at (0, 0).
class ScreenCapture {
 public:
  virtual ~ScreenCapture() = default;
  // A black width x height surface for capture_screen to fill. A screen that can write
  // straight into memory of its own (a shared-memory image, a DIB section) hands that out, so
  // that a capture needs no copy beside the surface.
  virtual Surface capture_surface(int width, int height) { return Surface(width, height); }
  virtual void capture_screen(Surface& into) = 0;
};

// Receives each finished frame and shows it: the window's persistent image takes `frame` and
// the window is repainted. `changed` is the part of the frame that may differ from the
// previous one; for the first frame composed in a surface handed out without pixels (a black
// one nothing has touched), the part that differs from that surface as it was handed out.
class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // A black width x height surface to compose frames in. A window that can show a surface's
  // memory as it is hands out its own image, so that presenting copies nothing; one that
  // shows black already can hand it out without pixels, so that what the frames never draw
  // in is never touched.
  virtual Surface frame_surface(int width, int height) { return Surface(width, height); }
  virtual void present(const Surface& frame, const Rect& changed) = 0;
};

enum class SheetId { none, walker, rider, wipeout_r, wipeout_l };

// The sprite frame drawn in the latest tick, and where.
struct SpriteDraw {
  SheetId sheet = SheetId::none;
  std::int16_t frame = -1;
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::int16_t size = 0;  // frames are square: 100, or 84 for the walker
};

// How render_frame rebuilds the work buffer. Both give the same frames pixel for pixel.
enum class Pipeline {
  damage,  // only the rectangles of the previous and the new sprite are rebuilt and presented
  full,    // the whole background is copied and the whole frame presented, every tick
};

// Whether a background mode shows the desktop, captured at the start (modes 1 and 2).
inline bool shows_desktop(std::int16_t background_mode) {
  return background_mode == 1 || background_mode == 2;
}

// Everything one run of the animation works on. The surfaces are sized by whoever sets the
// show up (`size_buffers` or `size_screen`, or `size_work_buffer` and `size_background`),
// after scr_w and scr_h are known.
//
// At scale K the scene runs on a grid K times coarser than the screen: scr_w and scr_h count
// grid cells, every pixel a sprite draws or stamps covers a K x K block of the buffers, and
// the buffers keep the screen's full resolution, so the background stays sharp. Where the
// screen is not a multiple of K, the strip at the right and bottom edges shows background.
struct Show {
  Show(SceneRecord& record_, const SpriteSheets& sheets_, RandomSource& random_,
       ScreenCapture& screen_, FrameSink& window_)
      : record(record_), sheets(sheets_), random(random_), screen(screen_), window(window_) {}

  SceneRecord& record;
  const SpriteSheets& sheets;
  RandomSource& random;
  ScreenCapture& screen;
  FrameSink& window;
  // Background: the desktop (plus the stamps of mode 2), or black, held as one colour: a black
  // background needs no pixels, restoring from it is a fill.
  Surface background;
  Surface work;  // each frame is composed here; it may be the window's own image
  SpriteDraw last_draw;
  Pipeline pipeline = Pipeline::damage;
  // The part of work that differs from background: the sprite drawn last, clipped. Only
  // meaningful once a full frame has been composed.
  Rect dirty{};
  bool needs_full_frame = true;
  int scale = 1;  // screen pixels per grid cell, each way
  // What the bear runs over: 0 black, 1 the desktop, 2 the desktop, wiped out where it rides.
  std::int16_t background_mode = 0;

  // Sizes both buffers to the grid times the scale, black.
  void size_buffers();
  // A width x height screen at `scale`: scr_w and scr_h become the grid (width div scale,
  // height div scale) and both buffers width x height pixels, black.
  void size_screen(int width, int height, int scale);
  // The buffers already hold the whole screen: the grid becomes their size divided by the
  // usable scale for `wanted`.
  void use_scale(int wanted);
  // The part of the buffers the scene draws on: the grid in screen pixels.
  Rect scene_area() const;
};

// The largest scale at most `wanted` (and at least 1) that leaves a screen of width x height
// a grid of at least one cell.
int usable_scale(int wanted, int width, int height);

// The work buffer, width x height and black, from the window the frames go to.
void size_work_buffer(Show& show, int width, int height);
// The background, width x height and black: from the screen in the modes that capture the
// desktop, else a solid black surface that holds no pixels.
void size_background(Show& show, int width, int height);

// The screen rectangle a sprite draw covers, clipped to the drawing area.
Rect sprite_rect(const SpriteDraw& draw, const Rect& area);
// The same in screen pixels at the show's scale, clipped to its scene area.
Rect sprite_screen_rect(const Show& show, const SpriteDraw& draw);

const char* sheet_name(SheetId sheet);

// The frame pipeline. One tick is next_frame: scene_reset, then render_frame.
void start_show(Show& show);  // captures the backdrop if the mode needs it, then one tick
void next_frame(Show& show);
void scene_reset(Show& show);   // starts the walk-in unless the show has begun
void render_frame(Show& show);  // composes and presents one frame: one step of the scene

// Masked drawing of one frame at (pos_x, pos_y); all but the walker also stamp the silhouette
// into background when background_mode is 2.
void draw_rider(Show& show, std::int16_t frame, std::int16_t width, std::int16_t height);
void draw_wipeout_r(Show& show, std::int16_t frame, std::int16_t width, std::int16_t height);
void draw_wipeout_l(Show& show, std::int16_t frame, std::int16_t width, std::int16_t height);
void draw_walker(Show& show, std::int16_t frame, std::int16_t width, std::int16_t height);

// The masked pair (SRCERASE of the mask, then SRCINVERT of the image) into the rectangle `at`
// of `dst`, from (sx, 0) of a sheet.
void draw_masked(Surface& dst, const Rect& at, const Surface& mask, const Surface& image, int sx);
// Blackens the rectangle `at` of `dst` under the opaque pixels of the mask from (sx, 0):
// SRCERASE then SRCINVERT of the mask.
void stamp_silhouette(Surface& dst, const Rect& at, const Surface& mask, int sx);

}  // namespace nagiroo
