// A Host and a settings dialog view that record every call, in order, and what the calls left
// behind (the saver window's place, what showed and when), for the program's tests.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/frame_pipeline.h"
#include "engine/sprite_sheets.h"
#include "program/host.h"
#include "program/settings_store.h"
#include "settings_dialog/settings_dialog.h"

namespace nagiroo::testing {

using CallLog = std::vector<std::string>;

// The desktop as the fake screen shows it: a colour that depends on the pixel's place.
std::uint32_t desktop_pixel(int x, int y);

// Sheets of the right sizes whose every frame is a 20 x 20 opaque square at (40, 40) of its
// cell, in kSheetColour, over the transparent white.
inline constexpr std::uint32_t kSheetColour = 0x2040A0;
SpriteSheets make_test_sheets();

class RecordingStore final : public SettingsStore {
 public:
  explicit RecordingStore(CallLog& log) : log_(log) {}
  std::string get_setting(std::string_view key, std::string_view default_text) override;
  SaveResult save_settings(std::span<const SettingValue> values) override;
  MemorySettingsStore memory;

 private:
  CallLog& log_;
};

class FakeDialogView final : public SettingsDialogView {
 public:
  explicit FakeDialogView(CallLog& log) : log_(log) {}
  Size outer_size() override { return outer; }
  void move_to(Point top_left) override;
  void show_check_state(DialogControl check_box, std::int16_t state) override;
  void show_option_value(DialogControl option_button, bool selected) override;
  void show_scroll_value(std::int16_t value) override;
  void set_enabled(DialogControl control, bool enabled) override;
  void set_visible(DialogControl control, bool visible) override;
  void show_modeless() override;
  void close() override;
  void tell_save_failed(const std::string& message) override;

  Size outer{500, 183};
  // What the native controls would show.
  std::map<DialogControl, int> shown;
  std::map<DialogControl, bool> enabled;
  std::map<DialogControl, bool> visible;
  Point top_left;
  bool closed = false;
  std::vector<std::string> save_failures;  // the messages shown

 private:
  CallLog& log_;
};

// The saver window as the calls have left it, in pixels.
struct FakeSaverWindow {
  bool made = false;
  std::int32_t parent = 0;  // the window it was embedded in
  Rect area;                // on the screen, or in its parent
  Rect focus_holder;
  bool shown = false;
  bool on_top = false;
  bool focused = false;
  MousePointer pointer = MousePointer::arrow;
  std::int16_t tick_interval = 0;
  int images = 0;  // frames and still pictures presented in it
};

// Every part a system can have, recorded; parts() hands them to a program, and a test leaves
// out those of a system without them.
class FakeHost final : public ScreenGeometry,
                       public SaverWindow,
                       public PointerPosition,
                       public ProgramEnd,
                       public WindowVisibility,
                       public WindowPlacement,
                       public KeyboardFocus,
                       public FocusHolder,
                       public PointerShape,
                       public PointerConfinement,
                       public CaretPosition,
                       public MonitorList,
                       public MonitorWindows,
                       public PreviewHosting,
                       public WindowEmbedding,
                       public InstanceClaim,
                       public ScreenSaverPassword,
                       public SettingsDialogHost,
                       private ScreenCapture,
                       private FrameSink {
 public:
  FakeHost();

  // All of them.
  Host parts();

  bool claim_single_instance() override;
  bool other_instance_running() override;
  Size screen_size() override { return {screen_width_px, screen_height_px}; }
  double twips_per_pixel_x() override { return tpp_x; }
  double twips_per_pixel_y() override { return tpp_y; }
  bool window_bounds(std::int32_t window, Rect& rect) override;
  void change_password(std::int32_t owner) override;
  void serve_pending_events() override { log.push_back("serve_pending_events"); }
  void end_program() override { log.push_back("end_program"); }

  void confine_pointer(const Rect& rect) override;
  void release_pointer() override { log.push_back("release_cursor"); }
  void move_pointer(std::int32_t x, std::int32_t y) override;
  Point caret_position() override;
  Point pointer_position() override;

  void create() override;
  void embed(std::int32_t parent) override;
  void resize(Size size) override;
  void move(Point top_left) override;
  void place_focus_holder(const Rect& area) override;
  void show() override;
  void hide() override;
  void set_pointer(MousePointer pointer) override;
  void focus() override;
  void set_tick_interval(std::int16_t milliseconds) override;
  void show_on_top() override;
  ScreenCapture& screen() override { return *this; }
  FrameSink& image() override { return *this; }
  void present_still_picture(const Surface& picture) override;
  bool verify_password() override;

  SettingsDialogView& create_settings_dialog(SettingsDialog& dialog) override;

  // One monitor of the screen's size unless `monitor_list` says otherwise.
  std::vector<Monitor> monitors() override;
  std::unique_ptr<MonitorWindow> open_monitor_window(const Monitor& monitor) override;

  // The saver window now, and each time it could be seen: when it showed, and when it moved
  // or changed size while shown.
  FakeSaverWindow saver_window;
  std::vector<FakeSaverWindow> sightings;
  // Whether the saver window existed when the one-copy claim was taken and when the cursor
  // was confined; how it was when it took the keys and when the screen was captured.
  bool window_before_claim = false;
  bool window_before_confinement = false;
  std::optional<FakeSaverWindow> when_focused;
  std::vector<FakeSaverWindow> when_captured;
  // Whether `area` of the saver window meets a monitor, where the user would see it.
  bool on_screen(const Rect& area);

  // The log, and the calls of one name in it.
  CallLog log;
  int count(std::string_view call) const;
  // The log from the last call of `call` on (empty when there is none).
  CallLog since_last(std::string_view call) const;

  std::string arguments;            // the Windows switches the fixtures start the program with
  bool other_copy_running = false;  // another process holds the one-copy claim
  bool claimed = false;             // this one took it
  std::map<std::int32_t, Rect> windows;
  int screen_width_px = 640;
  int screen_height_px = 480;
  double tpp_x = 15;
  double tpp_y = 15;
  Point caret{0, 0};
  Point cursor{0, 0};  // move_pointer moves it
  // Each check takes its answer from the front (true when empty); `during_check` runs inside
  // it, as the events a modal dialog lets through.
  std::deque<bool> check_answers;
  std::function<void()> during_check;
  RecordingStore store;
  FakeDialogView dialog_view;
  Surface last_frame;
  Surface still_picture;
  std::vector<Monitor> monitor_list;
  // The latest frame of each open monitor window, by the left and top of its monitor.
  std::map<std::pair<int, int>, Surface> monitor_frames;

 private:
  void capture_screen(Surface& into) override;
  void present(const Surface& frame, const Rect& changed) override;
  void note_sighting();
};

}  // namespace nagiroo::testing
