/*
 * Wraps the Xlib calls that open the display, read and set window properties, measure windows and
 * their frames, and claim a selection as the mark of a running instance. Server errors arrive late
 * and through one handler per process, so that handler passes each one to the list of open traps.
 * Code that must know whether its requests worked opens a trap first, sends them, then asks
 * failed(), which waits for the server. The handler is installed once the connection opens.
 */
#include "platform/x11/x11_display.h"

#include <X11/Xatom.h>

#include <X11/Xutil.h>
#include <ctime>

#include <cstdio>
#include <cstring>
#include <vector>

namespace nagiroo::x11 {
namespace {

// The traps now open, innermost last. An error marks every trap opened before its request.
std::vector<ErrorTrap*> open_traps;

// Replaces Xlib's default handler, which would end the process. An error that arrives while no
// trap is open is dropped.
int forgiving_error_handler(Display* /*display*/, XErrorEvent* event) {
  for (ErrorTrap* trap : open_traps) trap->note_error(event->serial);
  return 0;
}

// A window property as Xlib hands it over: 8-bit items as bytes, 32-bit items as longs.
struct Property {
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  std::vector<unsigned char> bytes;
};

std::optional<Property> read_property(Display* display, Window window, Atom property, Atom type,
                                      long max_longs) {
  Property value;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, max_longs, False, type, &value.type,
                         &value.format, &value.items, &remaining, &data) != Success) {
    return std::nullopt;
  }
  // A property the window lacks still counts as Success; only the type None tells.
  if (data == nullptr || value.type == None) {
    if (data != nullptr) XFree(data);
    return std::nullopt;
  }
  // Xlib hands over format 32 items as longs: where a long has 8 bytes, 3 items fill 24 bytes, not
  // 12.
  const std::size_t item_size = value.format == 32 ? sizeof(long) : value.format == 16 ? 2 : 1;
  value.bytes.assign(data, data + value.items * item_size);
  XFree(data);
  return value;
}

}  // namespace

// The length limit counts units of four bytes, so 100 lets through 400 bytes and a longer text is
// cut there.
std::optional<std::string> text_property(Display* display, Window window, Atom property, Atom type,
                                         long max_longs) {
  const auto value = read_property(display, window, property, type, max_longs);
  if (!value || value->format != 8) return std::nullopt;
  return std::string(value->bytes.begin(), value->bytes.end());
}

Connection::Connection() {
  display_ = XOpenDisplay(nullptr);
  if (display_ != nullptr) install_error_handlers();
}

Connection::~Connection() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

void install_error_handlers() {
  XSetErrorHandler(forgiving_error_handler);
}

ErrorTrap::ErrorTrap(Display* display) : display_(display), first_request_(NextRequest(display)) {
  open_traps.push_back(this);
}

ErrorTrap::~ErrorTrap() {
  // The trap must stay in the list until the answers are in, or errors of its last requests would
  // miss it.
  wait_for_answers();
  std::erase(open_traps, this);
}

bool ErrorTrap::failed() {
  wait_for_answers();
  return failed_;
}

void ErrorTrap::wait_for_answers() {
  // With no request since the last wait, every answer is in already.
  if (XNextRequest(display_) == synced_before_) return;
  XSync(display_, False);
  // Read after the sync, which is a request itself: if that was number 57, 58 is stored, and later
  // calls return early until something else is sent.
  synced_before_ = XNextRequest(display_);
}

void ErrorTrap::note_error(unsigned long serial) {
  // A trap opened when the next request was 120 ignores an error of request 119 and is marked by
  // 120. An enclosing trap began no later, so it is marked too.
  if (serial >= first_request_) failed_ = true;
}

std::optional<std::string> window_title(Display* display, Window window) {
  ErrorTrap trap(display);
  const Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  auto title = text_property(display, window, net_wm_name, utf8);
  if (!title) title = text_property(display, window, XA_WM_NAME, AnyPropertyType);
  if (trap.failed()) return std::nullopt;
  return title;
}

void set_window_title(Display* display, Window window, std::string_view title) {
  const std::string text(title);
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.c_str());
  const int length = static_cast<int>(text.size());
  XChangeProperty(display, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace, bytes, length);
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                  XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace, bytes, length);
}

InstanceClaim::~InstanceClaim() {
  if (window_ != None) {
    // Destroying the owner window also gives up the selection, so the display must still be open
    // here.
    ErrorTrap trap(display_);
    XDestroyWindow(display_, window_);
  }
}

Atom InstanceClaim::selection(Display* display) {
  return XInternAtom(display, "_NAGIROO_RUNNING", False);
}

bool InstanceClaim::held_by_another(Display* display) {
  // Any owner counts, including a window that take() made in this process.
  return XGetSelectionOwner(display, selection(display)) != None;
}

bool InstanceClaim::take(Display* display) {
  display_ = display;
  const Atom name = selection(display);
  if (window_ == None) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    // The window is never mapped and serves only as the selection's owner. An InputOnly window
    // must have depth 0 and border 0.
    window_ = XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, 0, InputOnly,
                            CopyFromParent, CWOverrideRedirect, &attributes);
  }
  // Looking and taking under one server grab: no other client runs in between.
  XGrabServer(display);
  const Window owner = XGetSelectionOwner(display, name);
  if (owner == None) XSetSelectionOwner(display, name, window_, CurrentTime);
  // Asking again covers both cases: a selection just taken, and one this window already held from
  // an earlier call.
  const bool ours = XGetSelectionOwner(display, name) == window_;
  XUngrabServer(display);
  // Sends the buffered ungrab at once; until the server has it, all other clients stand still.
  XSync(display, False);
  return ours;
}

std::optional<Rect> window_geometry(Display* display, Window window) {
  ErrorTrap trap(display);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0 || trap.failed()) {
    return std::nullopt;
  }
  int x = 0;
  int y = 0;
  Window child = None;
  // The window's own position is relative to its parent, which may be a window manager's frame, so
  // its inner corner is translated to the root.
  XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child);
  if (trap.failed()) return std::nullopt;
  const int border = attributes.border_width;
  // An inside of 300 x 200 at (105, 55) with a border of 5 gives 310 x 210 at (100, 50).
  return Rect{x - border, y - border, attributes.width + 2 * border,
              attributes.height + 2 * border};
}

void remove_close_box(Display* display, Window window) {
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
  // The hint lists what is allowed, so naming only the move function leaves out closing. Its five
  // members are long-sized, as format 32 data must be.
  MotifHints hints{kFunctions | kDecorations, kFunctionMove, kDecorBorder | kDecorTitle, 0, 0};
  const Atom atom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  // The window managers that honour the hints follow changes of them on a mapped window too.
  XChangeProperty(display, window, atom, atom, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&hints), 5);
}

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
  // With no window manager announcing itself, nobody would answer, so the default extents are
  // returned without waiting.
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
  // The answer appears as a property on the unmapped probe. After about 200 ms without one, the
  // default extents stand.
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

}  // namespace nagiroo::x11
