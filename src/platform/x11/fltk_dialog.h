// The settings dialog with FLTK, built from the shared control table.
#pragma once

#include <X11/Xlib.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/x11/x11_display.h"
#include "settings_dialog/settings_dialog.h"

class Fl_Window;
class Fl_Widget;
class Fl_RGB_Image;

namespace nagiroo::x11 {

class FltkDialogView final : public SettingsDialogView {
 public:
  FltkDialogView(SettingsDialog& dialog, Display* display);
  ~FltkDialogView() override;

  bool is_open() const { return open_; }
  // Waits for and serves the next events of the dialog.
  void wait();

  Size outer_size() override;
  void move_to(Point top_left) override;
  void show_check_state(DialogControl check_box, std::int16_t state) override;
  void show_option_value(DialogControl option_button, bool selected) override;
  void show_scroll_value(std::int16_t value) override;
  void set_enabled(DialogControl control, bool enabled) override;
  void set_visible(DialogControl control, bool visible) override;
  void show_modeless() override;
  void close() override;
  void tell_save_failed(const std::string& message) override;

  // Calls into the program from a widget; an error ends the dialog and is reported by wait().
  template <typename Call>
  void deliver(Call&& call);

 private:
  void build();
  void set_icon();
  Fl_Widget* widget(DialogControl id) const;
  void update_option_tab_stops();
  void option_arrow(DialogControl from);
  Fl_Widget* make_control(const ControlSpec& design);
  static void tick(void* view);
  static void command_clicked(Fl_Widget* button, void* view);

  SettingsDialog& dialog_;
  Fl_Window* window_ = nullptr;
  std::array<Fl_Widget*, kDialogControlCount> widgets_{};
  std::array<std::string, kDialogControlCount> captions_;  // the widgets' labels
  std::vector<std::unique_ptr<Fl_RGB_Image>> pictures_;
  std::vector<std::vector<unsigned char>> picture_pixels_;
  FrameExtents frame_;
  bool open_ = false;
  std::string failure_;
};

// The dialog's host on X11: it makes the one FltkDialogView of a run and serves its events.
class FltkDialogHost final : public SettingsDialogHost {
 public:
  explicit FltkDialogHost(Display* display) : display_(display) {}

  void serve_pending_events() override { XSync(display_, False); }
  SettingsDialogView& create_settings_dialog(SettingsDialog& dialog) override;

  bool is_open() const { return view_ && view_->is_open(); }
  // Serves the dialog's events while it is open and `finished` says no.
  template <typename Finished>
  void serve_while_open(Finished&& finished) {
    while (is_open() && !finished()) view_->wait();
  }
  // The dialog goes, if it was made.
  void close() { view_.reset(); }

 private:
  Display* display_;
  std::unique_ptr<FltkDialogView> view_;
};

}  // namespace nagiroo::x11
