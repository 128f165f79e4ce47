#include "platform/x11/x11_host.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "assets/embedded_assets.h"
#include "engine/bmp_decoder.h"
#include "platform/posix/user_language.h"
#include "platform/x11/fltk_dialog.h"
#include "program/program.h"
#include "program/translation.h"
#include "saver/saver.h"

namespace nagiroo::x11 {

X11Host::X11Host(Connection& connection, StartMode mode, std::string host_window_text,
                 AnimationWindow animation)
    : connection_(connection),
      display_(connection.display()),
      window_as_given_(std::move(host_window_text)),
      hosted_in_(animation_window_for(display_, mode, animation)),
      own_window_(animation.own),
      capture_(display_),
      helper_picture_(display_, hosted_in_),
      image_(display_),
      x_events_(
          display_, loop_, [this](XEvent& event) { handle_event(event); },
          [this] { after_events(); }),
      confinement_(display_),
      keyboard_(display_) {
  loop_.serve_connection(x_events_);
  if (hosted()) {
    // Its own window also takes the keys that end it; keys and clicks in a saver window
    // inside it rise to it. Selected before the size is read, so that a resize either shows
    // in the size the run takes or arrives as an event that starts it again.
    XSelectInput(display_, hosted_in_,
                 StructureNotifyMask | (own_window_ != nullptr ? KeyPressMask : NoEventMask));
    hosted_size_ = window_geometry(display_, hosted_in_);
  }
  full_screen_ = mode == StartMode::saver;
  if (full_screen_run()) {
    const Rect primary = primary_area();
    origin_x_ = primary.x;
    origin_y_ = primary.y;
    capture_.set_origin(origin_x_, origin_y_);
  }
  if (mode == StartMode::saver || mode == StartMode::preview) {
    // From the start, so that a signal during the set-up too ends the run the orderly way.
    loop_.catch_termination([this](int /*signal*/) {
      ended_ = true;
      loop_.quit();
    });
    helper_picture_.watch_termination(loop_.termination_fd());
  }
}

X11Host::~X11Host() {
  dialog_.reset();
  image_.drop();
  keyboard_.release();
  confinement_.release();
  if (saver_window_ != None && !saver_window_gone_) {
    ErrorTrap trap(display_);
    XDestroyWindow(display_, saver_window_);
  }
  for (const Window cover : screen_covers_) {
    ErrorTrap trap(display_);
    XDestroyWindow(display_, cover);
  }
  if (invisible_cursor_ != None) XFreeCursor(display_, invisible_cursor_);
  XSync(display_, False);
}

bool X11Host::finished() const {
  return ended_ || saver_window_gone_ || (program_ != nullptr && program_->ended);
}

ScreenCapture& X11Host::screen() {
  // In a window of its own or someone else's, the picture follows XScreenSaver's settings.
  if (hosted()) return helper_picture_;
  return capture_;
}

void X11Host::no_window_to_show_in(const char* why) {
  // TRANSLATORS: stands for the window id after /p when none was given.
  const std::string given = window_as_given_.empty() ? tr("(none given)") : window_as_given_;
  const std::string message = fill_in(tr(why), {{"window", given}});
  std::fprintf(stderr, "nagiroo: %s\n", message.c_str());
  exit_code_ = 1;
}

Rect X11Host::primary_area() {
  return server_monitors(display_).front();
}

// The screen is the primary monitor, as on Windows.
Size X11Host::screen_size() {
  if (hosted() && hosted_size_) return {hosted_size_->w, hosted_size_->h};
  const Rect primary = primary_area();
  return {primary.w, primary.h};
}

Host X11Host::parts() {
  Host host{*this, *this, *this, settings_, *this};
  host.visibility = this;
  host.placement = this;
  host.keyboard_focus = this;
  host.pointer_shape = this;
  host.confinement = this;
  host.monitor_list = this;
  host.monitor_windows = this;
  host.preview = this;
  host.embedding = this;
  host.instance_claim = this;
  host.settings_dialog = this;
  return host;
}

std::vector<Monitor> X11Host::monitors() {
  // One density for the whole display: Xft.dpi, 96 when it is not set.
  const int scale = scale_for_dpi(resource_dpi(display_).value_or(96));
  if (hosted()) {
    return {Monitor{{0, 0, hosted_size_ ? hosted_size_->w : 1, hosted_size_ ? hosted_size_->h : 1},
                    scale}};
  }
  std::vector<Monitor> monitors;
  for (const Rect& area : server_monitors(display_)) {
    monitors.push_back(Monitor{{area.x - origin_x_, area.y - origin_y_, area.w, area.h}, scale});
  }
  return monitors;
}

std::unique_ptr<MonitorWindow> X11Host::open_monitor_window(const Monitor& monitor) {
  const Rect area{monitor.area.x + origin_x_, monitor.area.y + origin_y_, monitor.area.w,
                  monitor.area.h};
  auto window = std::make_unique<X11MonitorWindow>(*this, display_, area, invisible_cursor());
  monitor_windows_.push_back(window.get());
  XSync(display_, False);
  return window;
}

void X11Host::forget_monitor_window(X11MonitorWindow* window) {
  std::erase(monitor_windows_, window);
}

bool X11Host::window_bounds(std::int32_t window, Rect& rect) {
  const auto geometry =
      window > 0 ? window_geometry(display_, static_cast<Window>(window)) : std::nullopt;
  if (!geometry) {
    // Only the preview asks, and without its host window it has nowhere to show.
    no_window_to_show_in(tr_noop("/p {window}: no such window to show the preview in"));
    return false;
  }
  for (int screen = 0; screen < ScreenCount(display_); ++screen) {
    if (static_cast<Window>(window) == RootWindow(display_, screen)) {
      // A preview over the whole screen that no window of its own holds: nothing would end it.
      no_window_to_show_in(
          tr_noop("/p {window}: that is the root window; the preview needs a window to show in"));
      return false;
    }
  }
  rect = *geometry;
  return true;
}

void X11Host::serve_pending_events() {
  XSync(display_, False);
}

void X11Host::end_program() {
  ended_ = true;
  keyboard_.release();
  loop_.quit();
}

void X11Host::confine_pointer(const Rect& rect) {
  if (hosted()) return;  // the host window's owner looks after the pointer
  confinement_.confine(rect.x + origin_x_, rect.y + origin_y_, rect.w, rect.h, None);
}

void X11Host::release_pointer() {
  confinement_.release();
}

void X11Host::move_pointer(std::int32_t x, std::int32_t y) {
  if (hosted()) return;
  warp_pointer(display_, x + origin_x_, y + origin_y_);
}

Point X11Host::pointer_position() {
  // Inside a host window the pointer is the host's business: it never ends the show.
  if (hosted()) return {0, 0};
  const RootPointerPosition at = confinement_.position();
  return {at.x - origin_x_, at.y - origin_y_};
}

Cursor X11Host::invisible_cursor() {
  if (invisible_cursor_ == None) {
    std::span<const std::uint8_t> file;
    try {
      file = embedded_asset("cursor_invisible.cur");
    } catch (const PictureError&) {
      // An empty span gives a pointer without a visible pixel as well.
    }
    invisible_cursor_ = cursor_from_cur(display_, file);
  }
  return invisible_cursor_;
}

void X11Host::create() {
  if (saver_window_ != None) return;
  Window parent = DefaultRootWindow(display_);
  int width = connection_.screen_width();
  int height = connection_.screen_height();
  if (full_screen_run()) {
    const Rect primary = primary_area();
    width = primary.w;
    height = primary.h;
  }
  if (hosted()) {
    parent = hosted_in_;
    if (hosted_size_) {
      width = hosted_size_->w;
      height = hosted_size_->h;
    }
    hosted_width_ = width;
    hosted_height_ = height;
  }
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = BlackPixel(display_, DefaultScreen(display_));
  attributes.event_mask = kSaverWindowEvents;
  saver_window_width_ = width;
  saver_window_height_ = height;
  saver_window_ = XCreateWindow(display_, parent, origin_x_, origin_y_, window_side(width),
                                window_side(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
  set_window_title(display_, saver_window_, kSaverCaption);
  XClassHint class_hint{const_cast<char*>("nagiroo"), const_cast<char*>("Nagiroo")};
  XSetClassHint(display_, saver_window_, &class_hint);
  image_.attach(saver_window_);
  XSync(display_, False);
  loop_.set_tick(kSaverTimerFirstInterval, [this] {
    if (program_ == nullptr || finished()) return;
    saver_timer_ticked(*program_);
    if (finished()) loop_.quit();
  });
}

void X11Host::embed(std::int32_t parent) {
  if (saver_window_ == None) return;
  const auto parent_window = static_cast<Window>(parent);
  ErrorTrap trap(display_);
  XReparentWindow(display_, saver_window_, parent_window, 0, 0);
  XSelectInput(display_, parent_window, StructureNotifyMask);
  if (parent <= 0 || trap.failed()) {
    // The window is gone or never was: nothing could ever show or end this preview.
    no_window_to_show_in(tr_noop("/p {window}: no such window to show the preview in"));
    saver_window_gone_ = true;
    loop_.quit();
    return;
  }
  saver_window_parent_ = parent_window;
}

void X11Host::resize(Size size) {
  if (saver_window_ == None) return;
  saver_window_width_ = size.w;
  saver_window_height_ = size.h;
  XResizeWindow(display_, saver_window_, window_side(saver_window_width_),
                window_side(saver_window_height_));
}

void X11Host::move(Point top_left) {
  if (saver_window_ == None) return;
  XMoveWindow(display_, saver_window_, std::clamp(top_left.x + origin_x_, -32768, 32767),
              std::clamp(top_left.y + origin_y_, -32768, 32767));
}

void X11Host::show() {
  if (saver_window_ == None || saver_window_gone_) return;
  XMapRaised(display_, saver_window_);
  XSync(display_, False);
  image_.set_mapped(true);
}

void X11Host::hide() {
  if (saver_window_ == None || saver_window_gone_) return;
  image_.set_mapped(false);
  XUnmapWindow(display_, saver_window_);
  // The capture that may follow must see the screen without this window.
  XSync(display_, False);
}

void X11Host::set_pointer(MousePointer pointer) {
  // Inside someone else's window, or a window of its own, the pointer stays as its owner has it.
  if (saver_window_ == None || hosted()) return;
  if (pointer == MousePointer::invisible) {
    XDefineCursor(display_, saver_window_, invisible_cursor());
    confinement_.set_cursor(invisible_cursor());
  } else {
    XUndefineCursor(display_, saver_window_);
    confinement_.set_cursor(None);
  }
  XFlush(display_);
}

void X11Host::focus() {
  if (hosted()) return;  // the host keeps the keyboard
  // On the root window: a grab on the saver window would end when it is hidden.
  keyboard_.grab(DefaultRootWindow(display_));
}

void X11Host::set_tick_interval(std::int16_t milliseconds) {
  loop_.set_tick_interval(milliseconds);
}

// A display of several X screens (:N.0, :N.1): the saver runs on the default one, and the others
// go black under windows of their own. The pointer stays confined on the default screen, and
// the keyboard grab takes every key, so these windows need no input of their own.
void X11Host::cover_other_screens() {
  if (hosted() || !screen_covers_.empty()) return;
  for (int screen = 0; screen < ScreenCount(display_); ++screen) {
    if (screen == DefaultScreen(display_)) continue;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display_, screen);
    const Window cover = XCreateWindow(
        display_, RootWindow(display_, screen), 0, 0, window_side(DisplayWidth(display_, screen)),
        window_side(DisplayHeight(display_, screen)), 0, CopyFromParent, InputOutput,
        CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display_, cover);
    screen_covers_.push_back(cover);
  }
}

void X11Host::show_on_top() {
  if (saver_window_ == None || saver_window_gone_) return;
  cover_other_screens();
  XMapRaised(display_, saver_window_);
  XRaiseWindow(display_, saver_window_);
  XSync(display_, False);
  image_.set_mapped(true);
  image_.repaint(Rect{0, 0, saver_window_width_, saver_window_height_});
}

void X11Host::present_still_picture(const Surface& picture) {
  image_.present(picture, picture.bounds());
}

SettingsDialogView& X11Host::create_settings_dialog(SettingsDialog& dialog) {
  if (!dialog_) {
    posix::use_utf8_texts();  // before the first caption is looked up
    dialog_ = std::make_unique<FltkDialogView>(dialog, display_);
  }
  return *dialog_;
}

}  // namespace nagiroo::x11
