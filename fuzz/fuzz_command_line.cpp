// Any command line, with any stored settings and host window, through the start-up and a few
// events of the mode it picks. The input is lines: the argument text; the stored mouse mode,
// speed and background mode (a missing line leaves the key absent); then flags, any of
// w (the handle names a window), r (the first password check refuses), c (the caret is
// elsewhere), followed by numbers: the window's left, top, right, bottom and the caret's x.
// Start-up never fails; a mode that shows nothing creates no window; every way out leaves the
// cursor free.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/checked_narrow.h"
#include "engine/random_source.h"
#include "program/fake_host.h"
#include "program/program.h"
#include "saver/saver.h"
#include "settings_dialog/settings_dialog.h"
#include "startup/start_up.h"
#include "startup/windows_switches.h"

namespace {

using nagiroo::testing::FakeHost;

bool fits16(std::int32_t v) {
  return v >= std::numeric_limits<std::int16_t>::min() &&
         v <= std::numeric_limits<std::int16_t>::max();
}

// The calls in the log of one name, whatever their arguments.
int calls(const FakeHost& host, std::string_view name) {
  int n = 0;
  for (const std::string& entry : host.log)
    if (entry == name || (entry.starts_with(name) && entry[name.size()] == ' ')) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const nagiroo::SpriteSheets sheets = nagiroo::testing::make_test_sheets();
  std::vector<std::string> lines;
  {
    std::string line;
    std::istringstream text(std::string(reinterpret_cast<const char*>(data), size));
    while (lines.size() < 5 && std::getline(text, line)) lines.push_back(line);
  }
  if (lines.empty()) lines.emplace_back();

  FakeHost host;
  host.screen_width_px = 160;
  host.screen_height_px = 120;
  host.arguments = lines[0];
  const std::string_view keys[] = {nagiroo::kMouseModeSetting.key, nagiroo::kSpeedSetting.key,
                                   nagiroo::kBackgroundModeSetting.key};
  for (std::size_t i = 0; i < 3; ++i) {
    if (i + 1 < lines.size()) host.store.memory.values[std::string(keys[i])] = lines[i + 1];
  }
  const std::string flags = lines.size() > 4 ? lines[4] : "";
  std::istringstream numbers(flags.substr(std::min(flags.find(' '), flags.size())));
  long long n[5] = {0, 0, 152, 112, 0};
  for (long long& v : n)
    if (!(numbers >> v)) break;
  auto as32 = [](long long v) { return static_cast<std::int32_t>(v); };
  const nagiroo::StartRequest request = nagiroo::read_windows_switches(host.arguments);
  const std::int32_t handle = request.host_window.handle;
  if (flags.find('w') != std::string::npos)
    host.windows[handle] = {as32(n[0]), as32(n[1]), as32(n[2]), as32(n[3])};
  const bool odd_caret = flags.find('c') != std::string::npos;
  if (odd_caret) host.caret = {as32(n[4]), 0};
  const bool refuse_first_check = flags.find('r') != std::string::npos;

  const nagiroo::StartMode mode = request.mode;

  nagiroo::SeededRandom random(1);
  nagiroo::Program program(host.parts(), sheets, random);
  nagiroo::SettingsDialog dialog(program);
  try {
    nagiroo::start_up(program, dialog, request);
    if (mode == nagiroo::StartMode::saver) {
      if (!program.cursor_confined) std::abort();
      host.check_answers = {!refuse_first_check};
      for (int tick = 0; tick < 3; ++tick) nagiroo::saver_timer_ticked(program);
      nagiroo::saver_clicked(program);
      nagiroo::saver_key_pressed(program);
      if (!program.ended || program.cursor_confined) std::abort();  // the second check lets go
    } else {
      nagiroo::saver_timer_ticked(program);  // does nothing outside the full-screen run
      nagiroo::saver_clicked(program);
      if (calls(host, "verify_password") != 0) std::abort();
    }
  } catch (const nagiroo::NarrowingError&) {
    // Only a caret outside 16 bits may stop the saver, and then only through the way out.
    if (!(odd_caret && !fits16(host.caret.x) && mode == nagiroo::StartMode::saver)) std::abort();
  } catch (const std::exception&) {
    std::abort();
  }
  nagiroo::shutdown(program);
  if (program.cursor_confined) std::abort();
  if (calls(host, "confine_cursor") != 0 && calls(host, "release_cursor") == 0) std::abort();
  if (mode == nagiroo::StartMode::none &&
      (calls(host, "create_saver_window") != 0 || calls(host, "create_settings_dialog") != 0))
    std::abort();
  if (calls(host, "save_settings") != 0) std::abort();  // starting never writes the settings
  return 0;
}
