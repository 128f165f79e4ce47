#include "platform/x11/fltk_dialog.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <optional>
#include <stdexcept>

#include "assets/embedded_assets.h"
#include "engine/bmp_decoder.h"
#include "platform/x11/icon_file.h"
#include "platform/x11/x11_display.h"

namespace nagiroo::x11 {
namespace {

constexpr int kTwipsPerPixel = 15;
constexpr double kDefaultFontPoints = 9;  // the dialog's own font, where a control sets none

int pixels(int twips) {
  return static_cast<int>(std::lround(twips / double{kTwipsPerPixel}));
}

Fl_Color fl_colour(std::uint32_t rgb) {
  return fl_rgb_color(static_cast<uchar>(rgb >> 16), static_cast<uchar>(rgb >> 8),
                      static_cast<uchar>(rgb));
}

bool fontconfig_has_family(const char* family) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  const bool found = fonts != nullptr && fonts->nfont > 0;
  if (fonts != nullptr) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return found;
}

// The FLTK fonts of the Japanese face: plain, bold, italic, bold italic.
struct JapaneseFonts {
  std::array<Fl_Font, 4> font{FL_HELVETICA, FL_HELVETICA_BOLD, FL_HELVETICA_ITALIC,
                              FL_HELVETICA_BOLD_ITALIC};
  std::array<std::string, 4> names;  // FLTK keeps pointers to these

  JapaneseFonts() {
    const std::string face = japanese_face_available();
    if (face.empty()) return;
    // FLTK reads the first character of the name as the style: ' ' plain, 'B' bold,
    // 'I' italic, 'P' bold italic.
    constexpr std::array<char, 4> styles{' ', 'B', 'I', 'P'};
    for (std::size_t i = 0; i < 4; ++i) {
      names[i] = styles[i] + face;
      font[i] = static_cast<Fl_Font>(FL_FREE_FONT + static_cast<int>(i));
      Fl::set_font(font[i], names[i].c_str());
    }
  }
  Fl_Font pick(const FontSpec& design) const {
    return font[(design.bold ? 1U : 0U) + (design.italic ? 2U : 0U)];
  }
};

const JapaneseFonts& japanese_fonts() {
  static const JapaneseFonts fonts;
  return fonts;
}

void apply_font(Fl_Widget& widget, const ControlSpec& design) {
  const FontSpec& font = design.font;
  // Every face the table names is the Japanese one; the default font is the same face, at the
  // dialog's size, so the half-width kana of ignore_mouse_check show too.
  widget.labelfont(japanese_fonts().pick(font));
  widget.labelsize(font_pixels(font.is_default() ? kDefaultFontPoints : font.size_pt));
  if (design.text_colour) widget.labelcolor(fl_colour(*design.text_colour));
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

// A caption as FLTK draws it literally: '@' starts a symbol there unless doubled.
std::string literal_caption(std::string_view caption) {
  std::string text;
  for (const char c : caption) {
    text += c;
    if (c == '@') text += '@';
  }
  return text;
}

// Stops the window manager's close box, menu and resize handles where it honours the Motif
// hints, leaving the border and the title bar.
void remove_close_box(Fl_Window& window) {
  struct MotifHints {
    unsigned long flags, functions, decorations;
    long input_mode;
    unsigned long status;
  };
  constexpr unsigned long kFunctions = 1UL << 0;
  constexpr unsigned long kDecorations = 1UL << 1;
  constexpr unsigned long kFunctionMove = 1UL << 2;
  constexpr unsigned long kDecorBorder = 1UL << 1;
  constexpr unsigned long kDecorTitle = 1UL << 3;
  MotifHints hints{kFunctions | kDecorations, kFunctionMove, kDecorBorder | kDecorTitle, 0, 0};
  const Atom atom = XInternAtom(fl_display, "_MOTIF_WM_HINTS", False);
  // FLTK maps the window as it creates it; the window managers that honour the hints follow
  // changes of them too.
  XChangeProperty(fl_display, fl_xid(&window), atom, atom, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&hints), 5);
}

// The frame a window manager puts around a window like the dialog, asked for with
// _NET_REQUEST_FRAME_EXTENTS on a window of our own that is never shown. All zero without a
// window manager, or when it does not answer within a moment.
FrameExtents frame_extents(Display* display) {
  FrameExtents extents;
  const Window root = DefaultRootWindow(display);
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(display, root, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &left,
                     &data);
  if (data != nullptr) XFree(data);
  if (count == 0) return extents;

  const Window probe = XCreateSimpleWindow(display, root, 0, 0, 100, 100, 0, 0, 0);
  const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  const Atom answer = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = probe;
  message.xclient.message_type = request;
  message.xclient.format = 32;
  XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
  XSync(display, False);
  for (int attempt = 0; attempt < 20; ++attempt) {  // 20 x 10 ms
    XGetWindowProperty(display, probe, answer, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                       &left, &data);
    if (data != nullptr && count == 4 && format == 32) {
      const auto* values = reinterpret_cast<const unsigned long*>(data);
      extents = {static_cast<int>(values[0]), static_cast<int>(values[1]),
                 static_cast<int>(values[2]), static_cast<int>(values[3])};
      XFree(data);
      break;
    }
    if (data != nullptr) XFree(data);
    const timespec pause{0, 10'000'000};
    nanosleep(&pause, nullptr);
  }
  XDestroyWindow(display, probe);
  XSync(display, False);
  return extents;
}

// Controls that take no focus go first, from the bottom of the stacking order up, each frame
// followed by what lies in it; then the controls that take the focus, in tab order, which is
// the order FLTK moves the focus in.
std::vector<const ControlSpec*> creation_order() {
  const auto focus_in_fltk = [](const ControlSpec& design) {
    return design.takes_focus && design.kind != ControlKind::picture_box;
  };
  std::vector<const ControlSpec*> order;
  for (auto it = kDialogControls.rbegin(); it != kDialogControls.rend(); ++it) {
    if (it->kind == ControlKind::timer || focus_in_fltk(*it) || it->parent) continue;
    order.push_back(&*it);
    for (auto child = kDialogControls.rbegin(); child != kDialogControls.rend(); ++child) {
      if (child->parent == it->id && !focus_in_fltk(*child)) order.push_back(&*child);
    }
  }
  std::vector<const ControlSpec*> focusable;
  for (const ControlSpec& design : kDialogControls) {
    if (design.kind != ControlKind::timer && focus_in_fltk(design)) focusable.push_back(&design);
  }
  std::ranges::sort(focusable, {}, &ControlSpec::tab_index);
  order.insert(order.end(), focusable.begin(), focusable.end());
  return order;
}

}  // namespace

