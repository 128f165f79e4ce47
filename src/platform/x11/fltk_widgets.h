// The FLTK widgets the dialog is built of, each drawn and behaving as its Windows control
// does. A widget only reports the user's input; the program decides every state.
#pragma once

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/Fl_Widget.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "settings_dialog/settings_dialog.h"

namespace nagiroo::x11 {

inline Fl_Color fl_colour(std::uint32_t rgb) {
  return fl_rgb_color(static_cast<uchar>(rgb >> 16), static_cast<uchar>(rgb >> 8),
                      static_cast<uchar>(rgb));
}

// A caption as FLTK draws it literally: '@' starts a symbol there unless doubled.
inline std::string literal_caption(std::string_view caption) {
  std::string text;
  for (const char c : caption) {
    text += c;
    if (c == '@') text += '@';
  }
  return text;
}

// A group box as drawn on Windows: an etched rectangle whose top edge runs through the middle
// of the caption, the caption on a patch of the dialog's colour.
class FrameBox final : public Fl_Widget {
 public:
  FrameBox(int x, int y, int w, int h, const char* caption) : Fl_Widget(x, y, w, h, caption) {
    box(FL_NO_BOX);
    align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
  }

 protected:
  void draw() override {
    fl_font(labelfont(), labelsize());
    const int caption_height = fl_height();
    const int line = y() + caption_height / 2;
    const int bottom = y() + h() - 2;
    const int right = x() + w() - 2;
    fl_color(FL_DARK3);
    fl_rect(x(), line, w() - 1, bottom - line + 1);
    fl_color(FL_WHITE);
    fl_line(x() + 1, line + 1, right, line + 1);
    fl_line(x() + 1, line + 1, x() + 1, bottom);
    fl_line(x(), bottom + 1, right + 1, bottom + 1);
    fl_line(right + 1, line, right + 1, bottom + 1);
    const char* text = label();
    if (text == nullptr || *text == '\0') return;
    const int text_x = x() + 8;
    const int text_width = static_cast<int>(fl_width(text));
    fl_color(parent() != nullptr ? parent()->color() : color());
    fl_rectf(text_x - 1, y(), text_width + 2, caption_height);
    fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
    fl_draw(text, text_x, y() + caption_height - fl_descent());
  }
};

// A check box or option button whose state the program sets: a click or the space bar only
// reports itself, and the program pushes the new state back.
template <typename Base>
class ReportingButton final : public Base {
 public:
  ReportingButton(int x, int y, int w, int h, const char* caption, std::function<void()> on_click,
                  std::function<void()> on_arrow = {})
      : Base(x, y, w, h, caption), on_click_(std::move(on_click)), on_arrow_(std::move(on_arrow)) {}

  int handle(int event) override {
    switch (event) {
      case FL_PUSH:
        if (Fl::visible_focus() && this->visible_focus()) Fl::focus(this);
        pressed_ = true;
        return 1;
      case FL_DRAG:
        return 1;
      case FL_RELEASE:
        if (pressed_ && Fl::event_inside(this)) on_click_();
        pressed_ = false;
        return 1;
      case FL_KEYBOARD:
        if (Fl::focus() != this) return 0;
        if (Fl::event_key() == ' ') {
          on_click_();
          return 1;
        }
        if (on_arrow_ && (Fl::event_key() == FL_Up || Fl::event_key() == FL_Down ||
                          Fl::event_key() == FL_Left || Fl::event_key() == FL_Right)) {
          on_arrow_();
          return 1;
        }
        return 0;
      case FL_SHORTCUT:
        return 0;
      default:
        return Base::handle(event);
    }
  }

 private:
  std::function<void()> on_click_;
  std::function<void()> on_arrow_;  // option buttons: move to the other one of the frame
  bool pressed_ = false;
};

// speed_bar: the arrows, the trough and the keys report a move, the thumb reports its value;
// the program decides the value.
class ReportingScrollBar final : public Fl_Scrollbar {
 public:
  ReportingScrollBar(int x, int y, int w, int h, std::function<void(ScrollMove)> on_move,
                     std::function<void(int)> on_thumb)
      : Fl_Scrollbar(x, y, w, h), on_move_(std::move(on_move)), on_thumb_(std::move(on_thumb)) {
    type(FL_HORIZONTAL);
    bounds(kScrollLimits.min, kScrollLimits.max);
    step(1);
    // A square thumb, as large as an arrow button.
    slider_size(std::min(1.0, h / static_cast<double>(std::max(1, w - 2 * h))));
    callback([](Fl_Widget* widget, void*) {
      auto* bar = static_cast<ReportingScrollBar*>(widget);
      if (bar->dragging_) bar->on_thumb_(static_cast<int>(bar->value()));
    });
  }
  ~ReportingScrollBar() override { Fl::remove_timeout(&ReportingScrollBar::repeat, this); }
  ReportingScrollBar(const ReportingScrollBar&) = delete;
  ReportingScrollBar& operator=(const ReportingScrollBar&) = delete;

