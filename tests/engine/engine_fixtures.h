// Small sheets, scripted randomness and fake screen/window for the engine tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/frame_pipeline.h"
#include "engine/random_source.h"
#include "engine/scene_record.h"
#include "engine/sprite_sheets.h"
#include "engine/surface.h"

namespace nagiroo::test {

// Every frame cell of every test sheet holds the same six opaque pixels, placed relative to the
// cell; everything else is transparent (white mask, white image).
struct OpaquePoint {
  int x;
  int y;
};

inline std::vector<OpaquePoint> cell_points(int cell) {
  return {{0, 0}, {5, 3}, {7, 2}, {60, 50}, {cell - 1, 50}, {cell - 1, cell - 1}};
}
inline constexpr int kWhitePoint = 1;  // index of the opaque white pixel
inline constexpr int kBlackPoint = 2;  // index of the opaque black pixel

inline int sheet_number(SheetId sheet) {
  switch (sheet) {
    case SheetId::walker:
      return 1;
    case SheetId::rider:
      return 2;
    case SheetId::wipeout_r:
      return 3;
    case SheetId::wipeout_l:
      return 4;
    case SheetId::none:
      break;
  }
  return 0;
}

// The image colour of opaque point `point` of `frame` on `sheet`: unique, never black or white
// except for the two points meant to be.
inline std::uint32_t sprite_colour(SheetId sheet, int frame, int point) {
  if (point == kWhitePoint) return kWhite;
  if (point == kBlackPoint) return kBlack;
  return static_cast<std::uint32_t>((sheet_number(sheet) << 20) | (frame << 12) | (point << 4) | 1);
}

inline void paint_sheet(Surface& mask, Surface& image, SheetId sheet, int cell, int frames) {
  mask.reset(cell * frames, cell, kWhite);
  image.reset(cell * frames, cell, kWhite);
  const auto points = cell_points(cell);
  for (int f = 0; f < frames; ++f) {
    for (int p = 0; p < static_cast<int>(points.size()); ++p) {
      const int x = f * cell + points[static_cast<std::size_t>(p)].x;
      const int y = points[static_cast<std::size_t>(p)].y;
      mask.set_pixel(x, y, kBlack);
      image.set_pixel(x, y, sprite_colour(sheet, f, p));
    }
  }
}

inline SpriteSheets make_test_sheets() {
  SpriteSheets sheets;
  paint_sheet(sheets.pictures[kRiderMask], sheets.pictures[kRiderImage], SheetId::rider, 100, 12);
  paint_sheet(sheets.pictures[kWipeoutRMask], sheets.pictures[kWipeoutRImage], SheetId::wipeout_r,
              100, 15);
  paint_sheet(sheets.pictures[kWipeoutLMask], sheets.pictures[kWipeoutLImage], SheetId::wipeout_l,
              100, 15);
  paint_sheet(sheets.pictures[kWalkerMask], sheets.pictures[kWalkerImage], SheetId::walker, 84, 5);
  stack_frames(sheets);
  return sheets;
}

inline const SpriteSheets& shared_test_sheets() {
  static const SpriteSheets sheets = make_test_sheets();
  return sheets;
}

// A busy "desktop": every pixel different from its neighbours, never black or white.
inline std::uint32_t desktop_colour(int x, int y) {
  const auto h = static_cast<std::uint32_t>(x * 7919 + y * 104729) * 2654435761u;
  return ((h >> 8) & 0xFFFFFFu) | 0x010101u;
}
inline Surface desktop_picture(int w, int h) {
  Surface s(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.set_pixel(x, y, desktop_colour(x, y));
  return s;
}

// A screen of its own size whose top-left corner is copied, unscaled, into the target.
class FakeScreen final : public ScreenCapture {
 public:
  explicit FakeScreen(int w = 2000, int h = 1200) : w_(w), h_(h) {}
  void capture_screen(Surface& into) override {
    ++captures;
    for (int y = 0; y < into.height() && y < h_; ++y)
      for (int x = 0; x < into.width() && x < w_; ++x) into.set_pixel(x, y, desktop_colour(x, y));
  }
  int captures = 0;

 private:
  int w_;
  int h_;
};

// The window: keeps what it is given in a persistent image, as the real window does, copying
// only the part said to have changed.
class RecordingSink final : public FrameSink {
 public:
  void present(const Surface& frame, const Rect& changed) override {
    if (window.width() != frame.width() || window.height() != frame.height())
      window.reset(frame.width(), frame.height(), 0x0BAD0B);
    blit(window, changed, frame, changed.origin(), Rop::SRCCOPY);
    ++presents;
    changes.push_back(changed);
  }
  Surface window;
  int presents = 0;
  std::vector<Rect> changes;
};

// Hands out the values it is given, in order, and logs reseeds and draws.
class ScriptedRandom final : public RandomSource {
 public:
  void reseed_from_clock() override { log += "R"; }
  void push(std::initializer_list<double> values) { values_.insert(values_.end(), values); }
  void push(const std::vector<double>& values) {
    values_.insert(values_.end(), values.begin(), values.end());
  }
  std::size_t left() const { return values_.size(); }
  std::string log;  // "R" per reseed, "D" per draw

 protected:
  double next_value() override {
    log += "D";
    if (values_.empty()) {
      ADD_FAILURE() << "unexpected random draw";
      return 0.0;
    }
    const double v = values_.front();
    values_.pop_front();
    return v;
  }

 private:
  std::deque<double> values_;
};

// One show on a test screen, with the test sheets.
struct ShowRig {
  explicit ShowRig(int w = 640, int h = 480, std::int16_t mode = 0,
                   Pipeline pipeline = Pipeline::damage) {
    show.pipeline = pipeline;
    m.scr_w = static_cast<std::int16_t>(w);
    m.scr_h = static_cast<std::int16_t>(h);
    show.background_mode = mode;
    show.size_buffers();
  }
  // Puts the bear into a scene at a place, as if it had got there itself.
  void enter(Scene scene, int x, int y, float drift = 0, int drift_tick = 0, int seq_tick = 0,
             int phase = 1) {
    m.scene = scene;
    m.pos_x = static_cast<std::int16_t>(x);
    m.pos_y = static_cast<std::int16_t>(y);
    m.drift = drift;
    m.drift_tick = static_cast<std::int16_t>(drift_tick);
    m.seq_tick = static_cast<std::int16_t>(seq_tick);
    m.phase = static_cast<std::int16_t>(phase);
    m.step = 5;
  }

  SceneRecord m;
  const SpriteSheets& sheets = shared_test_sheets();
  ScriptedRandom random;
  FakeScreen screen;
  RecordingSink sink;
  Show show{m, sheets, random, screen, sink};
};

inline ::testing::AssertionResult drew(const Show& show, SheetId sheet, int frame, int x, int y) {
  const SpriteDraw& d = show.last_draw;
  if (d.sheet == sheet && d.frame == frame && d.x == x && d.y == y)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "drew " << sheet_name(d.sheet) << " frame " << d.frame << " at (" << d.x << ", " << d.y
         << "), expected " << sheet_name(sheet) << " frame " << frame << " at (" << x << ", " << y
         << ")";
}

}  // namespace nagiroo::test
