// The clicks and keys of the saver's windows, turned into the saver's handlers.
#pragma once

#include "platform/win32/windows_api.h"

namespace nagiroo::win32 {

class Win32Session;

// A mouse button that goes down and comes up again over the window is a click; every key that
// goes down, Alt combinations included, is a key press, and none reaches the system's own
// handling (Alt+F4 does not close the window past the password check).
class SaverInput {
 public:
  // Serves the button messages; true when `message` was one of them. A click goes to
  // saver_clicked through `session`, last: the program may have ended when it returns.
  bool take_click(Win32Session& session, HWND window, UINT message);
  // Serves the key messages; true when `message` was one of them. A key press goes to
  // saver_key_pressed through `session`, last.
  static bool take_key(Win32Session& session, UINT message);

 private:
  UINT pressed_buttons_ = 0;
};

}  // namespace nagiroo::win32
