/*
 * Shows frames on a monitor through a popup window and passes its input on. Win32MonitorWindows
 * registers the window class and lists the open windows; each window enters itself in that list
 * and leaves it in its destructor, so the list's owner must outlive the windows. Frames go through
 * present() to the window's own DC and stay in image_, from which WM_PAINT repaints. In message(),
 * clicks and keys are offered to the saver's input first, and only what it leaves is handled here.
 */
#include "platform/win32/monitor_window.h"

#include "platform/win32/session.h"

namespace nagiroo::win32 {
namespace {

constexpr wchar_t kMonitorWindowClass[] = L"NagirooMonitorWindow";

}  // namespace

Win32MonitorWindows::Win32MonitorWindows(HINSTANCE instance, Win32Session& session, HCURSOR cursor)
    : instance_(instance), session_(session), cursor_(cursor) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.style = CS_OWNDC;  // painted through its own DC every frame, as the saver window
  window_class.lpfnWndProc = Win32MonitorWindow::window_proc;
  window_class.hInstance = instance;
  window_class.hCursor = nullptr;  // set in WM_SETCURSOR
  // With no class brush, and WM_ERASEBKGND answered as done, nothing is filled in before the image
  // is painted, which would flicker.
  window_class.hbrBackground = nullptr;
  window_class.lpszClassName = kMonitorWindowClass;
  RegisterClassExW(&window_class);
}

std::unique_ptr<MonitorWindow> Win32MonitorWindows::open_monitor_window(const Monitor& monitor) {
  return std::make_unique<Win32MonitorWindow>(*this, monitor);
}

void Win32MonitorWindows::hide_all() {
  for (Win32MonitorWindow* window : open_) window->hide();
}

Win32MonitorWindow::Win32MonitorWindow(Win32MonitorWindows& windows, const Monitor& monitor)
    : windows_(windows), area_(monitor.area) {
  // Messages arrive while CreateWindowExW is still running, before window_ is set. `this`
  // therefore goes along as the creation parameter, and message() works with the handle it is
  // given.
  window_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE,
                            kMonitorWindowClass, L"", WS_POPUP, area_.x, area_.y, area_.w, area_.h,
                            nullptr, nullptr, windows_.instance_, this);
  // The class's DC, the window's for its life: taken once, never released.
  if (window_ != nullptr) own_dc_ = GetDC(window_);
  // The window is listed even when its creation failed; hide() checks for a null handle.
  windows_.open_.push_back(this);
}

Win32MonitorWindow::~Win32MonitorWindow() {
  std::erase(windows_.open_, this);
  if (window_ != nullptr) {
    // DestroyWindow sends more messages. The pointer is cleared first, so that they do not reach
    // an object being destroyed.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

void Win32MonitorWindow::show_on_top() {
  SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0,
               SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
  // Sends a pending WM_PAINT straight to the window procedure, without waiting for the message
  // loop.
  UpdateWindow(window_);
}

void Win32MonitorWindow::hide() {
  if (window_ != nullptr) ShowWindow(window_, SW_HIDE);
}

Surface Win32MonitorWindow::capture_surface(int width, int height) {
  // The surface lies over a DibImage of its own, so capture_screen_into() can copy the screen
  // straight into it when the image is valid.
  return surface_over(std::make_shared<DibImage>(width, height));
}

void Win32MonitorWindow::capture_screen(Surface& into) {
  capture_screen_into(into, area_.x, area_.y);
}

Surface Win32MonitorWindow::frame_surface(int width, int height) {
  return image_.frame_surface(width, height);
}

void Win32MonitorWindow::present(const Surface& frame, const Rect& changed) {
  image_.present(own_dc_, frame, changed);
}

LRESULT CALLBACK Win32MonitorWindow::window_proc(HWND window, UINT message, WPARAM wparam,
                                                 LPARAM lparam) {
  auto* self = window_owner<Win32MonitorWindow>(window, message, lparam);
  if (self == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  return self->message(window, message, wparam, lparam);
}

LRESULT Win32MonitorWindow::message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // A click or key goes to the saver last: nothing of this object is touched after it.
  Win32Session& session = windows_.session_;
  if (input_.take_click(session, window, message)) return 0;
  if (SaverInput::take_key(session, message)) return 0;
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // BeginPaint and EndPaint run even when there is no image yet: they validate the update
      // region, and without them WM_PAINT would keep coming.
      HDC dc = BeginPaint(window, &paint);
      if (image_.get() != nullptr) image_.get()->paint(dc, paint.rcPaint);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_SETCURSOR:
      if (LOWORD(lparam) == HTCLIENT) {
        SetCursor(windows_.cursor_);
        return TRUE;
      }
      break;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;  // the keys keep going to the saver window
    case WM_CLOSE:
      return 0;  // only the program closes it
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace nagiroo::win32
