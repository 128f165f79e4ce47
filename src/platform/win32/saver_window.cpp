#include "platform/win32/saver_window.h"

#include <windowsx.h>

#include <vector>

#include "platform/win32/pointer.h"
#include "platform/win32/resource_ids.h"
#include "platform/win32/session.h"
#include "platform/win32/text.h"
#include "program/program.h"
#include "saver/saver.h"

namespace nagiroo::win32 {
namespace {

constexpr wchar_t kSaverWindowClass[] = L"NagirooSaverWindow";
constexpr wchar_t kFocusHolderClass[] = L"NagirooFocusHolder";

// The timers of the saver window: their ids in WM_TIMER and how often the watches look.
constexpr UINT_PTR kTickTimer = 1;
constexpr UINT_PTR kHostWatchTimer = 2;  // preview: notices the host window going away
constexpr UINT kHostWatchInterval = 250;
constexpr UINT_PTR kMonitorWatchTimer = 3;  // full screen: monitors that come, go or change
constexpr UINT kMonitorWatchInterval = 500;

HWND to_hwnd(std::int32_t handle) {
  return reinterpret_cast<HWND>(static_cast<INT_PTR>(handle));
}

// A 32 x 32 cursor with no visible pixel, for when the picture resource is missing.
HCURSOR make_blank_cursor(HINSTANCE instance) {
  std::vector<BYTE> and_mask(32 * 32 / 8, 0xFF);
  std::vector<BYTE> xor_mask(32 * 32 / 8, 0x00);
  return CreateCursor(instance, 0, 0, 32, 32, and_mask.data(), xor_mask.data());
}

}  // namespace

Win32SaverWindow::Win32SaverWindow(HINSTANCE instance, Win32Session& session, Win32Pointer& pointer)
    : instance_(instance), session_(session), pointer_(pointer) {
  WNDCLASSEXW saver{};
  saver.cbSize = sizeof saver;
  // A DC of its own, taken once and painted through every frame: a DC from the shared cache
  // is set up anew each time (under Wine with calls into the X server), and even an own DC
  // costs a GetDC and a ReleaseDC per frame.
  saver.style = CS_OWNDC;
  saver.lpfnWndProc = window_proc;
  saver.hInstance = instance_;
  saver.hCursor = nullptr;  // chosen in WM_SETCURSOR by the mouse pointer setting
  saver.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(IDI_NAGIROO));
  saver.hbrBackground = nullptr;
  saver.lpszClassName = kSaverWindowClass;
  RegisterClassExW(&saver);

  WNDCLASSEXW focus{};
  focus.cbSize = sizeof focus;
  focus.lpfnWndProc = focus_holder_proc;
  focus.hInstance = instance_;
  focus.hCursor = nullptr;
  focus.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  focus.lpszClassName = kFocusHolderClass;
  RegisterClassExW(&focus);

  invisible_cursor_ = LoadCursorW(instance_, MAKEINTRESOURCEW(IDC_IMGCUR));
  if (invisible_cursor_ == nullptr) invisible_cursor_ = make_blank_cursor(instance_);
}

Win32SaverWindow::~Win32SaverWindow() {
  destroy();
}

void Win32SaverWindow::destroy() {
  if (is_open()) {
    destroying_ = true;
    DestroyWindow(window_);
  }
  window_ = nullptr;
  own_dc_ = nullptr;
}

void Win32SaverWindow::create() {
  if (window_ != nullptr) return;
  const std::wstring caption = widen(kSaverCaption);
  // Borderless, no title bar, no taskbar button; hidden until shown.
  window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kSaverWindowClass, caption.c_str(),
                            WS_POPUP | WS_CLIPCHILDREN, 0, 0, 320, 240, nullptr, nullptr, instance_,
                            this);
  // The class's DC, the window's for its life: taken once, never released.
  if (window_ != nullptr) own_dc_ = GetDC(window_);
  // The focus holder: 30 x 30 pixels at (-50, 0), outside the visible area.
  focus_holder_ = CreateWindowExW(0, kFocusHolderClass, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                  -50, 0, 30, 30, window_, nullptr, instance_, this);
  SetTimer(window_, kTickTimer, static_cast<UINT>(kSaverTimerFirstInterval), nullptr);
}

