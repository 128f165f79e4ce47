// Any stored text through the settings conversion: a value comes back only for the decimal
// text of a 16-bit integer, and load_options puts the default in place of anything else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "program/settings_store.h"

namespace {

// What the text means as a plain decimal integer, independently of the converter: nullopt
// when it is not one or lies outside 16 bits.
std::optional<std::int16_t> reference_value(std::string_view text) {
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > 32768) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < -32768 || value > 32767) return std::nullopt;
  return static_cast<std::int16_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (nagiroo::parse_setting_value(text) != reference_value(text)) std::abort();

  // The same text under each of the three keys, one key at a time.
  for (const std::string_view key : {nagiroo::kMouseModeSetting.key, nagiroo::kSpeedSetting.key,
                                     nagiroo::kBackgroundModeSetting.key}) {
    nagiroo::MemorySettingsStore store;
    store.values[std::string(key)] = text;
    nagiroo::Options m;
    nagiroo::load_options(m, store);
    const std::int16_t expected_mouse =
        key == nagiroo::kMouseModeSetting.key ? reference_value(text).value_or(0) : 0;
    const std::int16_t expected_speed =
        key == nagiroo::kSpeedSetting.key ? reference_value(text).value_or(20) : 20;
    const std::int16_t expected_background =
        key == nagiroo::kBackgroundModeSetting.key ? reference_value(text).value_or(0) : 0;
    if (m.mouse_mode != expected_mouse || m.speed != expected_speed ||
        m.background_mode != expected_background)
      std::abort();
    if (store.writes != 0) std::abort();  // reading never writes
  }
  return 0;
}
