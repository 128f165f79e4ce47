/*
 * Composes the animation frame by frame in a work buffer, over a background that is black or a
 * captured desktop. The buffers are sized first, start_show then fills a desktop background and
 * runs the first tick, and each later tick goes through next_frame. A tick restores the work
 * buffer from the background, lets the current scene step and draw its sprite, then presents the
 * changed rectangle. The drawing routines leave the sprite's place in last_draw, from which the
 * dirty rectangle that the next tick restores is worked out.
 */
#include <algorithm>

#include "engine/checked_narrow.h"
#include "engine/frame_pipeline.h"
#include "engine/scene_machine.h"
#include "engine/wipeout_sequences.h"

namespace nagiroo {

void Show::size_buffers() {
  size_work_buffer(*this, record.scr_w * scale, record.scr_h * scale);
  size_background(*this, record.scr_w * scale, record.scr_h * scale);
}

void size_work_buffer(Show& show, int width, int height) {
  show.work = Surface();  // the old buffer goes first: it may be the window's image
  show.work = show.window.frame_surface(width, height);
  show.needs_full_frame = true;
}

void size_background(Show& show, int width, int height) {
  show.background = Surface();
  show.background = shows_desktop(show.background_mode) ? show.screen.capture_surface(width, height)
                                                        : Surface::solid(width, height);
  show.needs_full_frame = true;
}

// The scale is settled first because both divisions depend on it. The buffers take the full width
// and height rather than grid times scale: 1366 x 768 at scale 4 gives a grid of 341 x 192, which
// covers 1364 columns and leaves 2 of plain background.
void Show::size_screen(int width, int height, int screen_scale) {
  scale = usable_scale(screen_scale, width, height);
  record.scr_w = narrow16(width / scale);
  record.scr_h = narrow16(height / scale);
  size_work_buffer(*this, width, height);
  size_background(*this, width, height);
}

// Reads the size from work, so work must already be sized. The full frame is needed because dirty
// was measured at the old scale.
void Show::use_scale(int wanted) {
  scale = usable_scale(wanted, work.width(), work.height());
  record.scr_w = narrow16(work.width() / scale);
  record.scr_h = narrow16(work.height() / scale);
  needs_full_frame = true;
}

Rect Show::scene_area() const {
  return {0, 0, record.scr_w * scale, record.scr_h * scale};
}

int usable_scale(int wanted, int width, int height) {
  // A wanted scale of 8 on 160 x 5 pixels gives 5, so the grid keeps one row. Zero or negative
  // input gives 1, which keeps the callers' divisions valid.
  return std::max(1, std::min({wanted, width, height}));
}

Rect sprite_rect(const SpriteDraw& draw, const Rect& area) {
  if (draw.sheet == SheetId::none) return {};
  return intersect({draw.x, draw.y, draw.size, draw.size}, area);
}

Rect sprite_screen_rect(const Show& show, const SpriteDraw& draw) {
  if (show.scale == 1) return sprite_rect(draw, show.work.bounds());
  if (draw.sheet == SheetId::none) return {};
  const int k = show.scale;
  // Scaling comes before clipping, so a sprite partly off the grid keeps its visible part: x -10
  // and size 84 at scale 3 span -30 to 222, clipped to 0 to 222.
  return intersect({draw.x * k, draw.y * k, draw.size * k, draw.size * k}, show.scene_area());
}

const char* sheet_name(SheetId sheet) {
  switch (sheet) {
    case SheetId::walker:
      return "walker";
    case SheetId::rider:
      return "rider";
    case SheetId::wipeout_r:
      return "wipeout_r";
    case SheetId::wipeout_l:
      return "wipeout_l";
    case SheetId::none:
      break;
  }
  return "none";
}

void scene_reset(Show& show) {
  SceneRecord& m = show.record;
  // A phase other than 0 means the show is under way, so calling this every tick leaves a running
  // scene alone.
  if (m.phase != 0) return;
  m.step = 5;
  // The walk starts just past the right edge, with nothing of the sprite visible yet. With 600
  // rows pos_y is 515.
  m.pos_x = m.scr_w;
  m.pos_y = narrow16(m.scr_h - 85);
  m.scene = Scene::walk_in;
  m.phase = 1;
}

void start_show(Show& show) {
  SceneRecord& m = show.record;
  // Phase 0 makes the scene_reset inside next_frame set up the walk-in again, even when a show was
  // already running.
  m.phase = 0;
  if (shows_desktop(show.background_mode)) show.screen.capture_screen(show.background);
  show.needs_full_frame = true;
  next_frame(show);
}

void next_frame(Show& show) {
  scene_reset(show);
  render_frame(show);
}

void render_frame(Show& show) {
  // work must equal background before the scene draws. Outside the previous sprite it already
  // does: the background only ever changes under that sprite (the stamps of mode 2).
  const bool full = show.pipeline == Pipeline::full || show.needs_full_frame;
  // Kept before the scene draws, because dirty is overwritten below and the old rectangle is still
  // needed for presenting.
  const Rect previous = show.dirty;
  // A work buffer still as the window handed it out, of the background's one colour: only what
  // the scene draws now differs from what the window shows.
  const bool untouched = full && !show.work.holds_pixels() && !show.background.holds_pixels() &&
                         !show.work.empty() && show.work.pixel(0, 0) == show.background.pixel(0, 0);
  if (untouched) {
    // nothing to restore
  } else if (full) {
    // All of it: at a scale above 1 the grid may leave a strip of background at the edges.
    const int width = show.scale == 1 ? show.record.scr_w : show.work.width();
    const int height = show.scale == 1 ? show.record.scr_h : show.work.height();
    blit(show.work, {0, 0, width, height}, show.background, {0, 0}, Rop::SRCCOPY);
  } else if (!previous.empty()) {
    blit(show.work, previous, show.background, previous.origin(), Rop::SRCCOPY);
  }
  // A scene that draws nothing thus leaves an empty dirty rectangle, instead of repeating the last
  // sprite's.
  show.last_draw = {};
  switch (show.record.scene) {
    case Scene::paddle_out:
      scene_paddle(show);
      break;
    case Scene::ride:
      scene_ride(show);
      break;
    case Scene::turn:
      scene_turn(show);
      break;
    case Scene::wipeout_right:
      scene_wipeout_r(show);
      break;
    case Scene::wipeout_left:
      scene_wipeout_l(show);
      break;
    case Scene::walk_in:
      scene_walk(show);
      break;
    case Scene::none:
    default:
      break;  // the frame shows the background alone
  }
  show.dirty = sprite_screen_rect(show, show.last_draw);
  show.needs_full_frame = false;
  // The damage case must cover both the erased and the new place: a 100-wide sprite moving from x
  // 200 to 195 presents columns 195 to 299.
  show.window.present(show.work, untouched ? show.dirty
                                 : full    ? show.work.bounds()
                                           : bounding_union(previous, show.dirty));
}

namespace {

// Where a sprite frame's pixels are read from: the stacked frame when both pictures have one
// that holds the whole w x h rectangle at (sx, 0) of the sheet (the same pixels, read from one
// block of memory), else the sheet itself.
struct FrameSource {
  const Surface* mask;
  const Surface* image;
  Point at;
};

FrameSource frame_source(const SpriteSheets& sheets, int mask_index, int image_index, int sx, int w,
                         int h) {
  const auto mask_slot = static_cast<std::size_t>(mask_index);
  const auto image_slot = static_cast<std::size_t>(image_index);
  const Surface& mask = sheets.pictures[mask_slot];
  const Surface& image = sheets.pictures[image_slot];
  const Surface& mask_stack = sheets.stacked[mask_slot];
  const Surface& image_stack = sheets.stacked[image_slot];
  const int size = mask.height();
  const bool whole_frame = w == size && h == size && sx >= 0 && sx % size == 0 &&
                           sx + w <= mask.width() && image.bounds() == mask.bounds();
  if (whole_frame && mask_stack.width() == size && image_stack.bounds() == mask_stack.bounds()) {
    // Stacked frames lie one below the other and are square, so the sheet's x offset serves as the
    // y offset: frame 3 of size 100 is at (300, 0) in the sheet and (0, 300) in the stack.
    return {&mask_stack, &image_stack, {0, sx}};
  }
  return {&mask, &image, {sx, 0}};
}

void draw_sheet(Show& show, SheetId sheet, int mask_index, int image_index, bool stamps,
                std::int16_t frame, std::int16_t width, std::int16_t height) {
  const std::int16_t sx = narrow16(frame * width);
  const FrameSource from = frame_source(show.sheets, mask_index, image_index, sx, width, height);
  const Surface& mask = *from.mask;
  const Surface& image = *from.image;
  const int x = show.record.pos_x;
  const int y = show.record.pos_y;
  // The stamp goes into the background under the sprite just drawn, so the next tick's restore of
  // that rectangle brings the silhouette into work.
  const bool stamp = stamps && show.background_mode == 2;
  if (show.scale == 1) {
    const Rect at{x, y, width, height};
    blit_masked(show.work, at, mask, image, from.at);
    if (stamp) blit_silhouette(show.background, at, mask, from.at);
  } else {
    const int k = show.scale;
    const Rect area = show.scene_area();
    const Point at{x * k, y * k};
    const Rect sprite{from.at.x, from.at.y, width, height};
    // The order matters. SRCERASE keeps the mask's bits where the target's are clear, and
    // SRCINVERT then XORs the image in. Under a white mask byte 0x12 becomes 0xED, and a white
    // image byte turns it back to 0x12; under a black mask byte it becomes 0 and takes the image's
    // value.
    blit_enlarged(show.work, at, mask, sprite, Rop::SRCERASE, k, area);
    blit_enlarged(show.work, at, image, sprite, Rop::SRCINVERT, k, area);
    if (stamp) {
      blit_enlarged(show.background, at, mask, sprite, Rop::SRCERASE, k, area);
      blit_enlarged(show.background, at, mask, sprite, Rop::SRCINVERT, k, area);
    }
  }
  // Only the width is recorded, as the size of both sides, so a frame taller than wide would leave
  // rows that the next tick does not restore.
  show.last_draw = {sheet, frame, show.record.pos_x, show.record.pos_y, width};
}

}  // namespace

void draw_masked(Surface& dst, const Rect& at, const Surface& mask, const Surface& image, int sx) {
  blit_masked(dst, at, mask, image, {sx, 0});
}

void stamp_silhouette(Surface& dst, const Rect& at, const Surface& mask, int sx) {
  blit_silhouette(dst, at, mask, {sx, 0});
}

void draw_rider(Show& show, std::int16_t frame, std::int16_t width, std::int16_t height) {
  draw_sheet(show, SheetId::rider, kRiderMask, kRiderImage, true, frame, width, height);
}

void draw_wipeout_r(Show& show, std::int16_t frame, std::int16_t width, std::int16_t height) {
  draw_sheet(show, SheetId::wipeout_r, kWipeoutRMask, kWipeoutRImage, true, frame, width, height);
}

void draw_wipeout_l(Show& show, std::int16_t frame, std::int16_t width, std::int16_t height) {
  draw_sheet(show, SheetId::wipeout_l, kWipeoutLMask, kWipeoutLImage, true, frame, width, height);
}

void draw_walker(Show& show, std::int16_t frame, std::int16_t width, std::int16_t height) {
  draw_sheet(show, SheetId::walker, kWalkerMask, kWalkerImage, false, frame, width, height);
}

}  // namespace nagiroo
