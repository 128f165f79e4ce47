// Every setting the program stores: its key, its default and the values a user may choose.
// The dialog, the command lines, the renderer and the page all take them from here.
#pragma once

#include <cstdint>
#include <string_view>

namespace nagiroo {

// A stored setting: a whole number that the user chooses from `lowest` to `highest`. A store
// may hold others; load_options and load_bear_scale say how they are read.
struct IntegerSetting {
  std::string_view key;  // the stored name, as it is on disk and in the registry
  std::int16_t default_value;
  std::int16_t lowest;
  std::int16_t highest;

  constexpr bool holds(int value) const { return value >= lowest && value <= highest; }
  // The nearest value the setting holds.
  constexpr std::int16_t nearest(int value) const {
    return static_cast<std::int16_t>(value < lowest ? lowest : value > highest ? highest : value);
  }
  // The value when the setting holds it, else the default.
  constexpr std::int16_t held_or_default(int value) const {
    return holds(value) ? static_cast<std::int16_t>(value) : default_value;
  }
};

// 0: any movement ends the saver; 1: only a click or a key.
inline constexpr IntegerSetting kMouseModeSetting{"mouse mode", 0, 0, 1};
// The timer interval, ms, as the dialog's speed bar offers it.
inline constexpr IntegerSetting kSpeedSetting{"tiko speed", 20, 1, 200};
// What the bear runs over: 0 black, 1 the desktop, 2 the desktop wiped out.
inline constexpr IntegerSetting kBackgroundModeSetting{"kage mode", 0, 0, 2};
// 1 to 8 draws the bear that many times larger on every monitor; 0 follows each monitor's
// density.
inline constexpr IntegerSetting kBearScaleSetting{"bear scale", 0, 0, 8};
inline constexpr std::int16_t kScaleFollowsDensity = kBearScaleSetting.default_value;
inline constexpr std::int16_t kLeastFixedBearScale = 1;

// The renderer takes any positive 16-bit interval, wider than the speed bar on purpose: its
// traces and GIFs may run slower than a user would choose.
inline constexpr std::int16_t kRendererHighestSpeed = 32767;

// Every key the program stores.
inline constexpr std::string_view kStoredKeys[] = {
    kMouseModeSetting.key, kSpeedSetting.key, kBackgroundModeSetting.key, kBearScaleSetting.key};

}  // namespace nagiroo