  int handle(int event) override {
    switch (event) {
      case FL_PUSH: {
        if (Fl::visible_focus()) Fl::focus(this);
        pointer_at_ = Fl::event_x() - x();
        if (const auto move = move_at(pointer_at_)) {
          // Held down, the arrows and the trough repeat, as on Windows.
          held_ = *move;
          report(*move);
          Fl::add_timeout(kFirstRepeat, &ReportingScrollBar::repeat, this);
          return 1;
        }
        dragging_ = true;
        return Fl_Scrollbar::handle(event);
      }
      case FL_DRAG:
        pointer_at_ = Fl::event_x() - x();
        return dragging_ ? Fl_Scrollbar::handle(event) : 1;
      case FL_RELEASE: {
        Fl::remove_timeout(&ReportingScrollBar::repeat, this);
        held_.reset();
        const int result = dragging_ ? Fl_Scrollbar::handle(event) : 1;
        dragging_ = false;
        return result;
      }
      case FL_KEYBOARD:
        if (Fl::focus() != this) return 0;
        switch (Fl::event_key()) {
          case FL_Left:
            return report(ScrollMove::line_left);
          case FL_Right:
            return report(ScrollMove::line_right);
          case FL_Page_Up:
            return report(ScrollMove::page_left);
          case FL_Page_Down:
            return report(ScrollMove::page_right);
          default:
            return 0;
        }
      case FL_FOCUS:
      case FL_UNFOCUS:
        // A tab stop, as on Windows.
        if (!Fl::visible_focus()) return 0;
        redraw();
        return 1;
      case FL_MOUSEWHEEL:
        if (Fl::event_dy() == 0 && Fl::event_dx() == 0) return 0;
        return report(Fl::event_dy() + Fl::event_dx() > 0 ? ScrollMove::line_right
                                                          : ScrollMove::line_left);
      default:
        return Fl_Scrollbar::handle(event);
    }
  }

 protected:
  void draw() override {
    Fl_Scrollbar::draw();
    if (Fl::focus() != this || !Fl::visible_focus()) return;
    // The focus shows on the thumb.
    const auto [thumb_left, thumb] = thumb_span();
    draw_focus(FL_UP_BOX, x() + thumb_left, y(), thumb, h());
  }

 private:
  static constexpr double kFirstRepeat = 0.4;  // seconds
  static constexpr double kNextRepeat = 0.05;

  // The move a press at `at` (from the left edge) makes; none on the thumb.
  std::optional<ScrollMove> move_at(int at) const {
    const int arrow = arrow_width();
    const auto [thumb_left, thumb] = thumb_span();
    if (at < arrow) return ScrollMove::line_left;
    if (at >= w() - arrow) return ScrollMove::line_right;
    if (at < thumb_left) return ScrollMove::page_left;
    if (at >= thumb_left + thumb) return ScrollMove::page_right;
    return std::nullopt;
  }

  // Repeats the held move while the pointer stays on the part pressed; a trough click stops
  // once the thumb has come under the pointer.
  static void repeat(void* data) {
    auto* bar = static_cast<ReportingScrollBar*>(data);
    if (!bar->held_ || bar->move_at(bar->pointer_at_) != bar->held_) return;
    bar->report(*bar->held_);
    if (bar->held_) Fl::repeat_timeout(kNextRepeat, &ReportingScrollBar::repeat, data);
  }

  int arrow_width() const { return w() >= 3 * h() ? h() : 0; }
  // Where the thumb lies, from the bar's left edge, and how wide it is, as Fl_Scrollbar draws it.
  std::pair<int, int> thumb_span() const {
    const int arrow = arrow_width();
    const int track = w() - 2 * arrow;
    int thumb = static_cast<int>(double{slider_size()} * track + .5);
    thumb = std::max(thumb, h() / 2 + 1);
    const double span = maximum() - minimum();
    const double fraction = span != 0 ? (value() - minimum()) / span : 0.5;
    return {arrow + static_cast<int>(fraction * (track - thumb) + .5), thumb};
  }

  int report(ScrollMove move) {
    on_move_(move);
    return 1;
  }

  std::function<void(ScrollMove)> on_move_;
  std::function<void(int)> on_thumb_;
  bool dragging_ = false;
  std::optional<ScrollMove> held_;  // the arrow or trough move held down
  int pointer_at_ = 0;
};

// A picture box without a border: its picture at its top-left corner, cut at its edges.
class PictureBox final : public Fl_Widget {
 public:
  PictureBox(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) { box(FL_NO_BOX); }

 protected:
  void draw() override {
    if (image() == nullptr) return;
    fl_push_clip(x(), y(), w(), h());
    image()->draw(x(), y());
    fl_pop_clip();
  }
};

// The dialog window: Enter does nothing, as neither button is the default button (FLTK would
// move the focus on).
class DialogWindow final : public Fl_Double_Window {
 public:
  DialogWindow(int w, int h) : Fl_Double_Window(w, h) {}
  int handle(int event) override {
    if ((event == FL_KEYBOARD || event == FL_SHORTCUT) &&
        (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter)) {
      return 1;
    }
    return Fl_Double_Window::handle(event);
  }
};

}  // namespace nagiroo::x11
