/*
 * Builds the settings dialog as FLTK widgets from the shared control table and carries events both
 * ways. What the user does reaches the SettingsDialog through deliver(), which drops calls once
 * the dialog is closed or the program has ended, and keeps an exception for wait() to throw. The
 * program answers through the show_ and set_ methods, which find their widget in widgets_ by
 * control id. Captions and pixels are held in the view because the widgets only point at them. The
 * host makes the view on the first request and runs wait() while it is open.
 */
#include "platform/x11/fltk_dialog.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Round_Button.H>
#include <FL/fl_ask.H>
#include <FL/x.H>

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "assets/embedded_assets.h"
#include "engine/bmp_decoder.h"
#include "platform/posix/user_language.h"
#include "platform/x11/fltk_fonts.h"
#include "platform/x11/fltk_widgets.h"
#include "platform/x11/icon_file.h"
#include "platform/x11/x11_display.h"
#include "program/units.h"
#include "settings_dialog/dialog_layout.h"

namespace nagiroo::x11 {
namespace {

// Controls that take no focus go first, from the bottom of the stacking order up, each frame
// followed by what lies in it; then the controls that take the focus, in tab order, which is
// the order FLTK moves the focus in.
std::vector<const ControlSpec*> creation_order() {
  // The table may let a picture box take the focus; here it is created with the controls that do
  // not.
  const auto focus_in_fltk = [](const ControlSpec& design) {
    return design.takes_focus && design.kind != ControlKind::picture_box;
  };
  std::vector<const ControlSpec*> order;
  for (auto it = kDialogControls.rbegin(); it != kDialogControls.rend(); ++it) {
    // A control with a parent is skipped here because the inner loop adds it straight after that
    // parent; added earlier, it would be painted over by its frame.
    if (it->kind == ControlKind::timer || focus_in_fltk(*it) || it->parent) continue;
    order.push_back(&*it);
    for (auto child = kDialogControls.rbegin(); child != kDialogControls.rend(); ++child) {
      if (child->parent == it->id && !focus_in_fltk(*child)) order.push_back(&*child);
    }
  }
  for (const DialogControl id : focus_order()) {
    if (focus_in_fltk(dialog_control(id))) order.push_back(&dialog_control(id));
  }
  return order;
}

Rect box_of(const ControlSpec& design) {
  return control_box(design, kTwipsPerPixelAt96Dpi, kTwipsPerPixelAt96Dpi);
}

}  // namespace

// open_ is false until the constructor has finished and again after close(), so events from either
// time are dropped. The exception is kept as text instead of passing through FLTK's event code.
// Closing here makes is_open() false, yet the wait() in progress still throws the text before the
// serving loop looks again.
template <typename Call>
void FltkDialogView::deliver(Call&& call) {
  if (!open_ || dialog_.program.ended) return;
  try {
    call();
  } catch (const std::exception& error) {
    failure_ = error.what();
    close();
  }
}

// The order matters: the display is opened first so that the error handlers replace FLTK's, and
// open_ is set only once all widgets exist. FLTK counts timeouts in seconds, hence the division of
// the milliseconds by 1000.
FltkDialogView::FltkDialogView(SettingsDialog& dialog, Display* display) : dialog_(dialog) {
  fl_open_display(display);
  install_error_handlers();  // FLTK's own handler would end the program on a stray error
  Fl::visible_focus(1);
  frame_ = frame_extents(display);
  build();
  open_ = true;
  Fl::add_timeout(kDialogTimerInterval / 1000.0, &FltkDialogView::tick, this);
}

// The timeout holds a pointer to this view and must go first. Deleting the window deletes its
// child widgets too, while the captions and pictures they point at are members and still exist at
// that moment.
FltkDialogView::~FltkDialogView() {
  Fl::remove_timeout(&FltkDialogView::tick, this);
  delete window_;
}

void FltkDialogView::tick(void* data) {
  auto* view = static_cast<FltkDialogView*>(data);
  if (!view->open_) return;
  // Rearmed before the call, so that a close() made inside it also removes the new timeout.
  Fl::repeat_timeout(kDialogTimerInterval / 1000.0, &FltkDialogView::tick, data);
  view->deliver([view] { mascot_timer_ticked(view->dialog_); });
}

// One callback serves all push buttons: the control is found by comparing the widget's address
// with the slots of widgets_.
void FltkDialogView::command_clicked(Fl_Widget* button, void* data) {
  auto* view = static_cast<FltkDialogView*>(data);
  for (const ControlSpec& design : kDialogControls) {
    if (view->widgets_[static_cast<std::size_t>(design.id)] != button) continue;
    const DialogControl pressed = design.id;
    view->deliver([view, pressed] { user_presses_button(view->dialog_, pressed); });
  }
}

void FltkDialogView::build() {
  const Size client = dialog_client_size(kTwipsPerPixelAt96Dpi, kTwipsPerPixelAt96Dpi);
  window_ = new DialogWindow(client.w, client.h);
  window_->label(kDialogCaption.data());
  window_->color(fl_colour(kDialogBackColour));
  window_->xclass("Nagiroo");
  set_icon();
  // The window manager's close (its close box where it shows one, Alt+F4) and Escape come
  // here: both are a CANCEL.
  window_->callback(
      [](Fl_Widget*, void* data) {
        // Setting a callback replaces FLTK's default, which would hide the window without the
        // program knowing.
        auto* view = static_cast<FltkDialogView*>(data);
        view->deliver([view] { user_closes_dialog(view->dialog_); });
      },
      this);
  // The window became the current group when it was constructed, so each widget made before end()
  // turns into its child, in this order. The timer control is not in the list and its slot stays
  // null.
  for (const ControlSpec* design : creation_order()) {
    widgets_[static_cast<std::size_t>(design->id)] = make_control(*design);
  }
  window_->end();
  // Needs both the option buttons and their initial values, so it comes after the loop.
  update_option_tab_stops();
}

// The program's icon, for the window manager's title bar and task bar.
void FltkDialogView::set_icon() {
  std::optional<IconImage> icon;
  try {
    icon = decode_icon_file(embedded_asset("nagiroo.ico"));
  } catch (const PictureError&) {
    // An icon that cannot be decoded is no reason to fail: the window simply has none.
    return;
  }
  if (!icon) return;
  std::vector<unsigned char> rgba;
  rgba.reserve(icon->pixels.size() * 4);
  // Each pixel holds alpha in its top byte, then red, green and blue, while FLTK wants the bytes
  // as red, green, blue, alpha: 0xFF102030 becomes 10 20 30 FF.
  for (const std::uint32_t p : icon->pixels) {
    rgba.push_back(static_cast<unsigned char>(p >> 16));
    rgba.push_back(static_cast<unsigned char>(p >> 8));
    rgba.push_back(static_cast<unsigned char>(p));
    rgba.push_back(static_cast<unsigned char>(p >> 24));
  }
  // The image refers to these bytes without copying them. When the outer vector grows, the inner
  // vectors are moved and their buffers stay where they are, so earlier images remain valid.
  picture_pixels_.push_back(std::move(rgba));
  pictures_.push_back(
      std::make_unique<Fl_RGB_Image>(picture_pixels_.back().data(), icon->width, icon->height, 4));
  window_->icon(pictures_.back().get());
}

Fl_Widget* FltkDialogView::make_control(const ControlSpec& design) {
  const auto [left, top, width, height] = box_of(design);
  // FLTK keeps only the pointer to a label, so the text lives in a fixed array slot that does not
  // move while the view exists.
  std::string& text = captions_[static_cast<std::size_t>(design.id)];
  text = literal_caption(shown_caption(design));
  const char* caption = text.empty() ? nullptr : text.c_str();
  SettingsDialog& dialog = dialog_;
  const DialogControl id = design.id;
  Fl_Widget* widget = nullptr;

  switch (design.kind) {
    case ControlKind::frame:
      widget = new FrameBox(left, top, width, height, caption);
      break;
    case ControlKind::check_box: {
      // The outer lambda outlives this function: its `dialog` refers to the SettingsDialog itself
      // and `id` is a copy. The inner one may capture by reference because deliver() calls it at
      // once.
      auto* box = new ReportingButton<Fl_Check_Button>(
          left, top, width, height, caption,
          [this, &dialog, id] { deliver([&] { user_clicks_check(dialog, id); }); });
      box->value(design.initial_value != 0);
      widget = box;
      break;
    }
    case ControlKind::option_button: {
      auto* option = new ReportingButton<Fl_Round_Button>(
          left, top, width, height, caption,
          [this, &dialog, id] { deliver([&] { user_clicks_option(dialog, id); }); },
          [this, id] { option_arrow(id); });
      option->value(design.initial_value != 0);
      widget = option;
      break;
    }
    // Steps arrive as a ScrollMove and leave the new value to the program; a dragged thumb reports
    // the value itself.
    case ControlKind::scroll_bar: {
      auto* bar = new ReportingScrollBar(
          left, top, width, height,
          [this, &dialog](ScrollMove move) { deliver([&] { user_scrolls(dialog, move); }); },
          [this, &dialog](int value) { deliver([&] { user_drags_thumb(dialog, value); }); });
      bar->value(design.initial_value);
      widget = bar;
      break;
    }
    case ControlKind::push_button: {
      auto* button = new Fl_Button(left, top, width, height, caption);
      button->callback(&FltkDialogView::command_clicked, this);
      widget = button;
      break;
    }
    case ControlKind::label: {
      auto* label = new Fl_Box(FL_FLAT_BOX, left, top, width, height, caption);
      // One line, not clipped: the substitute face runs a little wider than the original, and
      // a caption cut at its label's edge would lose its last characters.
      label->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
      widget = label;
      break;
    }
    case ControlKind::picture_box: {
      auto* picture = new PictureBox(left, top, width, height);
      try {
        const BmpPicture bmp = decode_bmp(embedded_asset(design.picture));
        const Surface& s = bmp.surface;
        // Three bytes a pixel, the top byte dropped: a picture of 4 by 2 pixels takes 24 bytes.
        std::vector<unsigned char> rgb(static_cast<std::size_t>(s.width() * s.height()) * 3);
        std::size_t i = 0;
        for (const std::uint32_t p : s.pixels()) {
          rgb[i++] = static_cast<unsigned char>(p >> 16);
          rgb[i++] = static_cast<unsigned char>(p >> 8);
          rgb[i++] = static_cast<unsigned char>(p);
        }
        picture_pixels_.push_back(std::move(rgb));
        pictures_.push_back(
            std::make_unique<Fl_RGB_Image>(picture_pixels_.back().data(), s.width(), s.height()));
        picture->image(pictures_.back().get());
      } catch (const PictureError&) {
        // Without its picture the box stays empty.
      }
      widget = picture;
      break;
    }
    case ControlKind::timer:
      // No widget stands for the timer; tick() does its work.
      return nullptr;
  }
  widget->color(fl_colour(design.back_colour.value_or(kDialogBackColour)));
  apply_font(*widget, design);
  if (!design.initially_visible) widget->hide();
  if (!design.initially_enabled) widget->deactivate();
  // FLTK lets widgets take the focus by default. Clearing it here also keeps show_modeless() from
  // choosing one of these as the first focus.
  if (design.kind == ControlKind::label || design.kind == ControlKind::frame ||
      design.kind == ControlKind::picture_box) {
    widget->clear_visible_focus();
  }
  return widget;
}

void FltkDialogView::wait() {
  // Returns after a second at the latest even without events, so that serve_while_open() can ask
  // again whether it is finished.
  Fl::wait(1.0);
  if (!failure_.empty()) {
    // Copied and cleared before the throw, so one failure is reported once.
    const std::string failure = failure_;
    failure_.clear();
    throw std::runtime_error(failure);
  }
}

Size FltkDialogView::outer_size() {
  if (window_->shown()) return {window_->decorated_w(), window_->decorated_h()};
  // Before the window is shown there is no decorated size to ask for, so the measured frame is
  // added: a client area of 300 by 200 in a frame of 4 left, right and below and 24 above gives
  // 308 by 228.
  return {window_->w() + frame_.left + frame_.right, window_->h() + frame_.top + frame_.bottom};
}

// The position is the frame's; FLTK places the client area, inside the frame.
void FltkDialogView::move_to(Point top_left) {
  window_->position(top_left.x + frame_.left, top_left.y + frame_.top);
}

void FltkDialogView::show_check_state(DialogControl check_box, std::int16_t state) {
  // The cast gives null for an empty slot or another kind of widget, and the call then does
  // nothing. Setting a value does not run the button's callback, so this is not taken for a click.
  if (auto* button = dynamic_cast<Fl_Button*>(widgets_[static_cast<std::size_t>(check_box)])) {
    button->value(state != 0);
  }
}

void FltkDialogView::show_option_value(DialogControl option_button, bool selected) {
  if (auto* button = dynamic_cast<Fl_Button*>(widgets_[static_cast<std::size_t>(option_button)])) {
    button->value(selected);
  }
  // Which option is a tab stop depends on which is selected, so each change of value must be
  // followed by this.
  update_option_tab_stops();
}

Fl_Widget* FltkDialogView::widget(DialogControl id) const {
  return widgets_[static_cast<std::size_t>(id)];
}

// FLTK moves the focus to every widget that takes it; of the option buttons, only those that
// are tab stops now take it. The arrow keys move between the two.
void FltkDialogView::update_option_tab_stops() {
  // Reads the buttons as they are now, so callers set the values first.
  const auto selected = [this](DialogControl id) {
    const auto* button = dynamic_cast<const Fl_Button*>(widget(id));
    return button != nullptr && button->value() != 0;
  };
  for (const ControlSpec& design : kDialogControls) {
    Fl_Widget* option = widget(design.id);
    if (design.kind != ControlKind::option_button || option == nullptr) continue;
    if (is_tab_stop(design.id, selected)) {
      option->set_visible_focus();
    } else {
      option->clear_visible_focus();
    }
  }
}

// With two options, any arrow key leads to the other one, whatever its direction. If that one is
// disabled or was not made, the selection stays as it is.
void FltkDialogView::option_arrow(DialogControl from) {
  const DialogControl to = from == DialogControl::desktop_option ? DialogControl::wipe_out_option
                                                                 : DialogControl::desktop_option;
  Fl_Widget* target = widget(to);
  if (target == nullptr || !target->active()) return;
  Fl::focus(target);
  // Moving onto an option button selects it, as a click does.
  deliver([this, to] { user_clicks_option(dialog_, to); });
  window_->redraw();
}

void FltkDialogView::show_scroll_value(std::int16_t value) {
  if (auto* bar = dynamic_cast<Fl_Scrollbar*>(
          widgets_[static_cast<std::size_t>(DialogControl::speed_bar)])) {
    bar->value(value);
  }
}

void FltkDialogView::set_enabled(DialogControl control, bool enabled) {
  Fl_Widget* widget = widgets_[static_cast<std::size_t>(control)];
  // The timer has no widget, so a call for it ends here.
  if (widget == nullptr) return;
  if (enabled) {
    widget->activate();
  } else {
    widget->deactivate();
  }
}

void FltkDialogView::set_visible(DialogControl control, bool visible) {
  Fl_Widget* widget = widgets_[static_cast<std::size_t>(control)];
  if (widget == nullptr) return;
  if (visible) {
    widget->show();
  } else {
    widget->hide();
  }
  // The whole window is repainted, since a hidden control uncovers whatever lies beneath it.
  window_->redraw();
}

void FltkDialogView::show_modeless() {
  window_->show();
  // The X window exists only after show(), so its id cannot be used earlier.
  remove_close_box(fl_display, fl_xid(window_));
  // The first control in question must have a widget that takes the focus, is visible and is
  // enabled; if there is none, the focus is left alone.
  const std::optional<DialogControl> first = first_focus([this](DialogControl id) {
    Fl_Widget* candidate = widget(id);
    return candidate != nullptr && candidate->visible_focus() != 0 && candidate->visible() != 0 &&
           candidate->active() != 0;
  });
  if (first) widget(*first)->take_focus();
  Fl::flush();
}

void FltkDialogView::tell_save_failed(const std::string& message) {
  fl_message_title(tr(kSaveFailedTitle));
  fl_message_font(message_font(), FL_NORMAL_SIZE);
  // TRANSLATORS: the button of the message that the settings were not saved; it closes the
  // message, the settings stay open.
  fl_close = tr("Close");
  // The message is passed as an argument, not as the format, so a percent sign in it is shown as
  // it is. The call returns when the message is dismissed; until then FLTK goes on serving events,
  // the dialog's timer among them.
  fl_alert("%s", message.c_str());
}

// Often reached from inside a widget's own callback, so the window is only hidden; the widgets are
// deleted with the view. open_ is cleared first, which makes a second call harmless and lets
// deliver() drop whatever hiding sets off.
void FltkDialogView::close() {
  if (!open_) return;
  open_ = false;
  Fl::remove_timeout(&FltkDialogView::tick, this);
  window_->hide();
  Fl::flush();
}

SettingsDialogView& FltkDialogHost::create_settings_dialog(SettingsDialog& dialog) {
  // Later calls return the same view and ignore their argument, until the host's close() drops it.
  // The view keeps a reference to `dialog`, which must outlive it.
  if (!view_) {
    posix::use_utf8_texts();  // before the first caption is looked up
    view_ = std::make_unique<FltkDialogView>(dialog, display_);
  }
  return *view_;
}

}  // namespace nagiroo::x11
