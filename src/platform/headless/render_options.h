// The command line of nagiroo-render.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "picture_files/bad_input.h"
#include "program/stored_settings.h"

namespace nagiroo {

inline constexpr int kMinScreenSide = 1;
inline constexpr int kMaxScreenSide = 16384;

struct RenderOptions {
  int width = 640;
  int height = 480;
  std::int16_t background_mode = kBackgroundModeSetting.default_value;
  std::uint32_t ticks = 500;  // ticks after the first frame: frames 0 to ticks are rendered
  std::uint64_t seed = 1;
  int speed_ms = kSpeedSetting.default_value;
  int scale = kLeastFixedBearScale;  // screen pixels per grid cell of the scene, each way
  std::optional<std::string> desktop_file;
  std::optional<std::string> png_dir;
  std::optional<std::string> gif_file;
  std::optional<std::string> png_file;
  bool preview = false;
  bool trace = false;
  bool help = false;
  bool version = false;
};

// Parses the arguments after the program name. Options take their value as the next argument
// or after '=' (`--size 800x600`, `--size=800x600`). Throws BadInput naming the fault.
RenderOptions parse_render_options(std::span<const std::string_view> args);

// The GIF delay of one frame in hundredths of a second for a timer interval in milliseconds.
int gif_delay_centiseconds(int speed_ms);

std::string render_usage();

}  // namespace nagiroo