std::string japanese_face_available() {
  for (const char* face : {"ＭＳ Ｐゴシック", "MS PGothic", "IPAPGothic", "Noto Sans CJK JP"}) {
    if (fontconfig_has_family(face)) return face;
  }
  return {};
}

int font_pixels(double points) {
  return static_cast<int>(std::lround(points * 96.0 / 72.0));
}

template <typename Call>
void FltkDialogView::deliver(Call&& call) {
  if (!loaded_ || dialog_.program.ended) return;
  try {
    call();
  } catch (const std::exception& error) {
    failure_ = error.what();
    unload();
  }
}

FltkDialogView::FltkDialogView(SettingsDialog& dialog, Display* display) : dialog_(dialog) {
  fl_open_display(display);
  install_error_handlers();  // FLTK's own handler would end the program on a stray error
  Fl::visible_focus(1);
  frame_ = frame_extents(display);
  build();
  loaded_ = true;
  Fl::add_timeout(kDialogTimerInterval / 1000.0, &FltkDialogView::tick, this);
}

FltkDialogView::~FltkDialogView() {
  Fl::remove_timeout(&FltkDialogView::tick, this);
  delete window_;
}

void FltkDialogView::tick(void* data) {
  auto* view = static_cast<FltkDialogView*>(data);
  if (!view->loaded_) return;
  Fl::repeat_timeout(kDialogTimerInterval / 1000.0, &FltkDialogView::tick, data);
  view->deliver([view] { mascot_timer_ticked(view->dialog_); });
}

void FltkDialogView::command_clicked(Fl_Widget* button, void* data) {
  auto* view = static_cast<FltkDialogView*>(data);
  for (const ControlSpec& design : kDialogControls) {
    if (view->widgets_[static_cast<std::size_t>(design.id)] != button) continue;
    const DialogControl pressed = design.id;
    view->deliver([view, pressed] { user_presses_button(view->dialog_, pressed); });
  }
}

void FltkDialogView::build() {
  window_ = new DialogWindow(pixels(kDialogClientWidth), pixels(kDialogClientHeight));
  window_->label(kDialogCaption.data());
  window_->color(fl_colour(kDialogBackColour));
  window_->xclass("Nagiroo");
  set_icon();
  // Neither the close box nor Escape closes the dialog: only its two buttons do.
  window_->callback([](Fl_Widget*, void*) {});
  for (const ControlSpec* design : creation_order()) {
    widgets_[static_cast<std::size_t>(design->id)] = make_control(*design);
  }
  window_->end();
  update_option_tab_stops();
}

