// The window procedures of the saver window and of the focus holder inside it.
#include <windowsx.h>

#include "platform/win32/saver_input.h"
#include "platform/win32/saver_window_timers.h"
#include "platform/win32/win32_host.h"
#include "program/program.h"
#include "saver/saver.h"

namespace nagiroo::win32 {

LRESULT CALLBACK Win32Host::saver_window_proc(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam) {
  auto* host = window_owner<Win32Host>(window, message, lparam);
  if (host == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  return host->saver_window_message(window, message, wparam, lparam);
}

LRESULT Win32Host::saver_window_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (input_.take_click(*this, window, message)) return 0;
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      RECT client;
      GetClientRect(window, &client);
      // The light grey back colour where the image does not reach.
      HBRUSH grey = CreateSolidBrush(RGB(192, 192, 192));
      const DibImage* image = saver_window_image_.get();
      const int image_width = image != nullptr ? image->width() : 0;
      const int image_height = image != nullptr ? image->height() : 0;
      const RECT right{image_width, 0, client.right, client.bottom};
      const RECT below{0, image_height, image_width, client.bottom};
      FillRect(dc, &right, grey);
      FillRect(dc, &below, grey);
      DeleteObject(grey);
      if (image != nullptr) image->paint(dc, paint.rcPaint);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_SETCURSOR:
      if (LOWORD(lparam) == HTCLIENT) {
        SetCursor(current_saver_cursor());
        return TRUE;
      }
      break;
    case WM_TIMER:
      if (wparam == kTickTimer) {
        keep_confinement();
        // Where the pointer was when this message was taken: what GetCursorPos would say now,
        // without the call (under Wine that asks the X server too).
        const DWORD at = GetMessagePos();
        tick_pointer_ = Point{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
        deliver([](Program& p) { saver_timer_ticked(p); });
        tick_pointer_.reset();
      } else if (wparam == kHostWatchTimer) {
        if (preview_parent_ != nullptr && !IsWindow(preview_parent_)) saver_window_went_away();
      } else if (wparam == kMonitorWatchTimer) {
        // Another program may have changed the confinement without a message to this one.
        check_confinement();
        deliver([](Program& p) { monitors_changed(p); });
      }
      return 0;
    case WM_ACTIVATEAPP:
      active_ = wparam != FALSE;
      confinement_in_doubt_ = true;
      break;
    case WM_DISPLAYCHANGE:
    case WM_DPICHANGED:
      confinement_in_doubt_ = true;  // the system fits the confinement into the new screen
      deliver([](Program& p) { monitors_changed(p); });
      return 0;
    case WM_SETFOCUS:
      // As a dialog does, the saver window hands the focus on to its focus holder.
      if (focus_holder_ != nullptr) SetFocus(focus_holder_);
      return 0;
    case WM_CLOSE:
      // Closed by the system: release the cursor and end.
      saver_window_went_away();
      return 0;
    case WM_ENDSESSION:
      if (wparam != FALSE) saver_window_went_away();  // the session ends
      return 0;
    case WM_DESTROY:
      if (window == saver_window_) {
        saver_window_ = nullptr;
        focus_holder_ = nullptr;
        if (!destroying_saver_window_)
          saver_window_went_away();  // the preview's host window went away
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT CALLBACK Win32Host::focus_holder_proc(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam) {
  auto* host = window_owner<Win32Host>(window, message, lparam);
  if (message == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
  if (host != nullptr && SaverInput::take_key(*host, message)) return 0;
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace nagiroo::win32
