/*
 * Turns the calls a program makes on its system into lines of text in one shared log, while
 * keeping enough state to answer later calls. A test passes parts() to a Program, runs it, then
 * reads the log, the saver window's state and the copied frames. The store and the dialog view
 * write to the same log, so calls to different parts keep their common order. Methods that move,
 * size or show the saver window update it before taking a snapshot, so a sighting shows the result
 * of the call.
 */
#include "program/fake_host.h"

#include <algorithm>
#include <sstream>

namespace nagiroo::testing {

namespace {

std::string dialog_name(DialogControl control) {
  return std::string(dialog_control(control).name);
}

// Joins the parts with single spaces, so call("window_bounds", 5) gives "window_bounds 5".
// Booleans come out as 1 and 0, which is how expected log entries must spell them.
template <typename... Parts>
std::string call(Parts&&... parts) {
  std::ostringstream out;
  bool first = true;
  ((out << (first ? "" : " ") << parts, first = false), ...);
  return out.str();
}

Surface sheet(int width, int height, int cell, bool mask) {
  Surface s(width, height, kWhite);
  // Cells lie side by side in one row, and a remainder narrower than a cell stays white. A 250
  // wide sheet with 100 wide cells gets squares from x = 40 and x = 140.
  for (int x0 = 0; x0 + cell <= width; x0 += cell) {
    for (int y = 40; y < 60; ++y) {
      for (int x = 40; x < 60; ++x) s.set_pixel(x0 + x, y, mask ? kBlack : kSheetColour);
    }
  }
  return s;
}

}  // namespace

std::uint32_t desktop_pixel(int x, int y) {
  // The coordinates wrap at 256: (140, 100) gives 0x808C64. The fixed top byte 0x80 keeps a
  // desktop pixel distinct from kSheetColour, whose top byte is 0x20.
  return 0x800000u | (static_cast<std::uint32_t>(x & 0xFF) << 8) |
         static_cast<std::uint32_t>(y & 0xFF);
}

SpriteSheets make_test_sheets() {
  SpriteSheets sheets;
  for (const SheetPicture& picture : kSheetPictures) {
    const bool mask = picture.slot == kRiderMask || picture.slot == kWipeoutRMask ||
                      picture.slot == kWipeoutLMask || picture.slot == kWalkerMask;
    // The height is passed as the cell width too, because the frames are square.
    sheets.pictures[static_cast<std::size_t>(picture.slot)] =
        sheet(picture.width, picture.height, picture.height, mask);
  }
  return sheets;
}

std::string RecordingStore::get_setting(std::string_view key, std::string_view default_text) {
  log_.push_back(call("get_setting", key));
  return memory.get_setting(key, default_text);
}

SaveResult RecordingStore::save_settings(std::span<const SettingValue> values) {
  // The whole batch becomes one entry, in the order given, so a test can tell one save of three
  // values from three saves.
  std::string entry = "save_settings";
  for (const SettingValue& v : values) entry += " " + std::string(v.key) + "=" + v.value;
  log_.push_back(entry);
  return memory.save_settings(values);
}

void FakeDialogView::move_to(Point at) {
  top_left = at;
  log_.push_back(call("view.move_to", at.x, at.y));
}

void FakeDialogView::show_check_state(DialogControl check_box, std::int16_t state) {
  shown[check_box] = state;
  log_.push_back(call("view.show_check_state", dialog_name(check_box), state));
}

void FakeDialogView::show_option_value(DialogControl option_button, bool selected) {
  // Kept as 1 or 0 because check boxes, options and the scroll bar share one map of numbers.
  shown[option_button] = selected ? 1 : 0;
  log_.push_back(call("view.show_option_value", dialog_name(option_button), selected));
}

void FakeDialogView::show_scroll_value(std::int16_t value) {
  shown[DialogControl::speed_bar] = value;
  log_.push_back(call("view.show_scroll_value", value));
}

void FakeDialogView::set_enabled(DialogControl control, bool on) {
  enabled[control] = on;
  log_.push_back(call("view.set_enabled", dialog_name(control), on));
}

void FakeDialogView::set_visible(DialogControl control, bool on) {
  visible[control] = on;
  log_.push_back(call("view.set_visible", dialog_name(control), on));
}

void FakeDialogView::show_modeless() {
  log_.push_back("view.show_modeless");
}

void FakeDialogView::close() {
  closed = true;
  log_.push_back("view.close");
}

void FakeDialogView::tell_save_failed(const std::string& message) {
  save_failures.push_back(message);
  log_.push_back("view.tell_save_failed");
}

// Both members keep a reference to this host's log, which is declared ahead of them and so already
// exists here.
FakeHost::FakeHost() : store(log), dialog_view(log) {}

// The pointers lead back to this object, so it must outlive the program that receives them. The
// five parts in the braces are given by reference; the ones assigned below are pointers that a
// test can clear.
Host FakeHost::parts() {
  Host host{*this, *this, *this, store, *this};
  host.visibility = this;
  host.placement = this;
  host.keyboard_focus = this;
  host.focus_holder = this;
  host.pointer_shape = this;
  host.confinement = this;
  host.caret = this;
  host.monitor_list = this;
  host.monitor_windows = this;
  host.preview = this;
  host.embedding = this;
  host.instance_claim = this;
  host.password = this;
  host.settings_dialog = this;
  return host;
}

bool FakeHost::claim_single_instance() {
  log.push_back("claim_single_instance");
  // Noted before the outcome is known, so the order of window and claim can be checked for a
  // refused claim too.
  window_before_claim = saver_window.made;
  if (other_copy_running) return false;
  claimed = true;
  return true;
}

bool FakeHost::other_instance_running() {
  log.push_back("other_instance_running");
  return other_copy_running;
}

bool FakeHost::window_bounds(std::int32_t window, Rect& rect) {
  log.push_back(call("window_bounds", window));
  const auto found = windows.find(window);
  // An unknown window leaves rect untouched, so the caller must go by the result.
  if (found == windows.end()) return false;
  rect = found->second;
  return true;
}

void FakeHost::change_password(std::int32_t owner) {
  log.push_back(call("change_password", owner));
}

void FakeHost::confine_pointer(const Rect& rect) {
  window_before_confinement = saver_window.made;
  // By its edges.
  log.push_back(call("confine_cursor", rect.x, rect.y, rect.right(), rect.bottom()));
}

void FakeHost::move_pointer(std::int32_t x, std::int32_t y) {
  cursor = {x, y};
  log.push_back(call("set_cursor_position", x, y));
}

Point FakeHost::caret_position() {
  log.push_back("caret_position");
  return caret;
}

Point FakeHost::pointer_position() {
  log.push_back("cursor_position");
  return cursor;
}

void FakeHost::note_sighting() {
  // Changes made while the window is hidden leave no sighting, so a test can set apart what a user
  // could have seen from the preparation.
  if (saver_window.shown) sightings.push_back(saver_window);
}

bool FakeHost::on_screen(const Rect& area) {
  // An embedded window's area counts from its parent, so comparing it with monitor areas would
  // mean nothing; here a non-empty area is enough.
  if (saver_window.parent != 0) return !area.empty();
  const std::vector<Monitor> screen = monitors();
  return std::any_of(screen.begin(), screen.end(), [&](const Monitor& monitor) {
    return !intersect(area, monitor.area).empty();
  });
}

void FakeHost::create() {
  log.push_back("create_saver_window");
  // A repeated call is logged but keeps the window as it is, including a tick interval set since
  // the first one.
  if (saver_window.made) return;
  saver_window.made = true;
  saver_window.tick_interval = kSaverTimerFirstInterval;
}

void FakeHost::embed(std::int32_t parent) {
  saver_window.parent = parent;
  // The old place was on the screen and means nothing inside the parent, so the window has no size
  // until resize is called.
  saver_window.area = {};
  log.push_back(call("embed_saver_window", parent));
}

void FakeHost::resize(Size size) {
  saver_window.area.w = size.w;
  saver_window.area.h = size.h;
  log.push_back(call("resize_saver_window", size.w, size.h));
  // Resizing and then moving a shown window leaves two sightings, the first with the new size at
  // the old place, which exposes a visible half step.
  note_sighting();
}

void FakeHost::move(Point top_left) {
  saver_window.area.x = top_left.x;
  saver_window.area.y = top_left.y;
  log.push_back(call("move_saver_window", top_left.x, top_left.y));
  note_sighting();
}

void FakeHost::place_focus_holder(const Rect& area) {
  saver_window.focus_holder = area;
  log.push_back(call("place_focus_holder", area.x, area.y, area.w, area.h));
}

void FakeHost::show() {
  saver_window.shown = true;
  log.push_back("show_saver_window");
  note_sighting();
}

void FakeHost::hide() {
  saver_window.shown = false;
  // A later plain show() therefore brings the window back without the topmost state.
  saver_window.on_top = false;
  log.push_back("hide_saver_window");
}

void FakeHost::set_pointer(MousePointer pointer) {
  saver_window.pointer = pointer;
  log.push_back(
      call("set_saver_pointer", pointer == MousePointer::invisible ? "invisible" : "arrow"));
}

void FakeHost::focus() {
  saver_window.focused = true;
  // Copied after the flag is set, so the snapshot itself has focused true; a later focus call
  // replaces it.
  when_focused = saver_window;
  log.push_back("focus_saver_window");
}

void FakeHost::set_tick_interval(std::int16_t milliseconds) {
  saver_window.tick_interval = milliseconds;
  log.push_back(call("set_tick_interval", milliseconds));
}

void FakeHost::show_on_top() {
  saver_window.shown = true;
  saver_window.on_top = true;
  log.push_back("show_saver_window_on_top");
  note_sighting();
}

void FakeHost::present_still_picture(const Surface& picture) {
  still_picture = picture;
  ++saver_window.images;
  log.push_back(call("present_still_picture", picture.width(), picture.height()));
}

bool FakeHost::verify_password() {
  log.push_back("verify_password");
  // The callback runs before an answer is taken, so it can still queue the answer for this very
  // check. With {false} queued, the first check fails and the next one passes.
  if (during_check) during_check();
  if (check_answers.empty()) return true;
  const bool answer = check_answers.front();
  check_answers.pop_front();
  return answer;
}

SettingsDialogView& FakeHost::create_settings_dialog(SettingsDialog& /*dialog*/) {
  log.push_back("create_settings_dialog");
  // A fresh dialog, its controls built from the table.
  dialog_view.shown.clear();
  dialog_view.enabled.clear();
  dialog_view.visible.clear();
  // The same view object serves each opening, so its state is reset here; save_failures and
  // top_left carry over.
  dialog_view.closed = false;
  for (const ControlSpec& c : kDialogControls) {
    dialog_view.shown[c.id] = c.initial_value;
    dialog_view.enabled[c.id] = c.initially_enabled;
    dialog_view.visible[c.id] = c.initially_visible;
  }
  return dialog_view;
}

void FakeHost::capture_screen(Surface& into) {
  // Snapshots the window before the capture is logged, so a test can see whether it was covering
  // the desktop at that moment.
  when_captured.push_back(saver_window);
  for (int y = 0; y < into.height(); ++y) {
    for (int x = 0; x < into.width(); ++x) into.set_pixel(x, y, desktop_pixel(x, y));
  }
  log.push_back(call("capture_screen", into.width(), into.height()));
}

void FakeHost::present(const Surface& frame, const Rect& /*changed*/) {
  // The whole frame is copied and the changed area ignored, so the copy stays valid after the
  // program draws on.
  last_frame = frame;
  ++saver_window.images;
  log.push_back("present");
}

namespace {

// Logs as "monitor L,T: what" and captures the desktop of its own area.
class FakeMonitorWindow final : public MonitorWindow, private ScreenCapture, private FrameSink {
 public:
  // The name is built from area_, which is declared before it and so is set first. A monitor at
  // (640, 0) of 800 x 600 logs "monitor 640,0: open 800 600" followed by its scale.
  FakeMonitorWindow(FakeHost& host, const Monitor& monitor)
      : host_(host),
        area_(monitor.area),
        name_(call("monitor", area_.x) + "," + std::to_string(area_.y) + ":") {
    host_.log.push_back(call(name_, "open", area_.w, area_.h, monitor.scale));
  }
  ~FakeMonitorWindow() override {
    host_.log.push_back(call(name_, "close"));
    // Dropping the frame keeps monitor_frames to the windows still open; the host must outlive
    // them for this.
    host_.monitor_frames.erase({area_.x, area_.y});
  }
  void show_on_top() override { host_.log.push_back(call(name_, "show_on_top")); }
  ScreenCapture& screen() override { return *this; }
  FrameSink& image() override { return *this; }