void Win32SaverWindow::set_tick_interval(std::int16_t milliseconds) {
  SetTimer(window_, kTickTimer, static_cast<UINT>(milliseconds > 0 ? milliseconds : 1), nullptr);
}

void Win32SaverWindow::embed(std::int32_t parent) {
  const auto style = static_cast<DWORD>(GetWindowLongA(window_, GWL_STYLE));
  // A child may not keep WS_POPUP: with both bits Windows treats it as a popup.
  SetWindowLongA(window_, GWL_STYLE, static_cast<LONG>((style & ~DWORD{WS_POPUP}) | WS_CHILD));
  preview_parent_ = to_hwnd(parent);
  SetParent(window_, preview_parent_);
  SetTimer(window_, kHostWatchTimer, kHostWatchInterval, nullptr);
}

void Win32SaverWindow::resize(Size size) {
  SetWindowPos(window_, nullptr, 0, 0, size.w, size.h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32SaverWindow::move(Point top_left) {
  SetWindowPos(window_, nullptr, top_left.x, top_left.y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32SaverWindow::place_focus_holder(const Rect& area) {
  if (focus_holder_ != nullptr) MoveWindow(focus_holder_, area.x, area.y, area.w, area.h, TRUE);
}

void Win32SaverWindow::show() {
  ShowWindow(window_, SW_SHOW);
  UpdateWindow(window_);
}

void Win32SaverWindow::hide() {
  if (is_open()) ShowWindow(window_, SW_HIDE);
}

void Win32SaverWindow::show_on_top() {
  SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0,
               SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
  pointer_.keep_confinement();
  // Covering every monitor: besides WM_DISPLAYCHANGE, a look every half second, so that no
  // change goes unnoticed for longer than a second. Wine sends the saver no WM_DISPLAYCHANGE
  // when the X screen's monitors change.
  if (preview_parent_ == nullptr) {
    SetTimer(window_, kMonitorWatchTimer, kMonitorWatchInterval, nullptr);
  }
}

void Win32SaverWindow::focus() {
  SetFocus(focus_holder_);
}

HCURSOR Win32SaverWindow::current_cursor() const {
  return pointer_shape_ == MousePointer::invisible ? invisible_cursor_
                                                   : LoadCursorW(nullptr, IDC_ARROW);
}

void Win32SaverWindow::set_pointer(MousePointer pointer) {
  pointer_shape_ = pointer;
  POINT at{};
  GetCursorPos(&at);
  HWND under = WindowFromPoint(at);
  if (under == window_ || (under != nullptr && IsChild(window_, under))) {
    SetCursor(current_cursor());
  }
}

bool Win32SaverWindow::window_bounds(std::int32_t window, Rect& rect) {
  RECT area{};
  if (!GetWindowRect(to_hwnd(window), &area)) return false;
  rect = rect_of(area);
  return true;
}

Surface Win32SaverWindow::capture_surface(int width, int height) {
  return surface_over(std::make_shared<DibImage>(width, height));
}

void Win32SaverWindow::capture_screen(Surface& into) {
  capture_screen_into(into);
}

Surface Win32SaverWindow::frame_surface(int width, int height) {
  return image_.frame_surface(width, height);
}

void Win32SaverWindow::present(const Surface& frame, const Rect& changed) {
  image_.present(own_dc_, frame, changed);
}

void Win32SaverWindow::present_still_picture(const Surface& picture) {
  image_.of_size(picture.width(), picture.height()).assign(picture, picture.bounds());
  repaint(nullptr);
}

void Win32SaverWindow::repaint(const RECT* area) {
  if (window_ == nullptr) return;
  InvalidateRect(window_, area, FALSE);
  UpdateWindow(window_);
}

// --- The window procedures ---

LRESULT CALLBACK Win32SaverWindow::window_proc(HWND window, UINT message, WPARAM wparam,
                                               LPARAM lparam) {
  auto* self = window_owner<Win32SaverWindow>(window, message, lparam);
  if (self == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  return self->message(window, message, wparam, lparam);
}

void Win32SaverWindow::paint(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT client;
  GetClientRect(window, &client);
  // The light grey back colour where the image does not reach.
  HBRUSH grey = CreateSolidBrush(RGB(192, 192, 192));
  const DibImage* image = image_.get();
  const int image_width = image != nullptr ? image->width() : 0;
  const int image_height = image != nullptr ? image->height() : 0;
  const RECT right{image_width, 0, client.right, client.bottom};
  const RECT below{0, image_height, image_width, client.bottom};
  FillRect(dc, &right, grey);
  FillRect(dc, &below, grey);
  DeleteObject(grey);
  if (image != nullptr) image->paint(dc, paint.rcPaint);
  EndPaint(window, &paint);
}

void Win32SaverWindow::timer_fired(WPARAM timer) {
  if (timer == kTickTimer) {
    pointer_.keep_confinement();
    // Where the pointer was when this message was taken: what GetCursorPos would say now,
    // without the call (under Wine that asks the X server too).
    const DWORD at = GetMessagePos();
    pointer_.set_tick_position(Point{GET_X_LPARAM(at), GET_Y_LPARAM(at)});
    session_.deliver([](Program& p) { saver_timer_ticked(p); });
    pointer_.set_tick_position(std::nullopt);
  } else if (timer == kHostWatchTimer) {
    if (preview_parent_ != nullptr && !IsWindow(preview_parent_)) {
      session_.saver_window_went_away();
    }
  } else if (timer == kMonitorWatchTimer) {
    // Another program may have changed the confinement without a message to this one.
    pointer_.check_confinement();
    session_.deliver([](Program& p) { monitors_changed(p); });
  }
}

LRESULT Win32SaverWindow::message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (input_.take_click(session_, window, message)) return 0;
  switch (message) {
    case WM_PAINT:
      paint(window);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SETCURSOR:
      if (LOWORD(lparam) == HTCLIENT) {
        SetCursor(current_cursor());
        return TRUE;
      }
      break;
    case WM_TIMER:
      timer_fired(wparam);
      return 0;
    case WM_ACTIVATEAPP:
      pointer_.set_active(wparam != FALSE);
      break;
    case WM_DISPLAYCHANGE:
    case WM_DPICHANGED:
      pointer_.doubt_confinement();  // the system fits the confinement into the new screen
      session_.deliver([](Program& p) { monitors_changed(p); });
      return 0;
    case WM_SETFOCUS:
      // As a dialog does, the saver window hands the focus on to its focus holder.
      if (focus_holder_ != nullptr) SetFocus(focus_holder_);
      return 0;
    case WM_CLOSE:
      // Closed by the system: release the cursor and end.
      session_.saver_window_went_away();
      return 0;
    case WM_ENDSESSION:
      if (wparam != FALSE) session_.saver_window_went_away();  // the session ends
      return 0;
    case WM_DESTROY:
      if (window == window_) {
        window_ = nullptr;
        own_dc_ = nullptr;
        focus_holder_ = nullptr;
        // The preview's host window went away.
        if (!destroying_) session_.saver_window_went_away();
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT CALLBACK Win32SaverWindow::focus_holder_proc(HWND window, UINT message, WPARAM wparam,
                                                     LPARAM lparam) {
  auto* self = window_owner<Win32SaverWindow>(window, message, lparam);
  if (message == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
  if (self != nullptr && SaverInput::take_key(self->session_, message)) return 0;
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace nagiroo::win32
