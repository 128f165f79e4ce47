// What the scene record must hold after every tick of a running show, on any screen.
#pragma once

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

#include "engine/frame_pipeline.h"
#include "engine/scene_record.h"

namespace nagiroo::reliability {

struct SceneBounds {
  int min_x;
  int max_x;
  int min_y;
  int max_y;
};

// The range pos_x and pos_y keep for a scr_w x scr_h screen. The lowest place is the larger of
// the ride's end (it stops once pos_y reaches scr_h + 100, so at most scr_h + 109) and the
// paddle-out's start a third of a screen below the bottom. A turn is the exception: it goes
// on down for two ticks without looking at the bottom, so a bounce in the ride's last tick
// carries the bear to scr_h + 119 in the turn and scr_h + 129 in the ride tick that ends it.
// That only matters on screens lower than 384 pixels, where the paddle-out starts less than
// 129 pixels below the bottom.
inline SceneBounds scene_bounds(int scr_w, int scr_h) {
  const int paddle_start_limit = static_cast<int>(std::floor(4.0 * scr_h / 3.0 + 1.0));
  return {-204, scr_w + 142, -174, std::max({scr_h + 109, paddle_start_limit, scr_h + 129})};
}

// The same without the turn's overshoot: what holds on every screen at least 384 pixels high.
inline int promised_max_y(int scr_h) {
  return std::max(scr_h + 109, static_cast<int>(std::floor(4.0 * scr_h / 3.0 + 1.0)));
}

// An empty string when the record is sound after a tick of a started show, otherwise what is
// wrong with it.
inline std::string scene_violation(const SceneRecord& m) {
  const SceneBounds b = scene_bounds(m.scr_w, m.scr_h);
  auto field = [](const char* name, double value) {
    return std::string(name) + " = " + std::to_string(value);
  };
  if (m.pos_x < b.min_x || m.pos_x > b.max_x) return field("pos_x", m.pos_x);
  if (m.pos_y < b.min_y || m.pos_y > b.max_y) return field("pos_y", m.pos_y);
  const int scene = static_cast<int>(m.scene);
  if (scene < 1 || scene > 6) return field("scene", scene);
  if (m.seq_tick < 0 || m.seq_tick > 91) return field("seq_tick", m.seq_tick);
  if (!(m.drift >= -23 && m.drift <= 23) || m.drift != std::floor(m.drift))
    return field("drift", static_cast<double>(m.drift));
  if (m.drift_tick < 0 || m.drift_tick > 3) return field("drift_tick", m.drift_tick);
  if (m.step != 5) return field("step", m.step);
  if (m.phase < 1 || m.phase > 8) return field("phase", m.phase);
  return {};
}

// Sheets of the right sizes with a solid bear-sized blob in every cell, for builds without the
// pictures.
inline SpriteSheets blob_sheets() {
  SpriteSheets sheets;
  for (const SheetPicture& picture : kSheetPictures) {
    const bool mask = picture.slot == kRiderMask || picture.slot == kWipeoutRMask ||
                      picture.slot == kWipeoutLMask || picture.slot == kWalkerMask;
    Surface& s = sheets.pictures[static_cast<std::size_t>(picture.slot)];
    s.reset(picture.width, picture.height, kWhite);
    const int cell = picture.height;
    for (int y = cell / 4; y < cell * 3 / 4; ++y)
      for (int x = 0; x < picture.width; ++x)
        if (x % cell >= cell / 4 && x % cell < cell * 3 / 4)
          s.set_pixel(x, y, mask ? kBlack : 0x8040C0);
  }
  return sheets;
}

// A desktop of grey stripes, cheap to make at any size.
class PatternScreen final : public ScreenCapture {
 public:
  void capture_screen(Surface& into) override {
    for (int y = 0; y < into.height(); ++y) {
      std::uint32_t* row = into.row(y);
      for (int x = 0; x < into.width(); ++x)
        row[x] = (static_cast<std::uint32_t>(x * 3 + y * 5) & 0xFF) * 0x010101u | 0x102030u;
    }
  }
};

// Resident set size of this process in bytes, from /proc/self/statm.
inline long resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  long total_pages = 0;
  long resident_pages = 0;
  statm >> total_pages >> resident_pages;
  return resident_pages * sysconf(_SC_PAGESIZE);
}

}  // namespace nagiroo::reliability