 private:
  void capture_screen(Surface& into) override {
    for (int y = 0; y < into.height(); ++y) {
      for (int x = 0; x < into.width(); ++x)
        into.set_pixel(x, y, desktop_pixel(area_.x + x, area_.y + y));
    }
    host_.log.push_back(call(name_, "capture_screen", into.width(), into.height()));
  }
  void present(const Surface& frame, const Rect& /*changed*/) override {
    host_.monitor_frames[{area_.x, area_.y}] = frame;
    host_.log.push_back(call(name_, "present"));
  }

  FakeHost& host_;
  Rect area_;
  std::string name_;
};

}  // namespace

std::vector<Monitor> FakeHost::monitors() {
  // An empty list means the default single monitor, so a screen without monitors cannot be set up
  // this way.
  if (!monitor_list.empty()) return monitor_list;
  return {Monitor{{0, 0, screen_width_px, screen_height_px}}};
}

std::unique_ptr<MonitorWindow> FakeHost::open_monitor_window(const Monitor& monitor) {
  return std::make_unique<FakeMonitorWindow>(*this, monitor);
}

int FakeHost::count(std::string_view name) const {
  // The whole entry must match, arguments included: "present" does not count
  // "present_still_picture 152 112".
  return static_cast<int>(std::count(log.begin(), log.end(), name));
}

CallLog FakeHost::since_last(std::string_view name) const {
  const auto found = std::find(log.rbegin(), log.rend(), name);
  if (found == log.rend()) return {};
  // base() points one past the match, so stepping back keeps the match itself. For a, b, a, c and
  // the name a, the result is a, c.
  return CallLog(std::prev(found.base()), log.end());
}

}  // namespace nagiroo::testing
