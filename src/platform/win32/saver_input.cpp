/*
 * Turns button and key messages into the saver's click and key handlers. A button that goes down
 * leaves its bit in pressed_buttons_ and captures the mouse, so its release arrives here even from
 * outside the window; keys need no state.
 */
#include "platform/win32/saver_input.h"

#include <cstdint>

#include "platform/win32/session.h"
#include "program/program.h"
#include "saver/saver.h"

namespace nagiroo::win32 {
namespace {

UINT button_bit(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      return 1;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      return 2;
    default:
      return 4;
  }
}

}  // namespace

bool SaverInput::take_click(Win32Session& session, HWND window, UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      pressed_buttons_ |= button_bit(message);
      SetCapture(window);
      return true;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      if ((pressed_buttons_ & button_bit(message)) != 0) {
        // All bits go at once: with left and right both down (1 | 2 = 3), the first release is the
        // click and the second finds 0.
        pressed_buttons_ = 0;
        ReleaseCapture();
        session.deliver([](Program& p) { saver_clicked(p); });
      }
      return true;
    default:
      return false;
  }
}

bool SaverInput::take_key(Win32Session& session, UINT message) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      session.deliver([](Program& p) { saver_key_pressed(p); });
      return true;
    case WM_SYSCHAR:
    // Kept from DefWindowProcW, which would act on Alt by entering the window menu.
    case WM_SYSKEYUP:
      return true;
    default:
      return false;
  }
}

}  // namespace nagiroo::win32
