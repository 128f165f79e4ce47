// What one start of the program does, decided once by its entry point.
#pragma once

#include <cstdint>
#include <optional>

namespace nagiroo {

enum class StartMode { preview, saver, settings, password, none };

// A window of the system's own, as the system names it: the preview's parent, the password
// dialog's owner. 0 names none.
struct HostWindow {
  std::int32_t handle = 0;
  friend bool operator==(const HostWindow&, const HostWindow&) = default;
};

// Settings for this run only: laid over the loaded options, never stored.
struct OneRunSettings {
  std::optional<std::int16_t> background_mode;
  std::optional<std::int16_t> speed;
  std::optional<std::int16_t> bear_scale;
  friend bool operator==(const OneRunSettings&, const OneRunSettings&) = default;
};

struct StartRequest {
  StartMode mode = StartMode::settings;
  HostWindow host_window;
  OneRunSettings settings;
  friend bool operator==(const StartRequest&, const StartRequest&) = default;
};

// A start in `mode` with no host window and the stored settings.
constexpr StartRequest request_for(StartMode mode) {
  StartRequest request;
  request.mode = mode;
  return request;
}

}  // namespace nagiroo