// The program's icon, for the window manager's title bar and task bar.
void FltkDialogView::set_icon() {
  std::optional<IconImage> icon;
  try {
    icon = decode_icon_file(embedded_asset("nagiroo.ico"));
  } catch (const PictureError&) {
    return;
  }
  if (!icon) return;
  std::vector<unsigned char> rgba;
  rgba.reserve(icon->pixels.size() * 4);
  for (const std::uint32_t p : icon->pixels) {
    rgba.push_back(static_cast<unsigned char>(p >> 16));
    rgba.push_back(static_cast<unsigned char>(p >> 8));
    rgba.push_back(static_cast<unsigned char>(p));
    rgba.push_back(static_cast<unsigned char>(p >> 24));
  }
  picture_pixels_.push_back(std::move(rgba));
  pictures_.push_back(
      std::make_unique<Fl_RGB_Image>(picture_pixels_.back().data(), icon->width, icon->height, 4));
  window_->icon(pictures_.back().get());
}

Fl_Widget* FltkDialogView::make_control(const ControlSpec& design) {
  const DialogPosition at = dialog_position(design);
  int left = pixels(at.left);
  int top = pixels(at.top);
  const int width = pixels(design.width);
  const int height = pixels(design.height);
  std::string& text = captions_[static_cast<std::size_t>(design.id)];
  text = literal_caption(design.caption);
  const char* caption = text.empty() ? nullptr : text.c_str();
  SettingsDialog& dialog = dialog_;
  const DialogControl id = design.id;
  Fl_Widget* widget = nullptr;

  switch (design.kind) {
    case ControlKind::frame:
      widget = new FrameBox(left, top, width, height, caption);
      break;
    case ControlKind::check_box: {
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
      return nullptr;
  }
  widget->color(fl_colour(design.back_colour.value_or(kDialogBackColour)));
  apply_font(*widget, design);
  if (!design.initially_visible) widget->hide();
  if (!design.initially_enabled) widget->deactivate();
  if (design.kind == ControlKind::label || design.kind == ControlKind::frame ||
      design.kind == ControlKind::picture_box) {
    widget->clear_visible_focus();
  }
  return widget;
}

void FltkDialogView::wait() {
  Fl::wait(1.0);
  if (!failure_.empty()) {
    const std::string failure = failure_;
    failure_.clear();
    throw std::runtime_error(failure);
  }
}

double FltkDialogView::outer_width_twips() {
  const int width =
      window_->shown() ? window_->decorated_w() : window_->w() + frame_.left + frame_.right;
  return width * double{kTwipsPerPixel};
}

double FltkDialogView::outer_height_twips() {
  const int height =
      window_->shown() ? window_->decorated_h() : window_->h() + frame_.top + frame_.bottom;
  return height * double{kTwipsPerPixel};
}

// The position is the frame's; FLTK places the client area, inside the frame.
void FltkDialogView::set_position_twips(double left, double top) {
  window_->position(static_cast<int>(std::lround(left / kTwipsPerPixel)) + frame_.left,
                    static_cast<int>(std::lround(top / kTwipsPerPixel)) + frame_.top);
}

void FltkDialogView::show_check_state(DialogControl check_box, std::int16_t state) {
  if (auto* button = dynamic_cast<Fl_Button*>(widgets_[static_cast<std::size_t>(check_box)])) {
    button->value(state != 0);
  }
}

void FltkDialogView::show_option_value(DialogControl option_button, bool selected) {
  if (auto* button = dynamic_cast<Fl_Button*>(widgets_[static_cast<std::size_t>(option_button)])) {
    button->value(selected);
  }
  update_option_tab_stops();
}

Fl_Widget* FltkDialogView::widget(DialogControl id) const {
  return widgets_[static_cast<std::size_t>(id)];
}

// As in a Windows dialog, Tab stops at the selected option button of the frame only (at the
// first when none is selected); the arrow keys move between the two.
void FltkDialogView::update_option_tab_stops() {
  auto* first = dynamic_cast<Fl_Button*>(widget(DialogControl::desktop_option));
  auto* second = dynamic_cast<Fl_Button*>(widget(DialogControl::wipe_out_option));
  if (first == nullptr || second == nullptr) return;
  const bool none = first->value() == 0 && second->value() == 0;
  const auto stop = [](Fl_Button* button, bool tab_stop) {
    if (tab_stop) {
      button->set_visible_focus();
    } else {
      button->clear_visible_focus();
    }
  };
  stop(first, first->value() != 0 || none);
  stop(second, second->value() != 0);
}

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
  window_->redraw();
}

void FltkDialogView::show_modeless() {
  window_->show();
  remove_close_box(*window_);
  if (Fl_Widget* first = widgets_[static_cast<std::size_t>(DialogControl::ignore_mouse_check)]) {
    first->take_focus();
  }
  Fl::flush();
}

void FltkDialogView::unload() {
  if (!loaded_) return;
  loaded_ = false;
  Fl::remove_timeout(&FltkDialogView::tick, this);
  window_->hide();
  Fl::flush();
}

}  // namespace nagiroo::x11
